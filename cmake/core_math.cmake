# CORE-MATH's correctly rounded sin, cos, atan2, exp and pow, which the game's
# mathematics is compiled from (src/base/game_math.h). Their sources are not
# in the game's repository: the files named in cmake/core-math.pins are taken
# from a folder or tarball, or downloaded by the pinned commit, and each is
# checked against its pinned SHA-256 before use. A file that differs or is
# missing stops the build; nothing unchecked is ever compiled.
#
# Included by CMakeLists.txt, core_math_sources() puts the checked files in
# the build folder. Run as a script, it puts them in any folder, for a copy of
# the source tree that must build without the network (a Debian package):
#
#   cmake [-DCORE_MATH_FROM=FOLDER|TARBALL] [-DCORE_MATH_MIRROR=URL]
#         -DCORE_MATH_INTO=FOLDER -P cmake/core_math.cmake
#
# FROM is a CORE-MATH tree (with src/binary64/), a folder holding one (as
# core-math/) or holding core-math-binary64.tar.xz, or such a tarball itself.
# With MIRROR and no FROM, the files are downloaded from MIRROR/COMMIT/PATH.
# With neither, the places below (core_math_default_source) are looked in,
# and when none exists the files are downloaded from the pinned mirror.
cmake_minimum_required(VERSION 3.25)

set(CORE_MATH_PINS ${CMAKE_CURRENT_LIST_DIR}/core-math.pins)

# The pins: CORE_MATH_COMMIT, CORE_MATH_PINNED_MIRROR, and the lists
# CORE_MATH_PATHS and CORE_MATH_HASHES, one entry a file.
function(core_math_read_pins)
  file(STRINGS ${CORE_MATH_PINS} lines)
  set(paths)
  set(hashes)
  foreach(line IN LISTS lines)
    if(line MATCHES "^commit ([0-9a-f]+)$")
      set(CORE_MATH_COMMIT ${CMAKE_MATCH_1} PARENT_SCOPE)
    elseif(line MATCHES "^mirror ([^ ]+)$")
      set(CORE_MATH_PINNED_MIRROR ${CMAKE_MATCH_1} PARENT_SCOPE)
    elseif(line MATCHES "^([0-9a-f]+) ([^ ]+)$")
      string(LENGTH "${CMAKE_MATCH_1}" length)
      if(NOT length EQUAL 64)
        message(FATAL_ERROR "${CORE_MATH_PINS}: not a SHA-256: ${line}")
      endif()
      list(APPEND hashes ${CMAKE_MATCH_1})
      list(APPEND paths ${CMAKE_MATCH_2})
    elseif(NOT line MATCHES "^(#.*)?$")
      message(FATAL_ERROR "${CORE_MATH_PINS}: a line this file cannot hold: ${line}")
    endif()
  endforeach()
  set(CORE_MATH_PATHS ${paths} PARENT_SCOPE)
  set(CORE_MATH_HASHES ${hashes} PARENT_SCOPE)
endfunction()

# In `problems`: a line for each pinned file under `root` that is missing or
# whose SHA-256 is not the pinned one; empty when all are as pinned.
function(core_math_problems root problems)
  set(found)
  foreach(path hash IN ZIP_LISTS CORE_MATH_PATHS CORE_MATH_HASHES)
    if(NOT EXISTS ${root}/${path})
      list(APPEND found "  ${path}: missing")
      continue()
    endif()
    file(SHA256 ${root}/${path} actual)
    if(NOT actual STREQUAL hash)
      list(APPEND found "  ${path}: SHA-256 ${actual}, pinned ${hash}")
    endif()
  endforeach()
  set(${problems} "${found}" PARENT_SCOPE)
endfunction()

# In `root`: the CORE-MATH tree that `from` names, a tarball unpacked into
# `scratch` first.
function(core_math_tree from scratch root)
  if(IS_DIRECTORY ${from})
    foreach(candidate ${from} ${from}/core-math)
      if(IS_DIRECTORY ${candidate}/src/binary64)
        set(${root} ${candidate} PARENT_SCOPE)
        return()
      endif()
    endforeach()
    set(from ${from}/core-math-binary64.tar.xz)
  endif()
  if(NOT EXISTS ${from} OR IS_DIRECTORY ${from})
    message(FATAL_ERROR "CORE-MATH: no CORE-MATH tree or core-math-binary64.tar.xz at ${from}")
  endif()
  file(REMOVE_RECURSE ${scratch})
  file(ARCHIVE_EXTRACT INPUT ${from} DESTINATION ${scratch})
  foreach(candidate ${scratch} ${scratch}/core-math)
    if(IS_DIRECTORY ${candidate}/src/binary64)
      set(${root} ${candidate} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "CORE-MATH: ${from} holds no CORE-MATH tree (src/binary64/)")
endfunction()

# Each pinned file downloaded from MIRROR/COMMIT/PATH into `root`, checked by
# the download itself.
function(core_math_download mirror root)
  foreach(path hash IN ZIP_LISTS CORE_MATH_PATHS CORE_MATH_HASHES)
    set(url ${mirror}/${CORE_MATH_COMMIT}/${path})
    message(STATUS "CORE-MATH: downloading ${url}")
    file(DOWNLOAD ${url} ${root}/${path} STATUS status TLS_VERIFY ON)
    list(GET status 0 code)
    if(NOT code EQUAL 0)
      list(GET status 1 text)
      file(REMOVE_RECURSE ${root})
      message(FATAL_ERROR "CORE-MATH: could not download ${url}: ${text}\n"
        "Without the network, name a folder or tarball with the sources: "
        "-DBRINEHOP_CORE_MATH_SOURCE=... (docs/packaging.md).")
    endif()
  endforeach()
