# What align_photos and stitch_photos refuse before any work, and what a refused or failed run
# leaves behind. Run as:
#   cmake -DSCENE=... -DALIGN=... -DSTITCH=... -DDIR=... -P program_checks.cmake
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}/photos" "${DIR}/out")
execute_process(COMMAND "${SCENE}" make "${DIR}/photos" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "making the synthetic photos failed (${rc})")
endif()
file(GLOB good "${DIR}/photos/photo*.jpg")
list(SORT good)
list(GET good 0 photo)
list(GET good 4 opposite)  # the far side of the ring: nothing in common with `photo`
set(out "${DIR}/out")

# Runs one program; checks the exit status and that the error stream holds `expect`.
function(check name program status expect)
  execute_process(COMMAND ${program} ${ARGN} OUTPUT_VARIABLE o ERROR_VARIABLE e
                  RESULT_VARIABLE rc)
  string(FIND "${e}" "${expect}" at)
  if(NOT rc EQUAL status OR at EQUAL -1)
    message(FATAL_ERROR "${name}: exit ${rc} (wanted ${status}), error stream:\n${e}\n"
                        "wanted to find: ${expect}")
  endif()
  # Refused before any work: no photo was described.
  if(status EQUAL 2 AND o MATCHES "photo .*: [0-9]+x[0-9]+")
    message(FATAL_ERROR "${name}: work was done before the refusal:\n${o}")
  endif()
  message(STATUS "${name}: ok")
endfunction()

# Arguments, each named with its reason.
check(WidthZero "${STITCH}" 2 "error: --width 0: not an even number from 40 to 200000"
      --width 0 --out ${out}/p.tif ${photo})
# The smallest width the render takes: a sphere 40 x 20, cube faces of 20.
foreach(w 16 38)
  check(Width${w} "${STITCH}" 2 "error: --width ${w}: not an even number from 40 to 200000"
        --width ${w} --out ${out}/p.tif ${photo})
endforeach()
check(WidthFacesBelow80 "${STITCH}" 2
      "error: --width 78: below 80, the smallest width whose cube faces (W/4) the render takes"
      --faces --width 78 --out ${out}/p.tif ${photo})
check(WidthNegative "${STITCH}" 2 "error: --width -5: not an even number" --width -5
      --out ${out}/p.tif ${photo})
check(WidthOdd "${STITCH}" 2 "error: --width 1001: not an even number" --width 1001
      --out ${out}/p.tif ${photo})
check(WidthText "${STITCH}" 2 "error: --width wide: not an even number" --width wide
      --out ${out}/p.tif ${photo})
check(BitsSeven "${STITCH}" 2 "error: --bits 7: not 8 or 16" --bits 7 --out ${out}/p.tif
      ${photo})
check(BlendUnknown "${STITCH}" 2 "error: --blend soft: not multiband or feather" --blend soft
      --out ${out}/p.tif ${photo})
check(MemLimitZero "${STITCH}" 2 "error: --mem-limit-mb 0: not a number of MiB" --mem-limit-mb 0
      --out ${out}/p.tif ${photo})
check(CacheNotBelowMemLimit "${STITCH}" 2 "error: --cache-mb 512: not below --mem-limit-mb 512"
      --cache-mb 512 --mem-limit-mb 512 --out ${out}/p.tif ${photo})
check(BlendOnlyForStitching "${ALIGN}" 2 "error: unknown option --blend" --blend feather
      ${photo})
check(CompressionUnknown "${STITCH}" 2
      "error: --compression JPEG: not NONE, LZW, DEFLATE or PACKBITS" --compression JPEG
      --out ${out}/p.tif ${photo})
check(CompressionOnlyForStitching "${ALIGN}" 2 "error: unknown option --compression"
      --compression LZW ${photo})
check(OutNotTiff "${STITCH}" 2 "error: --out ${out}/p.png: not a .tif or .tiff file"
      --out ${out}/p.png ${photo})
check(LensUnknown "${ALIGN}" 2 "error: --lens fish: not one of normal, wide, circular" --lens
      fish ${photo})
check(ValueMissing "${STITCH}" 2 "error: --bits needs a value" --out ${out}/p.tif ${photo}
      --bits)
check(OptionUnknown "${ALIGN}" 2 "error: unknown option --width" --width 100 ${photo})
check(LayersOnlyForStitch "${ALIGN}" 2 "error: unknown option --layers" --layers ${photo})
check(OutMissing "${STITCH}" 2 "error: --out PANO.tif is missing" ${photo})
# Options the run would ignore.
check(LayersTakeNoBlend "${STITCH}" 2
      "error: --layers takes no --blend: the layered blend is multi-band over its mosaic masks"
      --layers --blend feather --out ${out}/p.tif ${photo})
check(LayersTakeNoBlendEvenMultiband "${STITCH}" 2 "error: --layers takes no --blend:"
      --blend multiband --layers --out ${out}/p.tif ${photo})
