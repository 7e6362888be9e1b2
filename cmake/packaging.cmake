# Installing the game (binary, manual page, desktop entry, icon, AppStream
# data, copyright and changelog) and its Debian package.
include(GNUInstallDirs)
# The game's files are the package quenk; the server's (below) quenk-server.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME game)

# The release the package, its changelog, the manual page and the AppStream
# data describe; its version is the project's, which --version prints too.
set(QUENK_RELEASE_DATE 2026-12-12)
set(QUENK_RELEASE_DATE_RFC2822 "Sat, 12 Dec 2026 12:00:00 +0000")
# A placeholder domain (.example) until the game has a home of its own; the
# identifier names the game in software centres and is meant never to change.
set(QUENK_APPSTREAM_ID example.quenk.quenk)

set(QUENK_MAINTAINER "Quenk maintainers <maintainers@users.noreply.c-seed-312580e4.example>"
    CACHE STRING "The package's maintainer, as: Name <address>")
set(QUENK_GAMES_DIR games CACHE STRING
    "Where the binary goes under the prefix: games, as Debian has it, or bin")
set(QUENK_SCREENSHOT_URL "https://quenk.example/docs" CACHE STRING
    "Where the screenshots of docs/ are served, for the AppStream data")

set(QUENK_GENERATED ${CMAKE_BINARY_DIR}/generated)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
add_executable(make_icon tools/make_icon.cpp)
target_link_libraries(make_icon PRIVATE quenk_platform PkgConfig::PNG)
# The SVG, and PNGs drawn pixel for pixel at the sizes menus use.
set(QUENK_ICON_DIR ${QUENK_GENERATED}/icons)
set(QUENK_ICON ${QUENK_ICON_DIR}/quenk.svg)
set(QUENK_ICON_SIZES 16 32 48 64 128 256)
set(QUENK_PNG_ICONS)
foreach(size ${QUENK_ICON_SIZES})
  list(APPEND QUENK_PNG_ICONS ${QUENK_ICON_DIR}/${size}x${size}/quenk.png)
endforeach()
add_custom_command(OUTPUT ${QUENK_ICON} ${QUENK_PNG_ICONS}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${QUENK_ICON_DIR}
                   COMMAND make_icon ${QUENK_ICON_DIR} DEPENDS make_icon COMMENT "Drawing the icons")

# The manual page and the changelog are installed compressed, without a time
# stamp or a file name in the header, at the highest level (as Debian wants).
set(QUENK_METAINFO ${QUENK_GENERATED}/${QUENK_APPSTREAM_ID}.metainfo.xml)
configure_file(data/quenk.6.in ${QUENK_GENERATED}/quenk.6 @ONLY)
configure_file(data/changelog.in ${QUENK_GENERATED}/changelog @ONLY)
configure_file(data/quenk.metainfo.xml.in ${QUENK_METAINFO} @ONLY)
foreach(name quenk.6 changelog)
  add_custom_command(OUTPUT ${QUENK_GENERATED}/${name}.gz
                     COMMAND gzip -9 -n -k -f ${QUENK_GENERATED}/${name}
                     DEPENDS ${QUENK_GENERATED}/${name} COMMENT "Compressing ${name}")
endforeach()
add_custom_target(quenk_install_files ALL
                  DEPENDS ${QUENK_ICON} ${QUENK_PNG_ICONS} ${QUENK_GENERATED}/quenk.6.gz ${QUENK_GENERATED}/changelog.gz)

install(TARGETS quenk RUNTIME DESTINATION ${QUENK_GAMES_DIR})
# A stripped binary (cpack strips) also loses the compilers' notes, as
# Debian's own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QUENK_GAMES_DIR}/quenk\")
  endif()")
install(FILES ${QUENK_GENERATED}/quenk.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES data/quenk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QUENK_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${QUENK_ICON_SIZES})
  install(FILES ${QUENK_ICON_DIR}/${size}x${size}/quenk.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${QUENK_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES README.md data/copyright ${QUENK_GENERATED}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(QUENK_SERVER)
  include(cmake/server_packaging.cmake)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game)
if(QUENK_SERVER)
  list(APPEND CPACK_COMPONENTS_ALL server)
endif()
set(CPACK_DEBIAN_GAME_PACKAGE_NAME quenk)
set(CPACK_PACKAGE_NAME quenk)
set(CPACK_PACKAGE_VENDOR "Quenk")
# Each package's description: its summary line, then the extended text as
# dpkg shows it, lines of at most 80 columns. (CPack would put one summary
# before every package's description, so none is set apart.)
string(JOIN "\n" CPACK_DEBIAN_GAME_DESCRIPTION
       "arcade puzzle: a hoist lays letters onto trucks in order"
       "A single-player arcade puzzle game. A hoist runs under a rail, lowers its"
       "claw, grips letters and stars, and lays the letters, in alphabetical order,"
       "onto trucks that drive past below, against a clock that every delivery winds"
       "back up. Stars and the other letters are in the way and must be moved first."
       ""
       "Everything is drawn on a screen of 40 x 30 code-page-437 glyphs in the 16 CGA"
       "colours, full screen or in a window; the keyboard is the only input. Started"
       "from the menu, the game keeps its best score in ~/.local/share/quenk."
       ""
       "Report bugs at ${QUENK_BUG_URL}.")
set(CPACK_PACKAGE_CONTACT "${QUENK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUENK_HOMEPAGE}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${QUENK_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the libraries each binary links, libsdl2 and libc among them
include(CPack)
