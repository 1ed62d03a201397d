# Tests of the CPU renderer primitives.
list(APPEND VQ_RENDER_TEST_SOURCES
  projection_test.cpp
  strip_projection_test.cpp
  pyramid_test.cpp
  region_copy_test.cpp
  zenith_nadir_test.cpp
)
