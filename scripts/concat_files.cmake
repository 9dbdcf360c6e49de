# Build-time: writes the files of CONCAT_INPUTS (a list), byte for byte and in
# order, to CONCAT_OUTPUT; rewrites the output only when its bytes change.
file(WRITE "${CONCAT_OUTPUT}.tmp" "")
foreach(input IN LISTS CONCAT_INPUTS)
  file(READ "${input}" content)
  file(APPEND "${CONCAT_OUTPUT}.tmp" "${content}")
endforeach()
file(COPY_FILE "${CONCAT_OUTPUT}.tmp" "${CONCAT_OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${CONCAT_OUTPUT}.tmp")
