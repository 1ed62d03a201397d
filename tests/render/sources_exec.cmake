# Executors, the render-mode loop, the render entries and the pano-creation interface.
list(APPEND VQ_RENDER_TEST_SOURCES
  cpu_nb_executor_test.cpp
  pano_creation_test.cpp
  pano_render_test.cpp
  render_mode_loop_test.cpp
)
