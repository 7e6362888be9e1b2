# Installing the game (binary, desktop entry, icon) and its Debian package.
include(GNUInstallDirs)

# The one version number: CMake's project version, which --version prints and
# the package, its changelog, the manual page and the AppStream data carry.
set_property(SOURCE game/command_line.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             QUENK_VERSION="${PROJECT_VERSION}")

add_executable(make_icon tools/make_icon.cpp)
target_link_libraries(make_icon PRIVATE quenk_platform)
set(QUENK_ICON ${CMAKE_BINARY_DIR}/generated/quenk.svg)
add_custom_command(OUTPUT ${QUENK_ICON} COMMAND make_icon ${QUENK_ICON} DEPENDS make_icon
                   COMMENT "Drawing the icon")
add_custom_target(quenk_icon ALL DEPENDS ${QUENK_ICON})

install(TARGETS quenk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/quenk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QUENK_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quenk)
set(CPACK_PACKAGE_VENDOR "Quenk")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Arcade puzzle: a hoist lays letters onto trucks in order")
set(CPACK_PACKAGE_CONTACT "Quenk developers <quenk@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # libsdl2 and libc, as the binary links them
include(CPack)
