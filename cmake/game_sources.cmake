# The game's own modules, which the game's library is built from on every
# system: in `result`, every source file of src/'s module folders except
# src/shell/main.cpp (the program's entry, built into the executable alone).
function(brinehop_game_sources result)
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/base/*.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/*.cpp
    ${CMAKE_SOURCE_DIR}/src/shell/*.cpp
    ${CMAKE_SOURCE_DIR}/src/world/*.cpp
    ${CMAKE_SOURCE_DIR}/src/effects/*.cpp
    ${CMAKE_SOURCE_DIR}/src/presentation/*.cpp
    ${CMAKE_SOURCE_DIR}/src/audio/*.cpp)
  list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/src/shell/main.cpp)
  set(${result} ${sources} PARENT_SCOPE)
endfunction()
