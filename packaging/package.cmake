# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by `cpack -G DEB` in the build tree: the game in
# /usr/lib/games/myoruto with its files, the command /usr/games/myoruto, the
# desktop entry, the icon, the AppStream description, the manual pages, the
# changelog and the copyright file.

set(MYORUTO_HOMEPAGE "https://myoruto.invalid" CACHE STRING
    "The project's web address, named by the package and its AppStream description")
set(MYORUTO_MAINTAINER
    "Myoruto maintainers <maintainers@users.noreply.c-seed-31924b70.example>"
    CACHE STRING "The package's maintainer")
set(MYORUTO_APPSTREAM_ID "invalid.myoruto.myoruto")

find_program(MYORUTO_GZIP gzip REQUIRED)

# Written at install time, from the git history as it is then (documents.cmake).
install(CODE "
  set(MYORUTO_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")
  set(MYORUTO_DIR \"\${CMAKE_INSTALL_PREFIX}/${MYORUTO_LIBDIR}\")
  string(MD5 destination \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(MYORUTO_WORK \"${CMAKE_BINARY_DIR}/installed-files/\${destination}\")
  set(MYORUTO_VERSION \"${PROJECT_VERSION}\")
  set(MYORUTO_MAINTAINER \"${MYORUTO_MAINTAINER}\")
  set(MYORUTO_HOMEPAGE \"${MYORUTO_HOMEPAGE}\")
  set(MYORUTO_APPSTREAM_ID \"${MYORUTO_APPSTREAM_ID}\")
  set(MYORUTO_GZIP \"${MYORUTO_GZIP}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/documents.cmake\")
")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME myoruto)
set(CPACK_PACKAGE_VENDOR "Myoruto maintainers")
set(CPACK_PACKAGE_CONTACT "${MYORUTO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-player Reversi over the network")
set(CPACK_PACKAGE_DESCRIPTION
    "Two people at two machines play Reversi against each other over one TCP\n\
connection, each on their own copy of the game. One copy serves and shows its\n\
address; the other connects to it. The window is in Japanese. Positions can\n\
be recorded and replayed.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${MYORUTO_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MYORUTO_MAINTAINER}")
# The libraries the program links come from dpkg-shlibdeps; what it only
# loads at run time has to be named: the window's font, Qt's own Japanese
# texts, and the Wayland platform plugin (the X11 one and the sound back ends
# come with libqt6gui6 and libqt6multimedia6).
find_program(MYORUTO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(MYORUTO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(MYORUTO_LIBRARY_DEPENDS "")
else()
  message(STATUS "dpkg-shlibdeps (dpkg-dev) not found: the package names the libraries itself")
  set(MYORUTO_LIBRARY_DEPENDS "libqt6core6, libqt6gui6, libqt6widgets6, libqt6network6, libqt6multimedia6, libminiupnpc17, libnatpmp1, libavahi-client3, libstdc++6, libc6, ")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "${MYORUTO_LIBRARY_DEPENDS}fonts-ipafont-mincho, qt6-translations-l10n, qt6-wayland")

include(CPack)
