# The release this tree makes, read from CHANGELOG.md, whose entries, newest first, each
# start with a line "## VERSION - YYYY-MM-DD". The first entry's version is the one number
# every artefact carries (CMake's PROJECT_VERSION, the Debian package and its changelog,
# the AppStream release list, the manual page, the Windows version resource, the zip's and
# the MSI's names, the MSI's product version, the page's manifest); its text is the
# release's notes. Included from the top CMakeLists.txt before project(). Sets:
#   PUISSANCE_VERSION               the first entry's version, as MAJOR.MINOR.PATCH;
#   PUISSANCE_RELEASE_DATE          its day, YYYY-MM-DD (the AppStream release list, the
#                                   manual page);
#   PUISSANCE_RELEASE_NOTES         its text, the heading left out;
#   PUISSANCE_CHANGELOG_VERSIONS    every entry's version, newest first, and for each
#                                   version V, PUISSANCE_CHANGELOG_<V>_DATE and _TEXT;
#   PUISSANCE_SOURCE_DATE_EPOCH     the time every artefact's files carry, in seconds since
#                                   1970: the environment's SOURCE_DATE_EPOCH
#                                   (scripts/release.sh sets it to the commit's time), else
#                                   the commit's time that `git archive` wrote into
#                                   cmake/commit-time.txt, else the first entry's day at
#                                   midnight UTC. Never the time of the build, so that two
#                                   builds give the same bytes.
# and the function puissance_rfc2822(VAR EPOCH), a time as Debian's changelog writes it.

set(PUISSANCE_CHANGELOG ${CMAKE_CURRENT_LIST_DIR}/../CHANGELOG.md)
# Read whole and cut at each heading: the lines keep their blank lines and semicolons.
file(READ ${PUISSANCE_CHANGELOG} changelog)
set(PUISSANCE_CHANGELOG_VERSIONS)
string(FIND "${changelog}" "\n## " at)
while(at GREATER_EQUAL 0)
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${changelog}" ${at} -1 changelog)
  string(FIND "${changelog}" "\n" heading_end)
  string(SUBSTRING "${changelog}" 0 ${heading_end} heading)
  if(NOT heading MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) - ([0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9])$")
    message(FATAL_ERROR "CHANGELOG.md: \"${heading}\" is no entry's heading (## MAJOR.MINOR.PATCH - YYYY-MM-DD)")
  endif()
  set(entry_version ${CMAKE_MATCH_1})
  if(entry_version IN_LIST PUISSANCE_CHANGELOG_VERSIONS)
    message(FATAL_ERROR "CHANGELOG.md: version ${entry_version} has two entries")
  endif()
  list(APPEND PUISSANCE_CHANGELOG_VERSIONS ${entry_version})
  set(PUISSANCE_CHANGELOG_${entry_version}_DATE ${CMAKE_MATCH_2})
  string(SUBSTRING "${changelog}" ${heading_end} -1 changelog)
  string(FIND "${changelog}" "\n## " at)
  string(SUBSTRING "${changelog}" 0 ${at} text)
  string(STRIP "${text}" text)
  if(text STREQUAL "")
    message(FATAL_ERROR "CHANGELOG.md: the entry of ${entry_version} says nothing")
  endif()
  set(PUISSANCE_CHANGELOG_${entry_version}_TEXT "${text}\n")
endwhile()
if(NOT PUISSANCE_CHANGELOG_VERSIONS)
  message(FATAL_ERROR "CHANGELOG.md: no entry (## MAJOR.MINOR.PATCH - YYYY-MM-DD)")
endif()
list(GET PUISSANCE_CHANGELOG_VERSIONS 0 PUISSANCE_VERSION)
set(PUISSANCE_RELEASE_DATE ${PUISSANCE_CHANGELOG_${PUISSANCE_VERSION}_DATE})
set(PUISSANCE_RELEASE_NOTES "${PUISSANCE_CHANGELOG_${PUISSANCE_VERSION}_TEXT}")
unset(entry_version)
unset(changelog)
unset(heading)
unset(text)

# Seconds since 1970 at midnight UTC of a day YYYY-MM-DD (the days-from-civil count of
# the proleptic Gregorian calendar, years counted from March).
function(puissance_day_epoch var day)
  string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" matched "${day}")
  set(y ${CMAKE_MATCH_1})
  set(m ${CMAKE_MATCH_2})
  set(d ${CMAKE_MATCH_3})
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  if(m GREATER 2)
    math(EXPR mp "${m} - 3")
  else()
    math(EXPR mp "${m} + 9")
  endif()
  math(EXPR doy "(153 * ${mp} + 2) / 5 + ${d} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  math(EXPR seconds "${days} * 86400")
  set(${var} ${seconds} PARENT_SCOPE)
endfunction()

# A time as Debian's changelog writes it (date -R -u): string(TIMESTAMP) formats the
# environment's SOURCE_DATE_EPOCH when it is set, so it is set for the call alone.
function(puissance_rfc2822 var epoch)
  set(saved "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  string(TIMESTAMP formatted "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  set(${var} "${formatted}" PARENT_SCOPE)
endfunction()

file(READ ${CMAKE_CURRENT_LIST_DIR}/commit-time.txt archived_commit_time)
string(STRIP "${archived_commit_time}" archived_commit_time)
if("$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(PUISSANCE_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
elseif(archived_commit_time MATCHES "^[0-9]+$")
  set(PUISSANCE_SOURCE_DATE_EPOCH ${archived_commit_time})
else()
  puissance_day_epoch(PUISSANCE_SOURCE_DATE_EPOCH ${PUISSANCE_RELEASE_DATE})
endif()
unset(archived_commit_time)
