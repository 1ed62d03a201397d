#pragma once
// The source images tests' ground: a project of patterned photos written by the test (one
// disabled in the middle as the cases need), match points stored between photo pairs, and a
// stand-in for what the stitch view does after the panel's changes (it calls the matching
// refresh operation).
#include <string>
#include <vector>

#include "support/photo_project.h"

class SourceImagesPanel;

namespace SourceImagesTest {

inline constexpr int kPhotoWidth = 160;
inline constexpr int kPhotoHeight = 120;

class ProjectTest : public VQ::Test::PhotoProjectTest {
 protected:
  // Photos "p0.png", "p1.png", ... of kPhotoWidth x kPhotoHeight appended to the project; the
  // listed ones disabled. Their paths.
  std::vector<std::string> AddPhotos(int count, const std::vector<int>& disabled = {});
  // `count` match points between the photos at project indices i and j (left ends on i), each
  // with that distance: point k at (20 + 10 k, 30 + 5 k) on i and 15 pixels to the left on j.
  void Link(int i, int j, int count, float distance = 1.0f);
  // The stitch view's part after a change of the panel: the photo-list changes call the
  // matching refresh operation (DeleteImages, RotateImages, EnableImages, SetShiftImages,
  // SortImages).
  void ActAsStitchView(SourceImagesPanel* panel);
  std::string PathOf(int index) const { return paths_.at(static_cast<std::size_t>(index)); }

 private:
  std::vector<std::string> paths_;
};

}  // namespace SourceImagesTest
