# Installing on Linux: `cmake --install` and the .deb that `cpack -G DEB` makes.
#
#   <prefix>/lib/karvo/          Karvo, the App library, KarvoCore and any plug-in: the
#                                application starts the core from its own directory and finds
#                                its library beside itself ($ORIGIN), wherever the prefix is.
#   <prefix>/bin/karvo           a link to lib/karvo/Karvo, for the terminal and the desktop entry
#   <prefix>/share/applications/karvo.desktop
#   <prefix>/share/icons/hicolor/scalable/apps/karvo.svg
#
# A shared library that the application loads at run time goes beside App:
#   install(TARGETS <target> LIBRARY DESTINATION ${KARVO_INSTALL_APP_DIR})
set(KARVO_INSTALL_APP_DIR lib/karvo)

set_target_properties(Karvo App KarvoChat KarvoScript PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS Karvo KarvoCore RUNTIME DESTINATION ${KARVO_INSTALL_APP_DIR})
install(TARGETS App LIBRARY DESTINATION ${KARVO_INSTALL_APP_DIR})
# The chat pages, loaded from beside the library when a chat first opens.
install(TARGETS KarvoChat LIBRARY DESTINATION ${KARVO_INSTALL_APP_DIR})
# The override scripts' JavaScript engine, loaded from beside the library when a script first runs.
install(TARGETS KarvoScript LIBRARY DESTINATION ${KARVO_INSTALL_APP_DIR})

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install)
file(CREATE_LINK ../${KARVO_INSTALL_APP_DIR}/Karvo ${CMAKE_BINARY_DIR}/install/karvo SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/install/karvo DESTINATION bin)

# The entry names the executable by its full path, and the prefix is only known when
# installing (cpack installs again under /usr), so the entry is written then.
install(CODE "set(KARVO_DESKTOP_IN \"${PROJECT_SOURCE_DIR}/host/linux/karvo.desktop.in\")
set(KARVO_DESKTOP_OUT \"${CMAKE_BINARY_DIR}/install/karvo.desktop\")")
install(CODE [[
set(KARVO_DESKTOP_EXEC "${CMAKE_INSTALL_PREFIX}/bin/karvo")
if(KARVO_DESKTOP_EXEC MATCHES "[ \"'\\\\`$%]")
    message(FATAL_ERROR "the desktop entry cannot name an executable under ${CMAKE_INSTALL_PREFIX}: choose a prefix without spaces, quotes or %")
endif()
configure_file("${KARVO_DESKTOP_IN}" "${KARVO_DESKTOP_OUT}" @ONLY)
file(INSTALL "${KARVO_DESKTOP_OUT}" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")
]])
install(FILES ${PROJECT_SOURCE_DIR}/host/linux/karvo.svg DESTINATION share/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME karvo)
set(CPACK_PACKAGE_VENDOR "Karvo")
set(CPACK_PACKAGE_CONTACT "Karvo developers <dev@karvo.test>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client for the Karvo proxy service")
set(CPACK_PACKAGE_DESCRIPTION "Karvo drives a proxy core process (writes its configuration, starts and stops it, \
selects proxies, tests latency, sets the system proxy) and is the account client of the service that sells \
access: subscription, plans, orders, invites, tickets, notices, knowledge centre and support chat.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://karvo.test")
# Linked libraries come from dpkg-shlibdeps; these are what Qt loads at run time: the window
# system, the settings database, TLS, the type faces the interface is laid out for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libssl3, fonts-noto-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, fonts-noto-color-emoji, fonts-jetbrains-mono, libglib2.0-bin, gnome-keyring")
set(CPACK_GENERATOR DEB)
include(CPack)
