# Smoke run of stitch_side_by_side.py on the synthetic ring: one program against itself gives
# the same pixels at every thread count (exit 0), and against a variant that blends otherwise
# the difference is found (exit 1). Run as:
#   cmake -DPYTHON=... -DSCRIPT=... -DSCENE=... -DSTITCH=... -DDIR=... -P side_by_side_smoke.cmake
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}/photos")
execute_process(COMMAND "${SCENE}" make "${DIR}/photos" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "making the synthetic photos failed (${rc})")
endif()

execute_process(COMMAND "${PYTHON}" "${SCRIPT}" --width 1094 --threads 1,3 "${STITCH}"
                        "${STITCH}" "${DIR}/photos"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message(NOTICE "${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the same program against itself: exit ${rc}")
endif()
foreach(text "after: ${STITCH} (--threads N)" "pixels: the same in every run, sha256 "
             "threads   3:  before ")
  string(FIND "${out}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the script did not print \"${text}\"")
  endif()
endforeach()

# The variant: the same program, feathering instead of multi-band blending.
file(WRITE "${DIR}/feather.sh" "#!/bin/sh\nexec \"${STITCH}\" --blend feather \"$@\"\n")
file(CHMOD "${DIR}/feather.sh" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND "${PYTHON}" "${SCRIPT}" --width 1094 --threads 2 "${STITCH}"
                        "${DIR}/feather.sh" "${DIR}/photos"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message(NOTICE "${out}${err}")
string(FIND "${out}" "FAILED: the panoramas differ" at)
if(NOT rc EQUAL 1 OR at EQUAL -1)
  message(FATAL_ERROR "differing pixels went unnoticed: exit ${rc}")
endif()
file(REMOVE_RECURSE "${DIR}")
