/*
 * Paints test pictures with a dark centred disc and plays a user's outline around it into the
 * view. The two pixel functions hold the pattern that DiscFace scales to the caller's channel
 * maximum, while DiscPicture paints it into an 8-bit image. An outline goes from Octagon, in image
 * coordinates, through ClientOverImage to TraceOutline, which sends the mouse events. TripodTest
 * keeps its scripted prompts installed for the length of a test.
 */
#include "tripod_fixtures.h"

#include <wx/toplevel.h>

#include <cmath>

#include "support/gui.h"
#include "velquin/tripod/photo_oper_ctrl.h"

namespace VQ::Test {

bool InDisc(int x, int y, int size, int discRadius) {
  const double dx = x - size / 2.0, dy = y - size / 2.0;
  return dx * dx + dy * dy <= double(discRadius) * discRadius;
}

double FaceValue(int x, int y, int size, int discRadius) {
  if (InDisc(x, y, size, discRadius)) return 10;
  // Integer division makes four-pixel stripes: x 0 to 3 gives 150, 4 to 7 gives 190, and 8 starts
  // again at 150.
  return (x / 4) % 2 ? 190 : 150;
}

wxPoint ClientOverImage(const PhotoOperCtrl* view, double x, double y) {
  const velquin::MarkingZoom& z = view->Zoom();
  const double s = z.Scale();
  // The origin is added before scaling, so it counts in image pixels: x 10 with origin 5 at scale
  // 2 lands on 30.
  return wxPoint(static_cast<int>(std::lround((x + z.Origin().x) * s)),
                 static_cast<int>(std::lround((y + z.Origin().y) * s)));
}

std::vector<velquin::MarkPoint> Octagon(double cx, double cy, double radius) {
  std::vector<velquin::MarkPoint> points;
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4;
    points.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
  }
  return points;
}

void TraceOutline(PhotoOperCtrl* view, const std::vector<velquin::MarkPoint>& imagePoints) {
  const auto at = [&](std::size_t i) {
    return ClientOverImage(view, imagePoints[i].x, imagePoints[i].y);
  };
  SendMouse(view, wxEVT_LEFT_DOWN, at(0), true);
  // Eight points give one press, six moves and a release on the eighth. The list must hold at
  // least one point, as both ends are indexed.
  for (std::size_t i = 1; i + 1 < imagePoints.size(); ++i)
    SendMouse(view, wxEVT_MOTION, at(i), true);
  SendMouse(view, wxEVT_LEFT_UP, at(imagePoints.size() - 1), false);
}

::testing::AssertionResult NoWindowDisabled() {
  for (wxWindow* w : wxTopLevelWindows) {
    if (w->IsShown() && !w->IsEnabled())
      return ::testing::AssertionFailure() << "\"" << w->GetLabel().utf8_string()
                                           << "\" is disabled";
  }
  return ::testing::AssertionSuccess();
}

std::vector<TableEntry> EntriesOf(const wxEventTable& table) {
  std::vector<TableEntry> entries;
  for (const wxEventTableEntry* e = table.entries; e->m_fn; ++e)
    entries.push_back({e->m_eventType, e->m_id, e->m_lastId});
  return entries;
}


void TripodTest::SetUp() {
  FrameTest::SetUp();
  previous_ = velquin::UiPrompts::Install(&prompts_);
}

void TripodTest::TearDown() {
  // The former prompts go back before prompts_ dies with the fixture.
  velquin::UiPrompts::Install(previous_);
  FrameTest::TearDown();
}

std::vector<std::string> MessageTexts(const ScriptedPrompts& prompts) {
  std::vector<std::string> texts;
  for (const AskedPrompt& a : prompts.Of("message")) texts.push_back(a.text.utf8_string());
  return texts;
}

wxImage DiscPicture(int width, int height, int discRadius) {
  wxImage picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double dx = x - width / 2.0, dy = y - height / 2.0;
      const bool disc = dx * dx + dy * dy <= double(discRadius) * discRadius;
      const unsigned char v = disc ? 10 : ((x / 4) % 2 ? 190 : 150);
      picture.SetRGB(x, y, v, v, v);
    }
  return picture;
}

}  // namespace VQ::Test
