# Writes OUTPUT, a C++ file holding the files of SITE_DIR (named in FILES,
# separated by ';') as byte arrays: the leaderboard page is part of the
# server's program, so no install path can go astray. Run with cmake -P.
set(body "// Generated from ${SITE_DIR} by cmake/embed_site.cmake.\n#include \"server/site_files.h\"\n\n")
set(table "")
set(index 0)
string(REPLACE "," ";" FILES "${FILES}")
foreach(name ${FILES})
  file(READ ${SITE_DIR}/${name} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND body "static const char kFile${index}[] = {${bytes} 0};\n")
  string(APPEND table "    {\"${name}\", std::string_view(kFile${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND body "\nconst std::vector<SiteFile>& SiteFiles() {\n  static const std::vector<SiteFile> files = {\n${table}  };\n  return files;\n}\n")
file(WRITE ${OUTPUT}.new "${body}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
