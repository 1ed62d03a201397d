/*
 * Resets, empties and exports the optimiser's problem records. The export reads the values the
 * solver left in the image records, so it belongs after solving and before Release, which drops
 * those images.
 */
#include "optimizer/opt_problem.h"

#include "velquin/optimize/optimizer_params.h"

// Assigning a fresh object applies the member initialisers, so non-zero defaults such as
// tilt_scale 1 and the radial limit 1000 come back too.
void InitOptImage(OptImage& image) { image = OptImage(); }

// clear() alone keeps the capacity, hence the shrink_to_fit calls. The panorama and fov state stay
// as they were.
void OptProblem::Release() {
  images.clear();
  images.shrink_to_fit();
  variables.clear();
  variables.shrink_to_fit();
  control_points.clear();
  control_points.shrink_to_fit();
  variable_count = 0;
}

// Lists are emptied first, so a repeated call doesn't append; entry i of each then belongs to
// image i.
void OptProblem::CopyToParams(OptimizerParams& params) const {
  for (auto* l : {&params.res_a, &params.res_b, &params.res_c, &params.res_d, &params.res_e,
                  &params.res_roll, &params.res_pitch, &params.res_yaw, &params.res_hfov,
                  &params.res_tilt_x, &params.res_tilt_y, &params.res_tilt_z,
                  &params.res_tilt_scale, &params.res_trans_x, &params.res_trans_y,
                  &params.res_trans_z})
    l->clear();
  params.image_widths.clear();
  params.image_heights.clear();
  params.image_count = image_count();
  params.tilt_enabled = 0;
  params.translation_enabled = 0;
  for (const OptImage& im : images) {
    params.image_widths.push_back(im.width);
    params.image_heights.push_back(im.height);
    params.res_a.push_back(static_cast<float>(im.a()));
    params.res_b.push_back(static_cast<float>(im.b()));
    params.res_c.push_back(static_cast<float>(im.c()));
    params.res_d.push_back(static_cast<float>(im.hshift[0]));
    params.res_e.push_back(static_cast<float>(im.vshift[0]));
    params.res_roll.push_back(static_cast<float>(im.roll));
    params.res_pitch.push_back(static_cast<float>(im.pitch));
    params.res_yaw.push_back(static_cast<float>(im.yaw));
    params.res_hfov.push_back(static_cast<float>(im.hfov));
    // The image's own tilt and translation values are not read; scale is neutral at 1, not 0.
    params.res_tilt_x.push_back(0.0f);
    params.res_tilt_y.push_back(0.0f);
    params.res_tilt_z.push_back(0.0f);
    params.res_tilt_scale.push_back(1.0f);
    params.res_trans_x.push_back(0.0f);
    params.res_trans_y.push_back(0.0f);
    params.res_trans_z.push_back(0.0f);
  }
}
