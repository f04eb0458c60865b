# The Debian package, built by `cmake --build build --target package` as
# stormtap_<version>-<revision>_amd64.deb. It holds everything the project installs, the
# later programs included; their library needs are computed by dpkg-shlibdeps,
# and what they load at run time without linking it is listed below.
set(CPACK_GENERATOR DEB)
# The documents a Debian package carries, installed by the install from source
# too, so that both lay out the same files: the copyright file, the changelog
# and the manual pages (gzipped without a time stamp, as Debian wants them),
# and lintian's overrides.
set(STORMTAP_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/cmake/debian)
set(stormtap_docs ${PROJECT_BINARY_DIR}/docs)
function(stormtap_gzip source name)
  add_custom_command(
    OUTPUT ${stormtap_docs}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stormtap_docs}
    COMMAND gzip -9nc ${source} > ${stormtap_docs}/${name}.gz
    DEPENDS ${source}
    VERBATIM)
endfunction()
stormtap_gzip(${STORMTAP_DEBIAN_DIR}/changelog changelog.Debian)
foreach(command stormtap stormtap-fetch stormtap-viewer)
  stormtap_gzip(${PROJECT_SOURCE_DIR}/docs/man/${command}.1 ${command}.1)
endforeach()
add_custom_target(stormtap_docs ALL DEPENDS
  ${stormtap_docs}/changelog.Debian.gz ${stormtap_docs}/stormtap.1.gz
  ${stormtap_docs}/stormtap-fetch.1.gz ${stormtap_docs}/stormtap-viewer.1.gz)
install(FILES ${STORMTAP_DEBIAN_DIR}/copyright ${stormtap_docs}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/stormtap)
# lintian's notes on what it reports that does not apply here, with the why.
install(FILES ${STORMTAP_DEBIAN_DIR}/lintian-overrides RENAME stormtap
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides)
install(FILES ${stormtap_docs}/stormtap.1.gz ${stormtap_docs}/stormtap-fetch.1.gz
              ${stormtap_docs}/stormtap-viewer.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME stormtap)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Stormtap maintainers")
set(CPACK_PACKAGE_CONTACT "Stormtap maintainers <maintainers@users.noreply.c-seed-877fe71c.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Keeps a local collection of current weather-radar images")
set(CPACK_PACKAGE_DESCRIPTION
    "At a set interval Stormtap asks a web server for the radar images of the
NEXRAD sites and products you chose and stores every new picture in an image
directory. Between rounds it can wait in the system tray.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Install with DESTDIR, so that CMAKE_INSTALL_PREFIX is /usr while the package
# is laid out: the desktop entry's Exec line is made from it.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Upstream version 1.0, Debian revision 1: the changelog is changelog.Debian.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded as plug-ins or by name, so dpkg-shlibdeps cannot see them: the SVG
# support for the pictures, the fonts that stand in for the window's fonts, and
# the system's trusted certificates, which an https server is checked against.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, fonts-liberation, fonts-comic-neue, fonts-dejavu-core, ca-certificates")
# Without it Qt draws through XWayland on a Wayland desktop; with it, natively,
# at the price of eleven more packages.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Removal stops and disables stormtap-fetch's user unit for every user.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${STORMTAP_DEBIAN_DIR}/prerm ${STORMTAP_DEBIAN_DIR}/postrm)
# strip (CPACK_STRIP_FILES) keeps the .comment and .note sections; Debian's
# packages drop them.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/StripPackage.cmake)

include(CPack)
