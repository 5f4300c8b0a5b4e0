# SPDX-License-Identifier: GPL-3.0-or-later
# Run at install time (see package.cmake): writes and installs what describes
# the installed game, the Debian changelog, the copyright file, the AppStream
# description and the manual pages. The changelog and the release date come
# from the source tree's git history when it has one, so that a package says
# what went into it; a tree without git or without history (an unpacked
# archive, git not installed, a repository git refuses to read) still gets a
# changelog of its version, dated by SOURCE_DATE_EPOCH or else by the tree's
# CMakeLists.txt.
#
# Expects MYORUTO_SOURCE_DIR, MYORUTO_WORK (a scratch directory of this
# destination's own), MYORUTO_VERSION, MYORUTO_MAINTAINER, MYORUTO_HOMEPAGE,
# MYORUTO_APPSTREAM_ID and MYORUTO_GZIP.

set(prefix "${CMAKE_INSTALL_PREFIX}")
file(MAKE_DIRECTORY "${MYORUTO_WORK}")

function(myoruto_git out)
  execute_process(COMMAND "${git}" -C "${MYORUTO_SOURCE_DIR}" ${ARGN}
                  RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(text "")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The history is the source tree's own only if the tree is a repository's top,
# not a folder that happens to lie inside some other repository.
set(history OFF)
find_program(git git)
if(git)
  myoruto_git(top rev-parse --show-toplevel)
  string(STRIP "${top}" top)
  myoruto_git(head log -1 --format=%cD|%cs HEAD)
  if(top AND head)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${MYORUTO_SOURCE_DIR}" source)
    if(top STREQUAL source)
      set(history ON)
    endif()
  endif()
endif()

set(trailer " -- ${MYORUTO_MAINTAINER}  ")
if(history)
  string(STRIP "${head}" head)
  string(REPLACE "|" ";" head "${head}")
  list(GET head 0 head_date)
  list(GET head 1 release_date)

  # The commits that set a new version in the top CMakeLists.txt, newest
  # first; each entry holds the commits from one of them to the next.
  myoruto_git(changes log --format=%H -G "project[(]myoruto VERSION" -- CMakeLists.txt)
  string(REGEX MATCHALL "[0-9a-f]+" changes "${changes}")
  set(starts "")
  set(versions "")
  set(newer "")
  foreach(commit IN LISTS changes)
    myoruto_git(lists show "${commit}:CMakeLists.txt")
    if(lists MATCHES "project\\(myoruto VERSION ([0-9][0-9.]*)")
      set(version "${CMAKE_MATCH_1}")
      if(NOT version STREQUAL newer)
        list(APPEND starts "${commit}")
        list(APPEND versions "${version}")
        set(newer "${version}")
      endif()
    endif()
  endforeach()
  # The newest entry is the version being installed, whatever the last commit
  # says; with its start missing (a shallow clone) it holds all there is.
  list(LENGTH starts count)
  if(count EQUAL 0)
    set(starts "")
    set(versions "${MYORUTO_VERSION}")
    set(count 1)
  else()
    list(REMOVE_AT versions 0)
    list(INSERT versions 0 "${MYORUTO_VERSION}")
  endif()

  set(changelog "")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    list(GET versions ${i} version)
    if(i EQUAL 0)
      set(tip HEAD)
    else()
      math(EXPR previous "${i} - 1")
      list(GET starts ${previous} tip)
      set(tip "${tip}^@")
    endif()
    set(range "${tip}")
    if(starts)
      list(GET starts ${i} start)
      list(APPEND range --not "${start}^@")
    endif()
    myoruto_git(items log --no-merges "--format=%w(78,2,4)* %s" ${range})
    myoruto_git(date log -1 --format=%cD ${range})
    string(STRIP "${date}" date)
    if(NOT items)
      set(items "  * Merges only.\n")
    endif()
    if(NOT date)
      set(date "${head_date}")
    endif()
    if(changelog)
      string(APPEND changelog "\n")
    endif()
    string(APPEND changelog "myoruto (${version}) unstable; urgency=medium\n\n"
           "${items}\n${trailer}${date}\n")
  endforeach()
else()
  message(STATUS "No git history of ${MYORUTO_SOURCE_DIR}: the changelog names the version only")
  set(format "%a, %d %b %Y %H:%M:%S +0000")
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    string(TIMESTAMP date "${format}" UTC)
    string(TIMESTAMP release_date "%Y-%m-%d" UTC)
  else()
    file(TIMESTAMP "${MYORUTO_SOURCE_DIR}/CMakeLists.txt" date "${format}" UTC)
    file(TIMESTAMP "${MYORUTO_SOURCE_DIR}/CMakeLists.txt" release_date "%Y-%m-%d" UTC)
  endif()
  string(CONCAT changelog "myoruto (${MYORUTO_VERSION}) unstable; urgency=medium\n\n"
         "  * Version ${MYORUTO_VERSION}.\n\n${trailer}${date}\n")
endif()

# Debian's way: compressed as hard as gzip can, without a name or time in the
# header, so that the same text gives the same file.
function(myoruto_gzip from to)
  execute_process(COMMAND "${MYORUTO_GZIP}" -9nc INPUT_FILE "${from}" OUTPUT_FILE "${to}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${from}")
  endif()
endfunction()

set(doc "${prefix}/share/doc/myoruto")
file(WRITE "${MYORUTO_WORK}/changelog" "${changelog}")
myoruto_gzip("${MYORUTO_WORK}/changelog" "${MYORUTO_WORK}/changelog.gz")
configure_file("${MYORUTO_SOURCE_DIR}/packaging/copyright.in" "${MYORUTO_WORK}/copyright" @ONLY)
file(INSTALL "${MYORUTO_WORK}/changelog.gz" "${MYORUTO_WORK}/copyright" DESTINATION "${doc}")

set(MYORUTO_RELEASE_DATE "${release_date}")
set(metainfo "${MYORUTO_WORK}/${MYORUTO_APPSTREAM_ID}.metainfo.xml")
configure_file("${MYORUTO_SOURCE_DIR}/packaging/myoruto.metainfo.xml.in" "${metainfo}" @ONLY)
file(INSTALL "${metainfo}" DESTINATION "${prefix}/share/metainfo")

# How to play, in Japanese: the same text as the game's own help window,
# from assets/howto.ja.txt. Its lines: "# " a section, "## " an item, any
# other line a paragraph (one line each, since Japanese has no spaces for
# groff to break at; the page's ja.tmac breaks between characters).
file(STRINGS "${MYORUTO_SOURCE_DIR}/assets/howto.ja.txt" howto ENCODING UTF-8)
set(MYORUTO_HOWTO_JA "")
set(fresh ON)  # the next paragraph begins a section or an item's body
foreach(line IN LISTS howto)
  string(REPLACE "\\" "\\e" line "${line}")
  string(REPLACE "→" "\\(->" line "${line}")
  if(line MATCHES "^## (.*)")
    string(APPEND MYORUTO_HOWTO_JA ".TP\n${CMAKE_MATCH_1}\n")
    set(fresh ON)
  elseif(line MATCHES "^# (.*)")
    string(APPEND MYORUTO_HOWTO_JA ".SH ${CMAKE_MATCH_1}\n")
    set(fresh ON)
  elseif(NOT line STREQUAL "")
    if(line MATCHES "^[.']")
      set(line "\\&${line}")
    endif()
    if(NOT fresh)
      string(APPEND MYORUTO_HOWTO_JA ".PP\n")
    endif()
    string(APPEND MYORUTO_HOWTO_JA "${line}\n")
    set(fresh OFF)
  endif()
endforeach()
string(REGEX REPLACE "\n$" "" MYORUTO_HOWTO_JA "${MYORUTO_HOWTO_JA}")

foreach(language en ja)
  set(page "${MYORUTO_WORK}/${language}/myoruto.6")
  configure_file("${MYORUTO_SOURCE_DIR}/packaging/myoruto.${language}.6.in" "${page}" @ONLY)
  myoruto_gzip("${page}" "${page}.gz")
  if(language STREQUAL "en")
    set(man "${prefix}/share/man/man6")
  else()
    set(man "${prefix}/share/man/${language}/man6")
  endif()
  file(INSTALL "${page}.gz" DESTINATION "${man}")
endforeach()
