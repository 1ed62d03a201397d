# Working-scale stages of the director: projection and overlaps, colour correction, smart
# seams, their mask helpers and the work-folder files.
list(APPEND VQ_RENDER_TEST_SOURCES
  director_color_test.cpp
  director_seams_test.cpp
  director_zoom_test.cpp
  seam_masks_test.cpp
  stages_render_test.cpp
  work_files_test.cpp
)
