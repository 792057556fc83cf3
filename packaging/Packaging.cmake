# `cpack -G DEB` in the build folder makes a Debian package of what
# `cmake --install` puts in place. Library dependencies are read from the
# binaries by dpkg-shlibdeps, so the package asks for exactly what it links.
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "VELMORA")
set(CPACK_PACKAGE_CONTACT "VELMORA developers <dev@velmora.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Desktop client for posting bakery production goods issues to SAP")
set(CPACK_PACKAGE_DESCRIPTION
    "Lists the production goods issues still to be posted to SAP, sums their rows per item and warehouse for entry into SAP, records the SAP document number, and keeps bills of materials. Includes a demo server.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY velmora)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6svg6, libqt6sql6-sqlite")
# The credential store the token is kept in.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletd5")
set(CPACK_STRIP_FILES ON)
include(CPack)
