# Smoke run of stitch_photos on the synthetic ring: make the photos, stitch them, check the
# panorama. Run as: cmake -DSCENE=... -DSTITCH=... -DDIR=... -DWIDTH=... [-DEXTRA="options"]
# [-DEXPECT="text;text"] -P stitch_smoke.cmake; EXTRA holds further stitch_photos options,
# EXPECT texts the run must print. The run's output is passed on, for the test's own output
# checks.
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
message(NOTICE "${out}")
string(REGEX MATCH "photos=[^\n]*" last "${out}")
message(STATUS "${last}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "stitch_photos failed (${rc})")
endif()
foreach(text IN LISTS EXPECT)
  string(FIND "${out}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "stitch_photos did not print \"${text}\"")
  endif()
endforeach()
execute_process(COMMAND "${SCENE}" check "${DIR}/pano.tif" ${WIDTH} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the panorama check failed (${rc})")
endif()
file(REMOVE_RECURSE "${DIR}")
