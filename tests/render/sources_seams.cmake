# Seams, colour correction and the mask helpers of the feather stages.
list(APPEND VQ_RENDER_TEST_SOURCES
  box_blur_test.cpp
  chamfer_test.cpp
  color_samples_test.cpp
  exposure_optimizer_test.cpp
  gain_solver_test.cpp
  grid_maxflow_test.cpp
  seam_graph_cut_test.cpp
  seam_path_test.cpp
)
