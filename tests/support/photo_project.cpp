/*
 * Gives panel tests real photos on disk and an image pool of their own to load them into.
 * WritePattern writes a file whose pixels PatternColour can predict, and AddPhoto puts such a file
 * into the document's model.
 */
#include "support/photo_project.h"

#include <vigra/basicimage.hxx>
#include <vigra/impex.hxx>
#include <vigra/rgbvalue.hxx>

#include <wx/image.h>

#include "datamodel/image_pool.h"

namespace VQ::Test {

// The casts wrap modulo 256: at 60,10 red is 310 - 256 = 54.
wxColour PatternColour(int x, int y) {
  return wxColour(static_cast<unsigned char>(x * 5 + y), static_cast<unsigned char>(y * 7),
                  static_cast<unsigned char>(x * 3 + y * 11));
}

void WritePattern(const std::string& path, int width, int height) {
  vigra::BasicImage<vigra::RGBValue<vigra::UInt8>> image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const wxColour c = PatternColour(x, y);
      image(x, y) = vigra::RGBValue<vigra::UInt8>(c.Red(), c.Green(), c.Blue());
    }
  }
  vigra::exportImage(vigra::srcImageRange(image), vigra::ImageExportInfo(path.c_str()));
}

void PhotoProjectTest::SetUp() {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  // Kept so that TearDown can put it back, since the pool is shared by the whole process.
  previous_swap_ = ImagePool::Instance()->SetSwapFolder(swap_.path());
  PanelTest::SetUp();
}

void PhotoProjectTest::TearDown() {
  // The panels go with the frame before their photos leave the pool.
  PanelTest::TearDown();
  ImagePool::Instance()->Clear();
  ImagePool::Instance()->SetSwapFolder(previous_swap_);
}

SourceImage PhotoProjectTest::AddPhoto(const std::string& path, int orientation, int lens_type,
                                       bool enabled) {
  SourceImage s(path);
  // This does not stop the test: a photo that failed to register is still appended.
  EXPECT_FALSE(s.FileName.empty()) << "the pool could not register " << path;
  s.Orientation = orientation;
  s.Info.Type = lens_type;
  s.Enable = enabled;
  doc().model.AppendImage(s);
  return s;
}

}  // namespace VQ::Test
