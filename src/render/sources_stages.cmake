# Working-scale stages of the director: projection and overlaps, colour correction, smart
# seams, and their mask helpers.
list(APPEND VQ_RENDER_SOURCES
  director_seam_rules.cpp
  director_stages_8.cpp
  director_stages_16.cpp
  seam_masks.cpp
  work_files.cpp
)
