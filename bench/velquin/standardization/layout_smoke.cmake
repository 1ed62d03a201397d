# Smoke run of convert_layout: a small strip to six faces and a small 2:1 sphere to 1:1, each
# ending with its result line and exit 0; then a refused input gives exit 1.
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}/out")
foreach(step "strip;1200;strip.jpg;1" "sphere;1000;sphere.tif;4")
  list(GET step 0 kind)
  list(GET step 1 width)
  list(GET step 2 name)
  list(GET step 3 type)
  execute_process(COMMAND "${SAMPLE}" --kind ${kind} --width ${width} --out "${DIR}/${name}"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "make_layout_sample ${kind} failed: ${rc}")
  endif()
  execute_process(COMMAND "${CONVERT}" --type ${type} --dest "${DIR}/out/${kind}" "${DIR}/${name}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${out}${err}")
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^tasks=1 ok=1 failed=0 folder=.*_stconv[0-9]+/ time_s=[0-9.]+ peak_rss_mb=[0-9.]+ target_mb=[0-9.]+\n$")
    message(FATAL_ERROR "convert_layout --type ${type} failed (${rc})")
  endif()
endforeach()
# The strip is not 1:1: the checks refuse it before any folder is made.
execute_process(COMMAND "${CONVERT}" --type 3 --dest "${DIR}/out/refused" "${DIR}/strip.jpg"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "is not a 1:1 type image!" OR EXISTS "${DIR}/out/refused")
  message(FATAL_ERROR "a refused input gave ${rc}: ${err}")
endif()
# An option the conversion would not read is refused.
execute_process(COMMAND "${CONVERT}" --type 1 --option 2 --dest "${DIR}/out" "${DIR}/strip.jpg"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "--option with --type 1 gave ${rc}")
endif()
