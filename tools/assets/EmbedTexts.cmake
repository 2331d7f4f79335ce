# Writes TextTables.cpp: the pack's text tables (texts/*.tsv) as byte arrays, so that the
# generator carries them wherever it is installed. Run by the build with
#   cmake -DOUT=<file> -DDIR=<the texts folder> -P EmbedTexts.cmake
set(body "// Written by the build from tools/assets/texts/*.tsv (EmbedTexts.cmake); edit the tables.\n")
string(APPEND body "#include <string_view>\n#include <utility>\n#include <vector>\n\nnamespace gen {\nnamespace {\n")
set(list "")
file(GLOB TABLES ${DIR}/*.tsv)
list(SORT TABLES)
foreach(table ${TABLES})
  get_filename_component(code ${table} NAME_WE)
  string(MAKE_C_IDENTIFIER ${code} id)
  file(READ ${table} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR bytes "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  # A line break after every 32 bytes keeps the file readable for tools.
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" hex "${hex}")
  string(APPEND body "const unsigned char k_${id}[] = {\n${hex}0};\n")
  string(APPEND list "        {\"${code}\", std::string_view(reinterpret_cast<const char*>(k_${id}), ${bytes})},\n")
endforeach()
string(APPEND body "}  // namespace\n\nstd::vector<std::pair<std::string_view, std::string_view>> embeddedTables() {\n")
string(APPEND body "    return {\n${list}    };\n}\n\n}  // namespace gen\n")
file(WRITE ${OUT} "${body}")
