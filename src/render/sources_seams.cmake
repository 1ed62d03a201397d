# Seams, colour correction and the mask helpers of the feather stages.
list(APPEND VQ_RENDER_SOURCES
  box_blur.cpp
  chamfer.cpp
  color_samples.cpp
  console_text.cpp
  exposure_optimizer.cpp
  gain_solver.cpp
  grid_maxflow.cpp
  seam_graph_cut.cpp
  seam_path.cpp
)
list(APPEND VQ_RENDER_EXTRA_DEPS vq::cminpack)
