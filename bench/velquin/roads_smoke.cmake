# Smoke run of stitch_roads.py on the synthetic ring: the roads of one program keep their pixel
# promises (exit 0, a summary line per road), and a build whose strip-wise road blends otherwise
# is caught (exit 1). Run as:
#   cmake -DPYTHON=... -DSCRIPT=... -DSCENE=... -DSTITCH=... -DDIR=... -P roads_smoke.cmake
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}/photos")
execute_process(COMMAND "${SCENE}" make "${DIR}/photos" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "making the synthetic photos failed (${rc})")
endif()

execute_process(COMMAND "${PYTHON}" "${SCRIPT}" --width 1094 --threads 2 "${STITCH}"
                        "${DIR}/photos"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message(NOTICE "${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the roads of one program: exit ${rc}")
endif()
foreach(text "program: ${STITCH} (--threads N)" "  threads   2: default "
             "    mode1: " " x the default's time (goal 1.3 x: " "    layers: "
             "(goal at most 1024 MB: " "pixels: default sha256 " "pixels: layers sha256 ")
  string(FIND "${out}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the script did not print \"${text}\"")
  endif()
endforeach()

# A program whose strip-wise road feathers instead of blending in bands.
file(WRITE "${DIR}/variant.sh"
     "#!/bin/sh\n"
     "case \" $* \" in *\" --mode 1 \"*) exec \"${STITCH}\" --blend feather \"$@\";; esac\n"
     "exec \"${STITCH}\" \"$@\"\n")
file(CHMOD "${DIR}/variant.sh" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND "${PYTHON}" "${SCRIPT}" --width 1094 --threads 2 --roads mode1
                        "${DIR}/variant.sh" "${DIR}/photos"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message(NOTICE "${out}${err}")
string(FIND "${out}" "FAILED: the mode1 road's pixels are not the default's" at)
if(NOT rc EQUAL 1 OR at EQUAL -1)
  message(FATAL_ERROR "a strip-wise road with other pixels went unnoticed: exit ${rc}")
endif()

execute_process(COMMAND "${PYTHON}" "${SCRIPT}" --roads mode2 "${STITCH}" "${DIR}/photos"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "an unknown road was taken: exit ${rc}")
endif()
file(REMOVE_RECURSE "${DIR}")
