# cmake -DOUTPUT=<file.cpp> -DFILES=<a.json|b.json|...> -P EmbedLevels.cmake
# Writes a C++ source holding each file's bytes, in the order given, as kEmbeddedLevels (see
# game/src/levels/BuiltInLevels.hpp). Bytes rather than string literals, so no text in a level
# file can end a literal early.
string(REPLACE "|" ";" files "${FILES}")
set(body "// Generated from game/levels/ by cmake/EmbedLevels.cmake at build time.\n#include \"BuiltInLevels.hpp\"\n\nnamespace {\n")
set(table "")
set(index 0)
foreach(f ${files})
  file(READ "${f}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){24})" "\\1\n  " bytes "${bytes}")
  get_filename_component(name "${f}" NAME)
  string(APPEND body "const unsigned char kLevel${index}[] = {\n  ${bytes}0x00};\n")
  # The size leaves out the terminating byte added above (a file may be empty).
  string(APPEND table "    {\"${name}\", kLevel${index}, sizeof kLevel${index} - 1},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND body "}  // namespace\n\nconst EmbeddedLevel kEmbeddedLevels[] = {\n${table}};\n")
string(APPEND body "const std::size_t kEmbeddedLevelCount = ${index};\n")
file(WRITE "${OUTPUT}" "${body}")
