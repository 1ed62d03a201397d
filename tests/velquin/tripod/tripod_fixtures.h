#pragma once
// Helpers of the tripod-removal window tests: synthetic faces with a dark disc (the tripod's
// foot print), the user's outline drawn through the view's mouse handlers, a probe into the
// windows' static event tables, and the checks that no window is left disabled.
#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/image.h>

#include <memory>
#include <string>
#include <vector>

#include "cached_file_image/cachedfileimage.h"
#include "support/gui.h"
#include "support/panel_fixture.h"
#include "velquin/tripod/model/marking_zoom.h"

class PhotoOperCtrl;

namespace VQ::Test {

// The face's background: vertical stripes of 150 and 190 (period 8) in every channel; the
// disc, centred, is 10. `max` is the channel maximum (255, 65535, 4294967295).
double FaceValue(int x, int y, int size, int discRadius);
bool InDisc(int x, int y, int size, int discRadius);

template <class Pixel>
vigra::CachedFileImage<Pixel> DiscFace(int size, int discRadius, double max) {
  vigra::CachedFileImage<Pixel> face(size, size, Pixel(0, 0, 0));
  typedef typename Pixel::value_type C;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const C v = static_cast<C>(FaceValue(x, y, size, discRadius) / 255.0 * max + 0.5);
      face.PixelRef(x, y) = Pixel(v, v, v);
    }
  return face;
}

// Pixels of the disc whose red channel is still below a quarter of the range.
template <class Pixel>
long DarkDiscPixels(const vigra::CachedFileImage<Pixel>& face, int discRadius, double max) {
  long dark = 0;
  for (int y = 0; y < face.height(); ++y)
    for (int x = 0; x < face.width(); ++x)
      if (InDisc(x, y, face.width(), discRadius) && face.PixelRef(x, y).red() < max / 4) ++dark;
  return dark;
}

template <class Pixel>
bool SameCached(const vigra::CachedFileImage<Pixel>& a, const vigra::CachedFileImage<Pixel>& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const Pixel pa = a.PixelRef(x, y);
      if (!(pa == b.PixelRef(x, y))) return false;
    }
  return true;
}

// Client position over image pixel (x, y) at the view's present zoom.
wxPoint ClientOverImage(const PhotoOperCtrl* view, double x, double y);
// The octagon of radius `radius` around image point (cx, cy), as the user would trace it.
std::vector<velquin::MarkPoint> Octagon(double cx, double cy, double radius);
// Press at the first point, drag through the others, release at the last, as mouse events
// to the view (shown: it captures the mouse).
void TraceOutline(PhotoOperCtrl* view, const std::vector<velquin::MarkPoint>& imagePoints);

// Every top-level window can take input.
::testing::AssertionResult NoWindowDisabled();

// The entries of a static event table (the library's empty entry ends it).
struct TableEntry {
  wxEventType type;
  int id;
  int lastId;
};
std::vector<TableEntry> EntriesOf(const wxEventTable& table);


// A shown frame for the dialogs' parent and scripted prompts in force (message boxes answer OK
// and are recorded).
class TripodTest : public FrameTest {
 protected:
  TripodTest() : FrameTest(wxSize(400, 300)) {}
  void SetUp() override;
  void TearDown() override;
  ScriptedPrompts& prompts() { return prompts_; }

 private:
  ScriptedPrompts prompts_;
  velquin::UiPrompts* previous_ = nullptr;
};

// The message boxes asked so far, as texts.
std::vector<std::string> MessageTexts(const ScriptedPrompts& prompts);

// A w x h picture of the face pattern with its dark disc.
wxImage DiscPicture(int width, int height, int discRadius);

}  // namespace VQ::Test
