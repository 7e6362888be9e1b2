# Writes the site's service worker (sw.js) from its template: the site's
# files with their SHA-256, and a version made of them all. Run as
#   cmake -DSITE_DIR=... -DTEMPLATE=... -P service_worker.cmake
# after the site's other files are built; sw.js is rewritten only when it changes.
file(GLOB names RELATIVE ${SITE_DIR} ${SITE_DIR}/*)
list(REMOVE_ITEM names sw.js)
list(SORT names)
set(entries)
set(all_hashes)
foreach(name ${names})
  if(IS_DIRECTORY ${SITE_DIR}/${name})
    continue()
  endif()
  file(SHA256 ${SITE_DIR}/${name} hash)
  list(APPEND entries "[\"${name}\", \"${hash}\"]")
  string(APPEND all_hashes "${name}:${hash}\n")
  if(name STREQUAL "index.html")
    list(APPEND entries "[\"./\", \"${hash}\"]")  # the address the page is opened at
  endif()
endforeach()
list(JOIN entries ",\n  " joined)
set(QUENK_SITE_FILES "[\n  ${joined},\n]")
string(SHA256 version "${all_hashes}")
string(SUBSTRING ${version} 0 16 QUENK_SITE_VERSION)
configure_file(${TEMPLATE} ${SITE_DIR}/sw.js @ONLY)
