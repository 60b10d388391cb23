# The program file's resources (win/Puissance.rc.in): the application manifest, the
# version with its French strings, the icon in every size Windows asks for, made from the
# scalable icon, and the window font, the Latin subset of DejaVu Sans Condensed that the
# page carries too. Also the release program's link: stripped, and checked for Windows'
# protections by tests/win/package. Included from win/CMakeLists.txt.
set(win_out ${CMAKE_CURRENT_BINARY_DIR})

# The names and texts the desktop entry and the AppStream metadata give the program, so
# that Windows shows the same: the product is the desktop entry's name, the description
# and the comment the metadata's French name and summary, the company the licence's
# holder.
file(READ ${PROJECT_SOURCE_DIR}/packaging/${PUISSANCE_APP_ID}.desktop desktop_entry)
file(READ ${PROJECT_SOURCE_DIR}/packaging/${PUISSANCE_APP_ID}.metainfo.xml.in metainfo)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT desktop_entry MATCHES "\nName=([^\n]+)")
  message(FATAL_ERROR "The desktop entry names no program")
endif()
set(PUISSANCE_WIN_PRODUCT "${CMAKE_MATCH_1}")
if(NOT metainfo MATCHES "<name>([^<]+)</name>")
  message(FATAL_ERROR "The AppStream metadata has no French name")
endif()
set(PUISSANCE_WIN_DESCRIPTION "${CMAKE_MATCH_1}")
if(NOT metainfo MATCHES "<summary>([^<]+)</summary>")
  message(FATAL_ERROR "The AppStream metadata has no French summary")
endif()
set(PUISSANCE_WIN_COMMENTS "${CMAKE_MATCH_1}")
if(NOT license MATCHES "\n(Copyright \\(c\\) [0-9]+ ([^\n]+))\n")
  message(FATAL_ERROR "LICENSE: no copyright line")
endif()
set(PUISSANCE_WIN_COPYRIGHT "${CMAKE_MATCH_1}")
set(PUISSANCE_WIN_COMPANY "${CMAKE_MATCH_2}")
# Windows' versions have four numbers.
set(PUISSANCE_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
string(REPLACE . , PUISSANCE_VERSION_COMMAS ${PUISSANCE_VERSION_QUAD})

set(PUISSANCE_WIN_MANIFEST ${win_out}/Puissance.manifest)
configure_file(app.manifest.in ${PUISSANCE_WIN_MANIFEST} @ONLY)

# The window font with its hints, as plain TrueType, which AddFontMemResourceEx takes
# (cmake/WindowFont.cmake).
include(${PROJECT_SOURCE_DIR}/cmake/WindowFont.cmake)
set(PUISSANCE_WIN_FONT ${win_out}/DejaVuSansCondensed-Latin.ttf)
puissance_window_font(${PUISSANCE_WIN_FONT})

# The icon: the scalable icon drawn by librsvg at each size that Windows' shell, title bars
# and task bar use at 100 to 250 %, gathered by icotool; the largest kept as PNG inside,
# as Windows' own icons do.
find_program(PUISSANCE_RSVG_CONVERT rsvg-convert NO_CMAKE_FIND_ROOT_PATH REQUIRED DOC "librsvg2-bin")
find_program(PUISSANCE_ICOTOOL icotool NO_CMAKE_FIND_ROOT_PATH REQUIRED DOC "icoutils")
set(PUISSANCE_WIN_ICON_SIZES 16 20 24 32 40 48 64 256)
set(PUISSANCE_WIN_ICON ${win_out}/Puissance.ico)
string(REPLACE ";" ", " icon_sizes_text "${PUISSANCE_WIN_ICON_SIZES}")
set(icon_svg ${PROJECT_SOURCE_DIR}/ui/icons/puissance.svg)
set(icon_commands)
set(icon_pngs)
foreach(size IN LISTS PUISSANCE_WIN_ICON_SIZES)
  set(png ${win_out}/icon/puissance-${size}.png)
  list(APPEND icon_commands COMMAND ${PUISSANCE_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${icon_svg})
  if(size EQUAL 256)
    list(APPEND icon_pngs -r ${png})
  else()
    list(APPEND icon_pngs ${png})
  endif()
endforeach()
add_custom_command(OUTPUT ${PUISSANCE_WIN_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${win_out}/icon
  ${icon_commands}
  COMMAND ${PUISSANCE_ICOTOOL} -c -o ${PUISSANCE_WIN_ICON} ${icon_pngs}
  DEPENDS ${icon_svg}
  COMMENT "The program's icon in ${icon_sizes_text} pixels"
  VERBATIM)

configure_file(Puissance.rc.in ${win_out}/Puissance.rc @ONLY)
target_sources(Puissance PRIVATE ${win_out}/Puissance.rc)
target_include_directories(Puissance PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
# windres reads the files the script names, which the build must make first.
set_source_files_properties(${win_out}/Puissance.rc PROPERTIES
  OBJECT_DEPENDS "${PUISSANCE_WIN_MANIFEST};${PUISSANCE_WIN_ICON};${PUISSANCE_WIN_FONT};${CMAKE_CURRENT_SOURCE_DIR}/Resources.h")

# The release program carries no symbols, and no link time: the same sources give the
# same bytes.
target_link_options(Puissance PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s> LINKER:--no-insert-timestamp)

# What the tests (tests/win/package) and the zip and MSI read back.
foreach(var PUISSANCE_WIN_PRODUCT PUISSANCE_WIN_DESCRIPTION PUISSANCE_WIN_COMMENTS PUISSANCE_WIN_COMPANY
    PUISSANCE_WIN_COPYRIGHT PUISSANCE_WIN_ICON PUISSANCE_WIN_ICON_SIZES PUISSANCE_VERSION_QUAD)
  set(${var} "${${var}}" CACHE INTERNAL "")
endforeach()
include(${PROJECT_SOURCE_DIR}/packaging/windows/dist.cmake)
