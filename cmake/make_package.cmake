cmake_minimum_required(VERSION 3.20)
# Writes the player's text files into dist/ (the guide with its version line, the change list
# kelvora-changes.txt from the changelog, kelvora-license.txt, the shipped ini), all with
# Windows line ends, and packs the player's zip: the plug-ins and the ini in scripts/, the rest
# beside it. The files beside scripts/ are named for kelvora, so that other mods' CHANGES.txt
# or LICENSE.txt in the game folder neither replace them nor are replaced. Every file in the
# zip carries the release date of this version from the changelog, so that the same sources
# give the same zip.
include(${CMAKE_CURRENT_LIST_DIR}/windows_text.cmake)

# The release date: the changelog's line "VERSION (YYYY-MM-DD)".
file(STRINGS ${CHANGELOG} headings REGEX "^[0-9]+\\.[0-9]+\\.[0-9]+ \\(")
set(release_date "")
foreach(heading IN LISTS headings)
  if(heading MATCHES "^([0-9.]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$"
     AND CMAKE_MATCH_1 STREQUAL VERSION)
    set(release_date ${CMAKE_MATCH_2})
  endif()
endforeach()
if(release_date STREQUAL "")
  message(FATAL_ERROR "${CHANGELOG} has no line \"${VERSION} (YYYY-MM-DD)\" for the version "
                      "CMakeLists.txt sets: add the changes of this version and its date")
endif()

file(READ ${GUIDE_SOURCE} guide)
string(REPLACE "@VERSION@" "${VERSION}" guide "${guide}")
write_windows_text("${guide}" ${DIST}/kelvora-guide.txt)

# The change list: the changelog from its first version on, under a heading of its own.
file(READ ${CHANGELOG} changelog)
string(FIND "${changelog}" "\n${VERSION} (" first)
string(SUBSTRING "${changelog}" ${first} -1 changelog)
write_windows_text("kelvora ${VERSION}, released ${release_date}: changes\n${changelog}"
                   ${DIST}/kelvora-changes.txt)
file(READ ${INI_SOURCE} ini)
write_windows_text("${ini}" ${DIST}/iii_kelvora.ini)
file(READ ${LICENSE} licence)
write_windows_text("${licence}" ${DIST}/kelvora-license.txt)

set(top_files kelvora-guide.txt kelvora-ini.exe kelvora-changes.txt kelvora-license.txt)
set(script_files iii_kelvora.asi iii_kelvora.ini gps.asi)
# dist/ holds this release and nothing else: files of earlier builds (older names, another
# version's zip) would pass for part of it.
get_filename_component(zip_name ${ZIP} NAME)
file(GLOB present RELATIVE ${DIST} ${DIST}/*)
foreach(name IN LISTS present)
  if(NOT name IN_LIST script_files AND NOT name IN_LIST top_files AND NOT name STREQUAL zip_name)
    message(STATUS "dist/${name} is not part of this release: removed")
    file(REMOVE_RECURSE ${DIST}/${name})
  endif()
endforeach()
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/scripts)
# Fixed permissions: the zip does not depend on the builder's umask.
set(mode FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
foreach(name IN LISTS script_files)
  file(COPY ${DIST}/${name} DESTINATION ${STAGE}/scripts ${mode})
endforeach()
foreach(name IN LISTS top_files)
  file(COPY ${DIST}/${name} DESTINATION ${STAGE} ${mode})
endforeach()
list(TRANSFORM script_files PREPEND scripts/)
file(REMOVE ${ZIP})
# Every time in the zip is the release date at noon UTC: its DOS dates and times (local times,
# read the same everywhere when packed in UTC) and the extended times of each entry, which CMake
# takes from SOURCE_DATE_EPOCH (with --mtime alone the entries kept the staged files' access and
# change times, that is, the time of the build).
execute_process(COMMAND date -u -d "${release_date} 12:00:00" +%s
                OUTPUT_VARIABLE release_noon OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT release_noon MATCHES "^[0-9]+$")
  message(FATAL_ERROR "cannot turn the release date ${release_date} into seconds")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC SOURCE_DATE_EPOCH=${release_noon}
          ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${script_files} ${top_files}
  WORKING_DIRECTORY ${STAGE}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot pack ${ZIP}")
endif()
