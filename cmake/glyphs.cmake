# Rasterises the 256 code-page-437 glyphs of an 8 x 8 font into a table that
# is compiled into the game, so no font file is needed at run time.
if(NOT EXISTS "${QUENK_FONT_FILE}")
  message(FATAL_ERROR
    "Font ${QUENK_FONT_FILE} not found. Install the Debian package fonts-pc-extra "
    "(apt-get install fonts-pc-extra), or point QUENK_FONT_FILE at another "
    "8 x 8 code-page-437 font file.")
endif()

add_executable(rasterise_font tools/rasterise_font.cpp platform/code_page_437.cpp)
target_include_directories(rasterise_font PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(rasterise_font PRIVATE Freetype::Freetype)

set(QUENK_GLYPHS_SOURCE ${CMAKE_BINARY_DIR}/generated/glyphs.cpp)
add_custom_command(
  OUTPUT ${QUENK_GLYPHS_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND rasterise_font "${QUENK_FONT_FILE}" ${QUENK_GLYPHS_SOURCE}
  DEPENDS rasterise_font "${QUENK_FONT_FILE}"
  COMMENT "Rasterising the glyphs of ${QUENK_FONT_FILE}")