check(LayersTakeNoSeamMode "${STITCH}" 2 "error: --layers takes no --seam-mode: the layered blend"
      --layers --seam-mode 1 --out ${out}/p.tif ${photo})
foreach(m 2 3)
  check(Mode${m}WithoutGpu "${STITCH}" 2
        "error: --mode 2 and 3 render on an OpenCL device: add --gpu" --mode ${m}
        --out ${out}/p.tif ${photo})
endforeach()
check(LayersMode2WithoutGpu "${STITCH}" 2 "add --gpu" --layers --mode 2 --out ${out}/p.tif
      ${photo})
check(LayersTakeNoFaces "${STITCH}" 2
      "error: --layers takes no --faces: the layered render writes the sphere only"
      --layers --faces --out ${out}/p.tif ${photo})
check(LayersTakeNoTiles "${STITCH}" 2 "error: --layers takes no --tiles:"
      --tiles ${out}/t --layers --out ${out}/p.tif ${photo})
check(FacesOnlyForStitch "${ALIGN}" 2 "error: unknown option --faces" --faces ${photo})
check(TilesIsFile "${STITCH}" 2 "error: --tiles ${photo}: not a folder"
      --tiles ${photo} --out ${out}/q.tif ${good})
check(TilesInMissingFolder "${STITCH}" 2 "error: --tiles ${out}/none/t: its parent folder does not exist"
      --tiles ${out}/none/t --out ${out}/q.tif ${good})
check(NoPhoto "${ALIGN}" 2 "error: no photo given" --lens normal)
# The output path, before the alignment.
check(OutInMissingFolder "${STITCH}" 2 "error: --out ${out}/none/p.tif: the folder ${out}/none does not exist"
      --out ${out}/none/p.tif ${good})
check(OutIsFolder "${STITCH}" 2 "error: --out ${out}: is a folder" --out ${out} ${good})
check(TableInMissingFolder "${ALIGN}" 2 "the folder ${out}/none does not exist" --out
      ${out}/none/r.tsv ${good})
check(PanoramaLargerThanTheDisk "${STITCH}" 2 "GiB free" --width 200000 --bits 16 --out
      ${out}/p.tif ${good})
# Photos: a bad one at the end of the list is found before the first is read.
file(WRITE "${DIR}/photos/bad.jpg" "P6#                ")
check(BadPhotoLast "${STITCH}" 2 "error: ${DIR}/photos/bad.jpg: the content is not JPEG"
      --out ${out}/p.tif ${good} ${DIR}/photos/bad.jpg)
# A greyscale photo is named with the reason, before the first photo is read.
execute_process(COMMAND "${SCENE}" grey "${DIR}/photos" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "making the greyscale photo failed (${rc})")
endif()
set(grey_photo "${DIR}/photos/grey.jpg")
check(GreyPhotoAlign "${ALIGN}" 2 "error: ${grey_photo}: greyscale photos are not supported"
      ${good} ${grey_photo})
check(GreyPhotoStitch "${STITCH}" 2 "error: ${grey_photo}: greyscale photos are not supported"
      --out ${out}/p.tif ${good} ${grey_photo})

# A run that fails leaves the earlier output as it was.
file(WRITE "${out}/keep.tif" "earlier panorama")
file(WRITE "${out}/keep.tsv" "earlier table")
check(FailedStitchKeepsTheOldFile "${STITCH}" 2 "the content is not JPEG" --out ${out}/keep.tif
      ${DIR}/photos/bad.jpg ${good})
check(FailedAlignmentKeepsTheOldTable "${ALIGN}" 1 "alignment failed" --out ${out}/keep.tsv
      ${photo} ${opposite})
file(READ "${out}/keep.tif" kept_tif)
file(READ "${out}/keep.tsv" kept_tsv)
if(NOT kept_tif STREQUAL "earlier panorama" OR NOT kept_tsv STREQUAL "earlier table")
  message(FATAL_ERROR "a failed run changed its output file")
endif()
file(GLOB leftovers "${out}/.*part*")
if(leftovers)
  message(FATAL_ERROR "temporary output files left behind: ${leftovers}")
endif()

# Photos too small for features beside the good ones: left unlinked, the others stitched.
execute_process(COMMAND "${SCENE}" tiny "${DIR}/photos" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "making the tiny photos failed (${rc})")
endif()
set(mixed ${good})
list(INSERT mixed 3 "${DIR}/photos/dot.png")
list(APPEND mixed "${DIR}/photos/strip.png")
check(TinyPhotosLeftUnlinked "${STITCH}" 1 "unlinked: ${DIR}/photos/dot.png (too small for features)"
      --width ${WIDTH} --out ${out}/mixed.tif ${mixed})
execute_process(COMMAND "${SCENE}" check "${out}/mixed.tif" ${WIDTH} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the panorama of the good photos is wrong (${rc})")
endif()
file(REMOVE_RECURSE "${DIR}")
