/*
 * Fills a test project with photos and matching points and plays the stitch view's part towards
 * the panel. AddPhotos writes the image files and registers them; Link then refers to them by
 * position, so it comes second. ActAsStitchView answers each handled change event with the panel's
 * matching refresh call.
 */
#include "tests/velquin/sourceimages/source_images_fixtures.h"

#include <algorithm>

#include "velquin/events/vq_events.h"
#include "velquin/sourceimages/source_images_panel.h"

namespace SourceImagesTest {

std::vector<std::string> ProjectTest::AddPhotos(int count, const std::vector<int>& disabled) {
  std::vector<std::string> added;
  for (int i = 0; i < count; ++i) {
    // Numbered by all photos so far, so a second call continues the names instead of overwriting
    // files.
    const std::string path = photos.file("p" + std::to_string(paths_.size()) + ".png");
    VQ::Test::WritePattern(path, kPhotoWidth, kPhotoHeight);
    // Positions count from the start of this call, not of the project.
    const bool enabled = std::find(disabled.begin(), disabled.end(), i) == disabled.end();
    AddPhoto(path, 1, 3, enabled);
    paths_.push_back(path);
    added.push_back(path);
  }
  return added;
}

void ProjectTest::Link(int i, int j, int count, float distance) {
  std::vector<MatchPoint> points;
  for (int k = 0; k < count; ++k) {
    MatchPoint p;
    p.Left_X = 20 + 10 * k;
    p.Left_Y = 30 + 5 * k;
    // Each point lies 15 pixels further left in the right image: (30, 35) matches (15, 35) for k =
    // 1.
    p.Right_X = p.Left_X - 15;
    p.Right_Y = p.Left_Y;
    p.Dist = distance;
    points.push_back(p);
  }
  ASSERT_TRUE(doc().model.SetMatchPoints(PathOf(i), PathOf(j), points));
}

void ProjectTest::ActAsStitchView(SourceImagesPanel* panel) {
  // Holds the bare pointer, so the panel must live as long as changes can arrive.
  view().after_change = [panel](wxEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == vqEVT_DEL_IMAGE) {
      panel->DeleteImages(static_cast<vqDelImageEvent&>(event).Indices);
    } else if (type == vqEVT_CW_IMAGE || type == vqEVT_CCW_IMAGE) {
      panel->RotateImages(static_cast<vqImageIndicesEvent&>(event).Indices);
    } else if (type == vqEVT_ENABLE_IMAGE) {
      panel->EnableImages(static_cast<vqEnableImageEvent&>(event).Indices);
    } else if (type == vqEVT_SET_SHIFT_IMAGE) {
      panel->SetShiftImages(static_cast<vqSetShiftImageEvent&>(event).Indices);
    } else if (type == vqEVT_SORT_IMAGE) {
      panel->SortImages();
    }
  };
}

}  // namespace SourceImagesTest
