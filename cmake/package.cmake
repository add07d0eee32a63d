# `cpack -G DEB` in the build directory: quorvex_VERSION_ARCH.deb of the
# installed tree under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvex)
set(CPACK_PACKAGE_VENDOR "QUORVEX maintainers")
set(CPACK_PACKAGE_CONTACT "QUORVEX maintainers <maintainers@quorvex.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "count a DOS BBS's callers by US state and Canadian province")
set(CPACK_PACKAGE_DESCRIPTION
"quorvex reads a DOS bulletin-board system's configuration, node file and
user file, sharing them with the running BBS nodes the way the nodes do, and
counts the users per US state (and DC), Canadian province and Mexico from
their free-text locations. It writes the counts as a 24-line code-page-437
bulletin with the BBS's colour codes, for the BBS to show its callers.

The package holds the Linux program, for a BBS directory whose DOS nodes run
under an emulator, and the same program built for MS-DOS (QUORVEX.COM); the
tools makebbs, which writes a sample BBS from a list of locations, and
showbulletin, which shows a bulletin on the terminal, as a web page or as a
PNG picture of the caller's screen; and a systemd service and timer that
rebuild the bulletin every night.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# showbulletin --png draws with its VGA font; DOSBox runs QUORVEX.COM.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS console-data)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS dosbox)
include(CPack)
