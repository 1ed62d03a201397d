# Render records, the panorama director, its geometry stages and the memory planner.
list(APPEND VQ_RENDER_TEST_SOURCES
  live_allocations.cpp
  memory_planner_test.cpp
  pano_director_test.cpp
  pano_type_test.cpp
  render_records_test.cpp
)
