#pragma once
// Panels' tests over real photos: pictures the tests write (a pattern whose every pixel tells
// its place), registered in the image pool on a private swap folder and appended to the fake
// document's project. The pool is emptied after each test, once the panels are gone.
#include <string>

#include <wx/colour.h>

#include "datamodel/records.h"
#include "support/panel_fixture.h"
#include "support/temp_dir.h"

namespace VQ::Test {

// Pixel (x, y) of the pattern, distinct from its neighbours and from its turned places.
wxColour PatternColour(int x, int y);
// A w x h 8-bit RGB picture of the pattern, PNG or JPEG by the extension.
void WritePattern(const std::string& path, int width, int height);

class PhotoProjectTest : public PanelTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The photo registered in the image pool and appended to the fake document's project, with
  // the orientation code, lens type and enable flag given.
  SourceImage AddPhoto(const std::string& path, int orientation = 1, int lens_type = 3,
                       bool enabled = true);
  // The project's record of the photo now.
  SourceImage Stored(const std::string& path) const { return doc().model.GetImage(path); }

  TempDir photos;

 private:
  TempDir swap_;
  std::string previous_swap_;
};

}  // namespace VQ::Test
