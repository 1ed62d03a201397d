# Smoke run of stitch_photos on the synthetic ring: make the photos, stitch them, check the
# panorama. Run as: cmake -DSCENE=... -DSTITCH=... -DDIR=... -DWIDTH=... [-DEXTRA="options"]
# -P stitch_smoke.cmake; EXTRA holds further stitch_photos options.
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
execute_process(COMMAND "${SCENE}" make "${DIR}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "making the synthetic photos failed (${rc})")
endif()
file(GLOB photos "${DIR}/photo*.jpg")
list(SORT photos)
separate_arguments(extra UNIX_COMMAND "${EXTRA}")
execute_process(COMMAND "${STITCH}" --width ${WIDTH} ${extra} --out "${DIR}/pano.tif" ${photos}
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
string(REGEX MATCH "photos=[^\n]*" last "${out}")
message(STATUS "${last}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "stitch_photos failed (${rc})")
endif()
execute_process(COMMAND "${SCENE}" check "${DIR}/pano.tif" ${WIDTH} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the panorama check failed (${rc})")
endif()
file(REMOVE_RECURSE "${DIR}")
