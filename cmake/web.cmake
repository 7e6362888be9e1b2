# The web version, built by Emscripten: index.html, index.js and index.wasm
# in build/<preset>/site. The glyph table is rasterised by a native build of
# the same sources (FreeType runs on the build machine, not in the browser).
include(ExternalProject)

# Emscripten's JavaScript tools need Debian's acorn, which a node other than
# Debian's does not find by itself.
set(QUENK_NODE_PATH "/usr/share/nodejs")
if(DEFINED ENV{NODE_PATH})
  string(APPEND QUENK_NODE_PATH ":$ENV{NODE_PATH}")
endif()
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=${QUENK_NODE_PATH}")

set(QUENK_NATIVE_DIR ${CMAKE_BINARY_DIR}/native)
set(QUENK_GLYPHS_SOURCE ${QUENK_NATIVE_DIR}/generated/glyphs.cpp)
ExternalProject_Add(native_glyphs
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${QUENK_NATIVE_DIR}
  CMAKE_ARGS -DQUENK_GLYPHS_ONLY=ON -DQUENK_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release
             -DQUENK_FONT_FILE=${QUENK_FONT_FILE}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${QUENK_GLYPHS_SOURCE} ${QUENK_NATIVE_DIR}/make_icon)

# No exceptions: catching them would add a fifth to the download, and make
# Asyncify treat every call that may throw as one that may sleep. A watched
# playback that stops ends the program where it stands instead
# (programs/web/page_program.cpp); the malloc is the small one.
add_compile_options(-fno-exceptions)
add_link_options(-fno-exceptions -sMALLOC=emmalloc)

add_library(quenk_platform STATIC ${QUENK_PLATFORM_SOURCES} ${QUENK_GLYPHS_SOURCE})
target_include_directories(quenk_platform PUBLIC ${CMAKE_SOURCE_DIR})
add_dependencies(quenk_platform native_glyphs)

add_library(quenk_saves STATIC ${QUENK_SAVES_SOURCES})
target_link_libraries(quenk_saves PUBLIC quenk_platform)

add_library(quenk_game STATIC ${QUENK_GAME_SOURCES})
target_link_libraries(quenk_game PUBLIC quenk_platform quenk_saves)
target_compile_definitions(quenk_game PRIVATE QUENK_VERSION="${PROJECT_VERSION}")

file(GLOB QUENK_WEB_SOURCES CONFIGURE_DEPENDS platform/web/*.cpp programs/web/*.cpp)
add_executable(quenk ${QUENK_WEB_SOURCES})
target_link_libraries(quenk PRIVATE quenk_game)
set(QUENK_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set_target_properties(quenk PROPERTIES
  OUTPUT_NAME index
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${QUENK_SITE_DIR})
# Asyncify lets PauseMs, and a save waiting for the page's store, yield to
# the page; the page keeps the files in IndexedDB itself (index.html). The
# page reads the kept recording and puts one to watch through FS, before the
# program starts (a run dependency).
# Asyncify instruments every function that may reach a sleep, and counts
# every indirect call as one that may. These make only indirect calls that
# never sleep (the allocator's new-handler, stdio's stream functions, RTTI,
# destructors at exit); left out, they save a seventh of the download.
set(QUENK_NEVER_SLEEP "operator.new*" "__dynamic_cast" "__cxxabiv1::*" "__cxx_global_array_dtor*"
    fflush fread fwrite __fwritex __overflow __toread __shgetc)
string(JOIN "\",\"" QUENK_NEVER_SLEEP_LIST ${QUENK_NEVER_SLEEP})
target_link_options(quenk PRIVATE
  "-sASYNCIFY_REMOVE=[\"${QUENK_NEVER_SLEEP_LIST}\"]"
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384
  -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=stringToUTF8,UTF8ToString,FS,addRunDependency,removeRunDependency)

# The page is written by hand (it loads index.js), not generated: Debian's
# emcc fails to minify a generated one. Its own scripts, styles and other
# files sit beside it, each with one job, and are copied as they are.
file(GLOB QUENK_PAGE_FILES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/platform/web/*.html ${CMAKE_SOURCE_DIR}/platform/web/*.js
     ${CMAKE_SOURCE_DIR}/platform/web/*.css ${CMAKE_SOURCE_DIR}/platform/web/*.webmanifest
     ${CMAKE_SOURCE_DIR}/platform/web/*.png ${CMAKE_SOURCE_DIR}/platform/web/*.svg)
set(QUENK_SITE_PAGE_FILES)
foreach(file ${QUENK_PAGE_FILES})
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${QUENK_SITE_DIR}/${name}
                     COMMAND ${CMAKE_COMMAND} -E copy ${file} ${QUENK_SITE_DIR}/
                     DEPENDS ${file})
  list(APPEND QUENK_SITE_PAGE_FILES ${QUENK_SITE_DIR}/${name})
endforeach()
# The manifest's PNG icons, drawn by the desktop's icon drawer (native).
set(QUENK_WEB_ICONS ${QUENK_SITE_DIR}/icon-192.png ${QUENK_SITE_DIR}/icon-512.png
    ${QUENK_SITE_DIR}/icon-maskable-512.png)
add_custom_command(OUTPUT ${QUENK_WEB_ICONS}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${QUENK_SITE_DIR}
                   COMMAND ${QUENK_NATIVE_DIR}/make_icon --web ${QUENK_SITE_DIR}
                   DEPENDS ${QUENK_NATIVE_DIR}/make_icon native_glyphs
                   COMMENT "Drawing the web app's icons")
add_custom_target(web_page ALL DEPENDS ${QUENK_SITE_PAGE_FILES} ${QUENK_WEB_ICONS})

# The service worker that keeps the site offline, written after everything
# else in the site (configure_file leaves it alone when nothing changed).
add_custom_target(web_offline ALL
  COMMAND ${CMAKE_COMMAND} -DSITE_DIR=${QUENK_SITE_DIR}
          -DTEMPLATE=${CMAKE_SOURCE_DIR}/platform/web/sw.js.in
          -P ${CMAKE_SOURCE_DIR}/cmake/service_worker.cmake
  COMMENT "Writing the service worker")
add_dependencies(web_offline quenk web_page)
