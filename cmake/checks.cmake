# Checks beyond the unit tests.
#
# In the sanitizer build the game, its tests and the benchmark are checked;
# the generators that draw and synthesise the data files are build tools and
# run unchecked (fontconfig, under cairo's text, keeps caches for the life of
# the process that the leak checker would report and fail the build with).
# Their output is checked by the tests instead.
#
# CORE-MATH's functions are built without them too: their code shifts
# negative integers left, which GCC defines (as two's complement) but
# UndefinedBehaviorSanitizer reports, and the game's exp() takes that path.
# Their answers are checked by tests/game_math_test.cpp instead.
if(BRINEHOP_SANITIZE)
  foreach(tool make_images make_sounds core_math)
    if(TARGET ${tool})
      build_without_sanitizers(${tool})
    endif()
  endforeach()
endif()

# The game played by a short script on the dummy drivers, for valgrind's
# memcheck (run-tests.sh): title, one level, quit.
add_executable(scripted_session tests/memcheck/scripted_session.cpp)
target_link_libraries(scripted_session PRIVATE brinehop_core)
add_dependencies(scripted_session game_data)
