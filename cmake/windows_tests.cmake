# The unit tests for Windows: the test files that exercise the game's own code
# (play, drawing, text, the screens, the demo, the mathematics), not the POSIX
# system under it (processes, signals, X, FIFOs), in one console program. It is
# put in the run folder beside the DLLs and run under wine on SDL's dummy
# drivers (tests/windows/windows_phase.sh). GoogleTest is built from Debian's
# sources of it (libgtest-dev's /usr/src/googletest) with the same compiler.
set(WINDOWS_TEST_FILES backdrop demo game_math high_scores ice images key_reading level main_loop
  particles pause penguin player seabirds sprites text)
set(GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL)
# GoogleTest's own code is not held to the game's warnings.
foreach(target gtest gtest_main)
  target_compile_options(${target} PRIVATE -Wno-error)
endforeach()

set(sources)
foreach(name IN LISTS WINDOWS_TEST_FILES)
  list(APPEND sources ${CMAKE_SOURCE_DIR}/tests/${name}_test.cpp)
endforeach()
add_executable(brinehop_tests ${sources} ${CMAKE_SOURCE_DIR}/tests/support.cpp
  ${CMAKE_SOURCE_DIR}/tools/driving.cpp)
target_include_directories(brinehop_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(brinehop_tests PRIVATE brinehop_core gtest gtest_main)
target_link_options(brinehop_tests PRIVATE ${STATIC_RUNTIME})
# M_PI and the other constants of <cmath>, which mingw-w64 gives only on request.
target_compile_definitions(brinehop_tests PRIVATE _USE_MATH_DEFINES)
target_compile_definitions(brinehop_tests PRIVATE
  BRINEHOP_EXE="${RUN_DIR}/brinehop.exe"
  BRINEHOP_RUN_DIR="${RUN_DIR}"
  BRINEHOP_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  BRINEHOP_VERSION="${PROJECT_VERSION}")
set_target_properties(brinehop_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${RUN_DIR})
add_dependencies(brinehop_tests windows_run_folder)
