# The window font: DejaVu Sans Condensed cut down by HarfBuzz's hb-subset to the characters
# French text uses (Basic Latin, Latin-1, the oe ligatures, typographic quotes, the
# ellipsis, the euro sign and the zero-width space the error box breaks long words with).
# The page (web/) takes it as WOFF2, the Windows program (win/) as plain TrueType, which it
# carries as a resource for AddFontMemResourceEx.
#
# The page's hints are dropped: browsers draw text of this size without them, and without
# them the widths of the captions do not change with the hinting of the system that draws
# them. The Windows program's are kept: Windows draws TrueType text at this size with the
# font's own hints, and a face without them is hinted by FreeType's auto-hinter under wine,
# whose wider glyphs (7 pixels for an "a" of 6) break the rank's label on three lines.
#
# FFTM, FontForge's timestamps, is of no use to a reader of the font and goes too. Neither
# tool writes a time or a path into its output: the same font makes the same bytes.

set(PUISSANCE_FONT_CHARACTERS
  "U+0020-007E,U+00A0-00FF,U+0152-0153,U+0178,U+200B,U+2018-2019,U+201C-201D,U+2026,U+20AC")

find_file(PUISSANCE_DEJAVU_CONDENSED DejaVuSansCondensed.ttf PATHS /usr/share/fonts/truetype/dejavu
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED DOC "DejaVu Sans Condensed (fonts-dejavu-extra)")
find_program(PUISSANCE_HB_SUBSET hb-subset NO_CMAKE_FIND_ROOT_PATH REQUIRED
  DOC "HarfBuzz's font subsetter (libharfbuzz-bin)")

# puissance_window_font(OUTPUT): the subset as OUTPUT, a .ttf file with the font's hints or
# a .woff2 file without them. woff2_compress writes beside its input, with the extension
# changed: the unhinted TrueType is made beside OUTPUT, under the same name.
function(puissance_window_font output)
  set(subset ${PUISSANCE_HB_SUBSET} --font-file=${PUISSANCE_DEJAVU_CONDENSED}
    --unicodes=${PUISSANCE_FONT_CHARACTERS} --drop-tables+=FFTM)
  if(output MATCHES "\\.ttf$")
    add_custom_command(OUTPUT ${output}
      COMMAND ${subset} --output-file=${output}
      DEPENDS ${PUISSANCE_DEJAVU_CONDENSED} ${PROJECT_SOURCE_DIR}/cmake/WindowFont.cmake
      COMMENT "Latin subset of DejaVu Sans Condensed, as TrueType"
      VERBATIM)
  elseif(output MATCHES "^(.*)\\.woff2$")
    find_program(PUISSANCE_WOFF2_COMPRESS woff2_compress NO_CMAKE_FIND_ROOT_PATH REQUIRED
      DOC "The WOFF2 compressor (woff2)")
    set(unhinted ${CMAKE_MATCH_1}.ttf)
    add_custom_command(OUTPUT ${output}
      BYPRODUCTS ${unhinted}
      COMMAND ${subset} --no-hinting --output-file=${unhinted}
      COMMAND ${PUISSANCE_WOFF2_COMPRESS} ${unhinted}
      DEPENDS ${PUISSANCE_DEJAVU_CONDENSED} ${PROJECT_SOURCE_DIR}/cmake/WindowFont.cmake
      COMMENT "Latin subset of DejaVu Sans Condensed, as WOFF2"
      VERBATIM)
  else()
    message(FATAL_ERROR "puissance_window_font: ${output} is neither .ttf nor .woff2")
  endif()
endfunction()
