# The game for Windows, cross-compiled with mingw-w64 on the libraries that
# tools/windows-libs.sh built (BRINEHOP_WINDOWS_LIBS), and its unit tests.
# The data is not made here: the generators run on the build machine, in the
# Linux build whose run folder BRINEHOP_DATA_FROM names, and its data/ and
# font.ttf are copied beside the program (tools/release.sh windows).
set(BRINEHOP_WINDOWS_LIBS "" CACHE PATH "The libraries built by tools/windows-libs.sh")
set(BRINEHOP_DATA_FROM "" CACHE PATH "A Linux build's run folder, to take data/ and font.ttf from")
if(NOT EXISTS ${BRINEHOP_WINDOWS_LIBS}/include/SDL/SDL.h)
  message(FATAL_ERROR "BRINEHOP_WINDOWS_LIBS must name the folder tools/windows-libs.sh built")
endif()
if(NOT EXISTS ${BRINEHOP_DATA_FROM}/data/demo.rep)
  message(FATAL_ERROR "BRINEHOP_DATA_FROM must name a Linux build's run folder (build/run)")
endif()
set(LIBS ${BRINEHOP_WINDOWS_LIBS})

include(cmake/core_math.cmake)
core_math_sources()

include(cmake/game_sources.cmake)
brinehop_game_sources(BRINEHOP_SOURCES)
list(REMOVE_ITEM BRINEHOP_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/windows_entry.cpp)
add_library(brinehop_core STATIC ${BRINEHOP_SOURCES})
target_include_directories(brinehop_core PUBLIC ${CMAKE_SOURCE_DIR}/src ${LIBS}/include/SDL)
target_link_directories(brinehop_core PUBLIC ${LIBS}/lib)
target_link_libraries(brinehop_core PUBLIC SDL_image SDL_mixer SDL_ttf SDL core_math)
target_compile_definitions(brinehop_core PRIVATE BRINEHOP_VERSION="${PROJECT_VERSION}")
# The C++ runtime and the threads library go into the program: the zip holds
# the game's own DLLs and the libraries', none of the compiler's.
set(STATIC_RUNTIME -static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread
  -Wl,--no-whole-archive,-Bdynamic)

set(RUN_DIR ${CMAKE_BINARY_DIR}/run)
# WIN32: the window subsystem, so that Explorer opens no console for it.
add_executable(brinehop WIN32 src/shell/main.cpp src/platform/windows_entry.cpp
  src/platform/windows/brinehop.rc)
target_link_libraries(brinehop PRIVATE brinehop_core)
target_link_options(brinehop PRIVATE ${STATIC_RUNTIME})
set_target_properties(brinehop PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${RUN_DIR})

# The run folder: the program, the DLLs it needs, data/ and font.ttf.
set(WINDOWS_DLLS SDL.dll SDL2.dll SDL_image.dll SDL_mixer.dll SDL_ttf.dll libmikmod-2.dll)
list(TRANSFORM WINDOWS_DLLS PREPEND ${LIBS}/bin/ OUTPUT_VARIABLE WINDOWS_DLL_FILES)
add_custom_target(windows_run_folder ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RUN_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${BRINEHOP_DATA_FROM}/data ${RUN_DIR}/data
  COMMAND ${CMAKE_COMMAND} -E copy ${BRINEHOP_DATA_FROM}/font.ttf ${RUN_DIR}/font.ttf
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WINDOWS_DLL_FILES} ${RUN_DIR}
  COMMENT "The run folder: data and DLLs beside the program")

# The unit tests that exercise the game itself rather than the POSIX system
# under it, in one console program run under wine on SDL's dummy drivers
# (tests/windows/unit_tests.sh).
option(BUILD_TESTING "Build the unit tests" ON)
if(BUILD_TESTING)
  include(cmake/windows_tests.cmake)
endif()
