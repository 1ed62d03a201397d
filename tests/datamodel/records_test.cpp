/*
 * Pins the values that freshly made records start with, and the fact that copying a CommParam
 * copies a pointer to its mask list, not the list. No pool or file is involved.
 */
#include <gtest/gtest.h>

#include <memory>

#include "datamodel/records.h"

namespace {

TEST(CommParam, CopiesShareTheBlendMasks) {
  CommParam a;
  a.BitDepth = 8;
  a.Masks8 = std::make_shared<BlendMask8List>();
  a.Masks8->emplace_back(4, 3);
  CommParam b = a;
  b.Masks8->emplace_back(2, 2);  // seen through both records
  EXPECT_EQ(a.Masks8->size(), 2u);
  b.Masks8 = std::make_shared<BlendMask8List>();  // a new list leaves the old holders alone
  EXPECT_EQ(a.Masks8->size(), 2u);
  EXPECT_TRUE(b.Masks8->empty());
}

// Declaring these const without an initialiser compiles only while each record has default member
// initialisers or a default constructor of its own.
TEST(Records, Defaults) {
  const CommParam c;
  EXPECT_EQ(c.BitDepth, 0);
  EXPECT_EQ(c.Masks8, nullptr);
  EXPECT_EQ(c.sph_pano_hfov_left, 0.0);
  EXPECT_EQ(c.sph_pano_hfov_right, 360.0);
  EXPECT_EQ(c.sph_pano_vfov_top, 0.0);
  EXPECT_EQ(c.sph_pano_vfov_bottom, 180.0);
  EXPECT_EQ(c.sph_roi_hfov, 360.0);
  EXPECT_TRUE(c.bOriginal_opt);
  EXPECT_EQ(c.OptimizerSetting, -1);

  const ImageParam p;
  EXPECT_FALSE(p.expos_correct);
  EXPECT_FALSE(p.expos_correct_valid);
  EXPECT_FALSE(p.expos_use_exif);
  EXPECT_FALSE(p.expos_correct_avg_ref);
  EXPECT_EQ(p.expos_correct_ref_idx, -1);
  EXPECT_EQ(p.gain_R, 1.0);
  EXPECT_EQ(p.gain_G, 1.0);
  EXPECT_EQ(p.gain_B, 1.0);

  const ShiftParam s;
  EXPECT_EQ(s.src_img_type, -1);
  EXPECT_EQ(s.fin_opt_r, 0.0f);

  // Orientation 0 lies outside the codes 1 to 8, which tells an empty record from one made from a
  // readable photo.
  const SourceImage e;  // the empty record
  EXPECT_TRUE(e.FileName.empty());
  EXPECT_FALSE(e.Enable);
  EXPECT_EQ(e.Orientation, 0);
  EXPECT_EQ(e.Info.Radius, 0);
}

}  // namespace
