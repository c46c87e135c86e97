# What `cmake --install` puts under the prefix, in Debian's games layout:
#
#   games/brinehop                      launcher: cds into the run-time folder
#   lib/games/brinehop/brinehop         the game
#   share/games/brinehop/data/...       pictures, sounds and the title's demo
#   share/games/brinehop/font.ttf       symlink to the system's DejaVu Sans Bold
#   share/applications, share/metainfo, share/icons/hicolor, share/man/man6
#
# The launcher finds the game and its folder relative to itself, so the tree
# works under any prefix and after being moved.

set(BRINEHOP_INSTALL_BINDIR "games" CACHE STRING "Launcher folder, relative to the prefix")
set(BRINEHOP_INSTALL_LIBDIR "lib/games/brinehop" CACHE STRING
    "Folder of the game's executable, relative to the prefix")
set(BRINEHOP_INSTALL_DATADIR "share/games/brinehop" CACHE STRING
    "Run-time folder (data/ and font.ttf), relative to the prefix")
foreach(dir BINDIR LIBDIR DATADIR)
  if(IS_ABSOLUTE "${BRINEHOP_INSTALL_${dir}}")
    message(FATAL_ERROR "BRINEHOP_INSTALL_${dir} must be relative to the prefix")
  endif()
endforeach()

set(BRINEHOP_APP_ID io.github.brinehop.Brinehop)
set(PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)

# The game and its data.
install(TARGETS brinehop RUNTIME DESTINATION ${BRINEHOP_INSTALL_LIBDIR})
install(FILES ${IMAGE_FILES} DESTINATION ${BRINEHOP_INSTALL_DATADIR}/data/images)
install(FILES ${DEMO_FILE} DESTINATION ${BRINEHOP_INSTALL_DATADIR}/data)
if(SOUND_FILES)
  install(FILES ${SOUND_FILES} DESTINATION ${BRINEHOP_INSTALL_DATADIR}/data/sounds)
endif()
install(CODE "
  set(font_link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${BRINEHOP_INSTALL_DATADIR}/font.ttf\")
  message(STATUS \"Linking: \${font_link} -> ${BRINEHOP_FONT_SOURCE}\")
  file(REMOVE \"\${font_link}\")
  file(CREATE_LINK \"${BRINEHOP_FONT_SOURCE}\" \"\${font_link}\" SYMBOLIC)
")

# The launcher, with the paths from its own folder to the game's.
file(RELATIVE_PATH BRINEHOP_BIN_TO_DATA /prefix/${BRINEHOP_INSTALL_BINDIR}
     /prefix/${BRINEHOP_INSTALL_DATADIR})
file(RELATIVE_PATH BRINEHOP_BIN_TO_EXE /prefix/${BRINEHOP_INSTALL_BINDIR}
     /prefix/${BRINEHOP_INSTALL_LIBDIR}/brinehop)
configure_file(${PACKAGING_DIR}/brinehop.in ${PACKAGING_OUT}/brinehop @ONLY)
install(PROGRAMS ${PACKAGING_OUT}/brinehop DESTINATION ${BRINEHOP_INSTALL_BINDIR})

# Desktop integration: menu entry, software-centre description, icons, manual.
install(FILES ${PACKAGING_DIR}/${BRINEHOP_APP_ID}.desktop DESTINATION share/applications)
# The metainfo and the manual page carry the project's version and the day
# it was released; debian/changelog's entry for that version has the same
# date (tests/scripts/versions.sh checks that they agree).
set(BRINEHOP_RELEASE_DATE 2026-12-16)
configure_file(${PACKAGING_DIR}/${BRINEHOP_APP_ID}.metainfo.xml.in
               ${PACKAGING_OUT}/${BRINEHOP_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PACKAGING_OUT}/${BRINEHOP_APP_ID}.metainfo.xml DESTINATION share/metainfo)

set(DESKTOP_ICON_SIZES 32 48 64 128 256)
set(DESKTOP_ICON_DIR ${CMAKE_BINARY_DIR}/desktop-icons)
set(DESKTOP_ICONS)
foreach(size IN LISTS DESKTOP_ICON_SIZES)
  list(APPEND DESKTOP_ICONS ${DESKTOP_ICON_DIR}/icon-${size}.png)
endforeach()
add_custom_command(OUTPUT ${DESKTOP_ICONS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DESKTOP_ICON_DIR}
  COMMAND make_images --desktop-icons ${DESKTOP_ICON_DIR}
  DEPENDS make_images
  COMMENT "Drawing the desktop icons")
add_custom_target(desktop_icons ALL DEPENDS ${DESKTOP_ICONS})
foreach(size IN LISTS DESKTOP_ICON_SIZES)
  install(FILES ${DESKTOP_ICON_DIR}/icon-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME ${BRINEHOP_APP_ID}.png)
endforeach()

set(BRINEHOP_FULL_DATADIR ${CMAKE_INSTALL_PREFIX}/${BRINEHOP_INSTALL_DATADIR})
set(BRINEHOP_FULL_EXE ${CMAKE_INSTALL_PREFIX}/${BRINEHOP_INSTALL_LIBDIR}/brinehop)
configure_file(${PACKAGING_DIR}/brinehop.6.in ${PACKAGING_OUT}/brinehop.6 @ONLY)
install(FILES ${PACKAGING_OUT}/brinehop.6 DESTINATION share/man/man6)
