# Writes OUT, a C++ source holding the files FILES (relative to ROOT) as byte arrays, so that a
# program carries them with it: the function FUNC, declared in HEADER, returns them as a span of
# TYPE, each {path, data}.
string(REPLACE "|" ";" files "${FILES}")
set(body "// Generated from the source tree's data files; do not edit.\n#include \"${HEADER}\"\n\nnamespace orv {\nnamespace {\n")
set(table "")
set(n 0)
foreach(f ${files})
  file(READ "${ROOT}/${f}" hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND body "const char f${n}[] = {${bytes} 0};\n")
  string(APPEND table "    {\"${f}\", std::string_view(f${n}, ${size})},\n")
  math(EXPR n "${n} + 1")
endforeach()
string(APPEND body "}  // namespace\n\nstd::span<const ${TYPE}> ${FUNC}() {\n  static const ${TYPE} files[] = {\n${table}  };\n  return files;\n}\n\n}  // namespace orv\n")
file(WRITE "${OUT}.tmp" "${body}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
