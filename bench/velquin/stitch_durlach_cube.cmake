# stitch_photos --faces --tiles on three of the durlach photos: six cube faces of W/4 beside
# --out (no sphere) and the sphere's tile folder, every file read back by ImageMagick's
# identify. Run as:
#   cmake -DSTITCH=... -DIDENTIFY=... -DPHOTOS="a;b;c" -DDIR=... -P stitch_durlach_cube.cmake
# Says "sample data absent" (the test's skip text) when the photos are not there.
include("${CMAKE_CURRENT_LIST_DIR}/sample_photos.cmake")
if(VQ_PHOTOS_ABSENT)
  return()
endif()
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
execute_process(COMMAND "${STITCH}" --width 1600 --faces --tiles "${DIR}/tiles"
                        --out "${DIR}/pano.tif" ${PHOTOS}
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
message(NOTICE "${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "stitch_photos failed (${rc})")
endif()
if(EXISTS "${DIR}/pano.tif")
  message(FATAL_ERROR "--faces wrote the sphere as well")
endif()
string(FIND "${out}" "pano=2400x400" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the last line does not give the 2400 x 400 strip")
endif()

function(expect_identify file format expected)
  execute_process(COMMAND "${IDENTIFY}" -format "${format}" "${file}"
                  OUTPUT_VARIABLE got RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT got STREQUAL "${expected}")
    message(FATAL_ERROR "identify ${file}: \"${got}\" (wanted \"${expected}\") ${err}")
  endif()
endfunction()

foreach(face front right back left top bottom)
  expect_identify("${DIR}/pano_${face}.tif" "%m %w %h %z" "TIFF 400 400 8")
endforeach()
# A 1600-wide sphere gives faces of about 509 px: one level, one tile per face.
file(GLOB tiles RELATIVE "${DIR}/tiles" "${DIR}/tiles/*")
list(SORT tiles)
set(expected 0_0_0_0.jpg 0_1_0_0.jpg 0_2_0_0.jpg 0_3_0_0.jpg 0_4_0_0.jpg 0_5_0_0.jpg preview.jpg)
if(NOT tiles STREQUAL "${expected}")
  message(FATAL_ERROR "tile folder holds: ${tiles}")
endif()
foreach(k 0 1 2 3 4 5)
  expect_identify("${DIR}/tiles/0_${k}_0_0.jpg" "%m %w %h" "JPEG 512 512")
endforeach()
expect_identify("${DIR}/tiles/preview.jpg" "%m %w %h" "JPEG 1536 256")
file(REMOVE_RECURSE "${DIR}")
