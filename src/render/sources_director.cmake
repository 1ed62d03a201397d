# Render records, the panorama director, its geometry stages and the memory planner.
list(APPEND VQ_RENDER_SOURCES
  memory_planner.cpp
  pano_director_8.cpp
  pano_director_16.cpp
  pano_director_base.cpp
  pano_type.cpp
  render_records.cpp
)
