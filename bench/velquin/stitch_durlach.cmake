# stitch_photos on three of the durlach photos with a chosen TIFF compression, the panorama read
# back by Debian's tiffinfo. Run as:
#   cmake -DSTITCH=... -DTIFFINFO=... -DPHOTOS="a;b;c" -DDIR=... -DCOMPRESSION=... -P stitch_durlach.cmake
# Says "sample data absent" (the test's skip text) when the photos are not there.
foreach(p IN LISTS PHOTOS)
  if(NOT EXISTS "${p}")
    message(NOTICE "sample data absent: ${p} (set VQ_ANCHOR_DATA to the folder of the shared sample photos)")
    return()
  endif()
endforeach()
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
execute_process(COMMAND "${STITCH}" --width 1600 --compression ${COMPRESSION} --out "${DIR}/pano.tif"
                        ${PHOTOS}
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
message(NOTICE "${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "stitch_photos failed (${rc})")
endif()
execute_process(COMMAND "${TIFFINFO}" "${DIR}/pano.tif" OUTPUT_VARIABLE info RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tiffinfo failed (${rc})")
endif()
foreach(text "Image Width: 1600 Image Length: 800" "Compression Scheme: ${EXPECT_SCHEME}"
             "Samples/Pixel: 4" "Extra Samples: 1<unassoc-alpha>" "Bits/Sample: 8")
  string(FIND "${info}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "tiffinfo does not show \"${text}\":\n${info}")
  endif()
endforeach()
file(REMOVE_RECURSE "${DIR}")
