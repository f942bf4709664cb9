# The Debian package (`make package`, or cpack in a build tree), laid out as
# Debian lays out a game: the program in /usr/games, its shipped files in
# /usr/share/bourse (where the program looks first, ../share/bourse beside
# its own folder), the manual page compressed, the copyright file and the
# changelog in /usr/share/doc/bourse. The run-time dependencies are read off
# the program by dpkg-shlibdeps; with the C++ runtime linked in, that is the C
# library alone, and libsodium, which the program loads itself where it signs
# (game/CMakeLists.txt), is named here.

# The Maintainer field: the packager that Debian's tools know (DEBFULLNAME and
# DEBEMAIL), else the author of the source tree's last commit.
if(DEFINED ENV{DEBEMAIL} AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  if("$ENV{DEBEMAIL}" MATCHES "<")
    set(maintainer "$ENV{DEBEMAIL}")
  elseif(DEFINED ENV{DEBFULLNAME})
    set(maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  else()
    set(maintainer "<$ENV{DEBEMAIL}>")
  endif()
else()
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 "--format=%an <%ae>"
                  OUTPUT_VARIABLE maintainer OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
set(BOURSE_PACKAGE_MAINTAINER "${maintainer}" CACHE STRING
    "The Maintainer field of the Debian package, \"Name <mail>\"")

# The changelog's newest entry is this version.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^bourse \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with \"${changelog_top}\": "
                      "add an entry for version ${PROJECT_VERSION} at its top")
endif()

# The files only the package holds, compressed as Debian wants them (gzip -9n:
# no name or time inside, so the same sources give the same package).
set(debian_dir ${CMAKE_BINARY_DIR}/packaging)
configure_file(packaging/changelog ${debian_dir}/changelog @ONLY)
add_custom_command(
  OUTPUT ${debian_dir}/bourse.6.gz ${debian_dir}/changelog.gz
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/man/bourse.6 > ${debian_dir}/bourse.6.gz
  COMMAND gzip -9nc ${debian_dir}/changelog > ${debian_dir}/changelog.gz
  DEPENDS man/bourse.6 ${debian_dir}/changelog
  COMMENT "Compressing the manual page and the changelog for the Debian package")
add_custom_target(debian_files ALL DEPENDS ${debian_dir}/bourse.6.gz ${debian_dir}/changelog.gz)

install(TARGETS bourse RUNTIME DESTINATION games COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${debian_dir}/bourse.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES packaging/copyright ${debian_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/bourse COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bourse)
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};shipped;/;${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")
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
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${BOURSE_SODIUM_DEPENDS}")
include(CPack)
