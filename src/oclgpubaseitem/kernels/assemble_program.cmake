# cmake -DOUT=<program.cl> -DPARTS=<a.cl|b.cl|...> -P assemble_program.cmake
# One kernel program: its parts one after the other. The file is rewritten only when its
# text changes, so what depends on it rebuilds only then.
string(REPLACE "|" ";" parts "${PARTS}")
set(text "")
foreach(p IN LISTS parts)
  file(READ "${p}" part)
  string(APPEND text "${part}")
endforeach()
file(WRITE "${OUT}.tmp" "${text}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
