#pragma once
// The single-photo editing tests' ground: photos the tests write (patterned pictures, circular
// and drum fisheye discs on black as 8-bit PNG and 16-bit TIFF, 32-bit TIFFs, mask PNGs), the
// panel fixture with the image pool on a private swap folder, and a stand-in for what the
// stitch view does between the crop circle panel, the crop view and the document.
#include <string>

#include <wx/image.h>

#include "datamodel/records.h"
#include "support/photo_project.h"

class CropCirclePanel;
class CropPanel;

namespace PhotoEditTest {

using VQ::Test::PatternColour;
using VQ::Test::WritePattern;
// A bright textured disc of radius r at (cx, cy) on black, cut where it leaves the picture:
// 8-bit PNG for `bits` 8, 16-bit TIFF for 16.
void WriteDisc(const std::string& path, int width, int height, int cx, int cy, int r, int bits);
// A w x h RGB TIFF of 32-bit samples.
void Write32BitTiff(const std::string& path, int width, int height);
// A w x h PNG of one colour, with that alpha when `alpha` >= 0, else without alpha.
void WriteMaskPng(const std::string& path, int width, int height, const wxColour& colour,
                  int alpha);

class PhotoPanelTest : public VQ::Test::PhotoProjectTest {
 protected:
  // What the stitch view does for these panels: hands the crop view's index and the apply box
  // to the queries, forwards page, brush and mask commands to the crop view, shows previews
  // on the other side, and refreshes both after a commit. Either panel may be null.
  void ActAsStitchView(CropCirclePanel* circle, CropPanel* crop);
};

}  // namespace PhotoEditTest
