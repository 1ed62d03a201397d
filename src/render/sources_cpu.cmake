# CPU renderer primitives: projection, strip projection, pyramids, region copies, pole views.
list(APPEND VQ_RENDER_SOURCES
  projection_rgb8.cpp
  projection_rgb16.cpp
  strip_projection_rgb8.cpp
  strip_projection_rgb16.cpp
  pyramid_levels.cpp
  pyramid_rgb8.cpp
  pyramid_rgb16.cpp
  region_copy_rgb8.cpp
  region_copy_rgb16.cpp
  region_copy_accum.cpp
  zenith_nadir_rgb8.cpp
  zenith_nadir_rgb16.cpp
)
