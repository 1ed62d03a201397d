# Executors, the render-mode loop, the render entries and the pano-creation interface.
list(APPEND VQ_RENDER_SOURCES
  cpu_nb_executor_rgb8.cpp
  cpu_nb_executor_rgb16.cpp
  pano_creation.cpp
  pano_executor.cpp
  pano_render.cpp
  render_mode_loop.cpp
)
