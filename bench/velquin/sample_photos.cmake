# Included by the sample-photo smoke scripts: when a photo of PHOTOS is absent, says
# "sample data absent" (the tests' skip text) and ends the including script.
foreach(p IN LISTS PHOTOS)
  if(NOT EXISTS "${p}")
    message(NOTICE "sample data absent: ${p} (set VQ_ANCHOR_DATA to the folder of the shared sample photos)")
    set(VQ_PHOTOS_ABSENT TRUE)
    break()
  endif()
endforeach()
