# Fails when the game's code calls the C library's transcendental functions
# (sin, cos, atan2, exp, pow and their kin) instead of the game's mathematics
# (src/base/game_math.h): their answers differ from one system and processor
# to another, and level play, or the demo's recorder, would then too.
#
#   cmake -DNM=nm -DFILES="library;object..." -P no_c_library_maths.cmake
set(names sin cos tan asin acos atan atan2 sinh cosh tanh asinh acosh atanh exp exp2 expm1
  exp10 log log2 log10 log1p pow hypot cbrt erf erfc tgamma lgamma sincos)
list(JOIN names "|" alternatives)
set(calls)
foreach(file IN LISTS FILES)
  execute_process(COMMAND ${NM} -u ${file} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} -u ${file} failed (${status})")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(member ${file})
  foreach(line IN LISTS lines)
    if(line MATCHES "^(.+):$")
      set(member ${CMAKE_MATCH_1})
    # Also the float and long double forms, and glibc's __NAME_finite.
    elseif(line MATCHES "^ *U (__)?(${alternatives})[fl]?(_finite)?(@.*)?$")
      list(APPEND calls "  ${member}: ${CMAKE_MATCH_2}")
    endif()
  endforeach()
endforeach()
if(calls)
  list(JOIN calls "\n" calls)
  message(FATAL_ERROR "The C library's mathematics is called (use base/game_math.h):\n${calls}")
endif()
message(STATUS "No call to the C library's sin, cos, atan2, exp, pow or their kin in ${FILES}")
