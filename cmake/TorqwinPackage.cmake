# The Debian package (cpack -G DEB in a build tree). Included after every subsystem.
include_guard(GLOBAL)

# The program folder template: the demo program folder as the build wrote it.
install(DIRECTORY ${TORQWIN_DEMO_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/${TORQWIN_INSTALL_TEMPLATE}
        USE_SOURCE_PERMISSIONS)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torqwin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Halvorn")
set(CPACK_PACKAGE_CONTACT "Torqwin developers <torqwin@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Vehicle diagnostic shell for a VCI")
set(CPACK_PACKAGE_DESCRIPTION
    "Torqwin is the desktop shell of a PC-based vehicle diagnostic tool: it reaches the vehicle \
communication interface over serial, Bluetooth or Wi-Fi, starts a make's diagnostic program and \
draws every screen that program asks for. The package holds the shell, the link library, the \
authoring tools and a demo vehicle.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time rather than linked, so the shared-library scan cannot see them: the X11 and
# Wayland platform plugins of Qt, and the fonts that draw the shipped languages (Cyrillic, Greek and
# the Latin extensions in fonts-noto-core; Japanese and Chinese in fonts-noto-cjk). The desktop
# opens manuals, pictures and reports via xdg-open.
# libudev1 lists the serial devices for the link check (named here as well as found by the scan).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libudev1, fonts-noto-core, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
