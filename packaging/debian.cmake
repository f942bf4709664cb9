# The Debian package (`make package`, or cpack in a build tree): the program,
# the shipped files and the manual page under /usr. The run-time dependencies
# are read off the program by dpkg-shlibdeps; with the C++ runtime linked in,
# that is the C library alone.
set(BOURSE_PACKAGE_MAINTAINER "Bourselot package builder <root@localhost>" CACHE STRING
    "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bourse)
set(CPACK_PACKAGE_CONTACT ${BOURSE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stock-market trading game, a door for bulletin boards")
set(CPACK_PACKAGE_DESCRIPTION
    "Bourselot! is a stock-market trading game that a bulletin board runs as a
door. Callers trade ten companies over a number of market days, with
earnings reports, layoffs, dividends and share distributions in the news,
and compete for the week's top-ten list and the all-time high score. The
door reads the drop files of many boards, takes the caller on a serial
line, standard I/O or a socket, and shows the visit on the sysop's terminal.
.
`bourse --init DIR` lays out a game directory; bourse(6) tells the rest.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
