# Installing the show and its tools like any Linux program (cmake --install, cpack -G DEB):
# the programs in bin, the default datafile in share/vesper (where an installed program looks
# for it, from its own bin folder), a man page per program made from its --help, a menu entry,
# the icon drawn by make-content from the show's art, and AppStream metadata.

# VESPER_APP_ID, the menu entry's id, is set at the top: the show's window carries it as its class.
set(VESPER_URL "https://vesper.example.org/" CACHE STRING
  "The project's home page, ending in /; the AppStream screenshot is contact-sheet.png there")
set(VESPER_LICENSE "LicenseRef-proprietary" CACHE STRING "SPDX expression of the project's licence")
set(VESPER_MAINTAINER "The Vesper developers <maintainers@users.noreply.c-seed-c380562f.example>" CACHE STRING
  "Maintainer of the Debian package")

# Dates written into the metadata and the man pages follow SOURCE_DATE_EPOCH, like the datafile.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(vesper_epoch $ENV{SOURCE_DATE_EPOCH})
else()
  set(vesper_epoch 1767225600)  # 2026-01-01
endif()
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${vesper_epoch})
string(TIMESTAMP VESPER_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP VESPER_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")

# Every program a user runs: the show and each tool but the build's own generator and the
# live-check's probe, which measures the show on a developer's machine.
get_property(vesper_tools GLOBAL PROPERTY VESPER_TOOLS)
list(REMOVE_ITEM vesper_tools make-hidden-rar vesper-live-probe)
set(VESPER_INSTALLED_PROGRAMS vesper ${vesper_tools})
install(TARGETS ${VESPER_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/Vesper.dat DESTINATION ${CMAKE_INSTALL_DATADIR}/vesper)

# The icon.
target_link_libraries(make-content PRIVATE PNG::PNG)
set(vesper_share ${CMAKE_BINARY_DIR}/share)
set(vesper_icon_png ${vesper_share}/icons/${VESPER_APP_ID}.png)
set(vesper_icon_svg ${vesper_share}/icons/${VESPER_APP_ID}.svg)
add_custom_command(
  OUTPUT ${vesper_icon_png} ${vesper_icon_svg}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${vesper_share}/icons
  COMMAND make-content --icon ${vesper_icon_png} ${vesper_icon_svg}
  DEPENDS make-content
  COMMENT "Drawing the icon"
  VERBATIM)
add_custom_target(vesper-icon ALL DEPENDS ${vesper_icon_png} ${vesper_icon_svg})
install(FILES ${vesper_icon_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${vesper_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The menu entry and the AppStream metadata.
configure_file(${PROJECT_SOURCE_DIR}/packaging/vesper.desktop.in
  ${vesper_share}/applications/${VESPER_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/vesper.metainfo.xml.in
  ${vesper_share}/metainfo/${VESPER_APP_ID}.metainfo.xml @ONLY)
install(FILES ${vesper_share}/applications/${VESPER_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${vesper_share}/metainfo/${VESPER_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The copyright notice and the changelog a Debian package carries.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${vesper_share}/doc/changelog @ONLY)
add_custom_command(
  OUTPUT ${vesper_share}/doc/changelog.gz
  COMMAND gzip -9nf -k ${vesper_share}/doc/changelog
  DEPENDS ${vesper_share}/doc/changelog
  VERBATIM)
add_custom_target(vesper-changelog ALL DEPENDS ${vesper_share}/doc/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vesper)
install(FILES ${vesper_share}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vesper RENAME changelog.gz)

# A man page per program, made from its --help and --version by help2man.
set(vesper_summary_vesper "play the Vesper show")
set(vesper_summary_vesper-capture "capture the Vesper show to a video without a display")
set(vesper_summary_vesper-pack "make, list and unpack datafiles for the Vesper show")
set(vesper_summary_make-content "write the Vesper show's own content, made from code")
set(vesper_summary_vesper-3ds "show what a 3DS scene file holds, as the Vesper show reads it")
set(vesper_summary_vesper-scene "draw frames of a 3DS scene with the Vesper renderer")
set(vesper_summary_vesper-fx "draw one of the Vesper show's 2D effects into a picture")
set(vesper_summary_vesper-play-module "play a tracker module and print its order and row")
find_program(VESPER_HELP2MAN help2man)
if(VESPER_HELP2MAN)
  set(vesper_man ${CMAKE_BINARY_DIR}/man)
  set(vesper_man_pages)
  foreach(program ${VESPER_INSTALLED_PROGRAMS})
    set(summary "${vesper_summary_${program}}")
    if(NOT summary)
      set(summary "a tool of the Vesper show")
    endif()
    # help2man takes the synopsis from a line that starts with "Usage:"; our manuals write "usage:".
    file(GENERATE OUTPUT ${vesper_man}/run/${program}
      CONTENT "#!/bin/sh\n\"$<TARGET_FILE:${program}>\" \"$@\" | sed 's/^usage:/Usage:/'\n"
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    add_custom_command(
      OUTPUT ${vesper_man}/${program}.1.gz
      COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${vesper_epoch}
        ${VESPER_HELP2MAN} --no-info --section=1 --name=${summary} --output=${vesper_man}/${program}.1
        ${vesper_man}/run/${program}
      COMMAND gzip -9nf ${vesper_man}/${program}.1
      DEPENDS ${program}
      COMMENT "Making the man page of ${program}"
      VERBATIM)
    list(APPEND vesper_man_pages ${vesper_man}/${program}.1.gz)
  endforeach()
  add_custom_target(vesper-man-pages ALL DEPENDS ${vesper_man_pages})
  install(FILES ${vesper_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man not found (Debian package help2man): the install has no man pages")
endif()

# cpack -G DEB: a Debian package installing below /usr, its library dependencies worked out
# by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME vesper)
set(CPACK_PACKAGE_VENDOR "The Vesper developers")
set(CPACK_PACKAGE_CONTACT "${VESPER_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time audiovisual demo in step with its music")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Vesper plays a fixed show of 2D effects and textured 3D scenes, drawn in\n\
software into a 320 x 200 picture in step with a tracker module. Escape\n\
ends it. The package also brings vesper-capture, which records the show to\n\
a video without a display, and the tools that build datafiles of your own\n\
content for it.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VESPER_URL}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The capture encodes with ffmpeg; make-content letters with the show's two fonts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg, fonts-urw-base35, fonts-dejavu-core")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