endfunction()

# The pinned files from `from` (a folder or tarball; downloaded from `mirror`
# when empty) checked and copied into `into`. A folder that already holds
# them all as pinned is left as it is.
function(core_math_obtain from mirror into)
  core_math_read_pins()
  core_math_problems(${into} problems)
  if(NOT problems)
    return()
  endif()
  set(scratch ${into}.incoming)
  file(REMOVE_RECURSE ${scratch})
  if(from)
    set(origin ${from})
    message(STATUS "CORE-MATH: taking the sources from ${from}")
    core_math_tree(${from} ${scratch} root)
  else()
    if(NOT mirror)
      set(mirror ${CORE_MATH_PINNED_MIRROR})
    endif()
    set(origin ${mirror})
    set(root ${scratch})
    core_math_download(${mirror} ${root})
  endif()
  core_math_problems(${root} problems)
  if(problems)
    file(REMOVE_RECURSE ${scratch})
    string(REPLACE ";" "\n" problems "${problems}")
    message(FATAL_ERROR "CORE-MATH: refused the sources from ${origin}: "
      "not the pinned files (cmake/core-math.pins, commit ${CORE_MATH_COMMIT}):\n${problems}")
  endif()
  foreach(path IN LISTS CORE_MATH_PATHS)
    get_filename_component(folder ${into}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(COPY_FILE ${root}/${path} ${into}/${path})
  endforeach()
  file(REMOVE_RECURSE ${scratch})
  core_math_problems(${into} problems)
  if(problems)
    message(FATAL_ERROR "CORE-MATH: the copy in ${into} is not as pinned: ${problems}")
  endif()
endfunction()

# The first place that holds the sources, in this order: a folder of the
# source tree itself (third_party/core-math, where a copy made for packaging
# carries them), then core-math-binary64.tar.xz in the folder of library
# sources that tools/third_party_dir.sh finds (../shared/third-party beside
# the source tree, or beside the checkout it was cloned from). Empty when
# neither is there: the sources are then downloaded.
function(core_math_default_source source_dir result)
  set(${result} "" PARENT_SCOPE)
  if(IS_DIRECTORY ${source_dir}/third_party/core-math/src/binary64)
    set(${result} ${source_dir}/third_party/core-math PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND bash ${source_dir}/tools/third_party_dir.sh
    OUTPUT_VARIABLE shared OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(shared AND EXISTS ${shared}/core-math-binary64.tar.xz)
    set(${result} ${shared} PARENT_SCOPE)
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT CORE_MATH_INTO)
    message(FATAL_ERROR "usage: cmake [-DCORE_MATH_FROM=FOLDER|TARBALL] [-DCORE_MATH_MIRROR=URL] "
      "-DCORE_MATH_INTO=FOLDER -P cmake/core_math.cmake")
  endif()
  get_filename_component(into ${CORE_MATH_INTO} ABSOLUTE)
  set(from "")
  if(CORE_MATH_FROM)
    get_filename_component(from ${CORE_MATH_FROM} ABSOLUTE)
  elseif(NOT CORE_MATH_MIRROR)
    get_filename_component(root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
    core_math_default_source(${root} from)
  endif()
  core_math_obtain("${from}" "${CORE_MATH_MIRROR}" ${into})
  message(STATUS "CORE-MATH: the pinned sources are in ${into}")
  return()
endif()

# The checked sources in the build folder, and the static library core_math
# built from them. The functions are C, compiled with every operation rounded
# as written: the only fused multiply-adds are those the code asks for.
set(BRINEHOP_CORE_MATH_SOURCE "" CACHE STRING
  "A CORE-MATH tree, a folder holding core-math-binary64.tar.xz, or that tarball; empty: third_party/core-math, then ../shared/third-party, else a download")
set(BRINEHOP_CORE_MATH_MIRROR "" CACHE STRING
  "Download CORE-MATH's files from this mirror (MIRROR/COMMIT/PATH) when no source is named")
function(core_math_sources)
  set(from ${BRINEHOP_CORE_MATH_SOURCE})
  if(NOT from AND NOT BRINEHOP_CORE_MATH_MIRROR)
    core_math_default_source(${CMAKE_SOURCE_DIR} from)
  endif()
  set(into ${CMAKE_BINARY_DIR}/core-math)
  core_math_read_pins()
  core_math_obtain("${from}" "${BRINEHOP_CORE_MATH_MIRROR}" ${into})
  # Configure again when the pins change.
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CORE_MATH_PINS})
  set(sources)
  foreach(path IN LISTS CORE_MATH_PATHS)
    if(path MATCHES "\\.c$")
      list(APPEND sources ${into}/${path})
    endif()
  endforeach()
  # roundeven() where the C library lacks it (mingw-w64).
  add_library(core_math STATIC ${sources} ${CMAKE_SOURCE_DIR}/src/platform/roundeven.c)
  set_target_properties(core_math PROPERTIES C_STANDARD 11 C_EXTENSIONS ON)
  # exp.c raises the underflow flag with <fenv.h>'s feraiseexcept, which it
  # includes only on x86_64 (through another header).
  target_compile_options(core_math PRIVATE -ffp-contract=off -include fenv.h)
  target_link_libraries(core_math PUBLIC m)
endfunction()
