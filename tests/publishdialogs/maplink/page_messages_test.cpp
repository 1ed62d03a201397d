// What each page message does to the page state and which event it makes; the scripts sent
// to the page.
#include "publishdialogs/maplink/page_messages.h"

#include <gtest/gtest.h>
#include <wx/event.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace {

namespace ML = VQ::MapLink;

// Zoom 14 differs from the zooms reported in kMessages, so a missing or unwanted change shows. Map
// type 0 is also what the RoadMap case reports; there only the event tells a report from silence.
// The converted flag keeps its default, and the map_inited tests rely on that being false.
ML::MapPageState Beijing() {
  ML::MapPageState s;
  s.provider = 1;
  s.viewWidth = 425;
  s.viewHeight = 300;
  s.longitude = 116.39126;
  s.latitude = 39.90713;
  s.zoomLevel = 14;
  s.mapType = 0;
  return s;
}

// Lies outside both coordinate ranges, so no accepted value can equal it. The same constant is
// copied around without arithmetic, which is why comparing with == is exact.
constexpr double kUnset = -999;
// One message and what must come of it. Minus one marks "not reported" for the zoom although
// negative zooms are accepted, so a row for "zoom:-1" could not be told from silence.
struct MessageCase {
  const char* name;
  const char* message;
  bool state_event;  // false: no event at all
  double longitude, latitude;  // kUnset: not reported (the state keeps 116.39126 / 39.90713)
  int zoom;                    // -1: not reported
  int map_type;                // -1: not reported
};
// Coordinates are judged one by one: a missing, unreadable or out-of-range one keeps its old
// value, yet the event is still made. The limits themselves are accepted, so -180 and 90 pass
// while 180.5 and -90.01 do not. A zoom is read up to the first character that is no digit, and
// one without digits counts as 0. Only the exact word roadmap gives map type 0; anything else
// after maptype: gives 1.
const MessageCase kMessages[] = {
    {"Position", "pos:lng=116.404,lat=39.915", true, 116.404, 39.915, -1, -1},
    {"PositionOtherOrder", "pos:lat=-33.5,lng=151.25", true, 151.25, -33.5, -1, -1},
    {"OnlyTheLatitude", "pos:lat=10", true, kUnset, 10, -1, -1},
    {"NothingButTheWord", "pos:", true, kUnset, kUnset, -1, -1},
    {"NotANumber", "pos:lng=abc,lat=x1", true, kUnset, kUnset, -1, -1},
    {"NanAndInfinity", "pos:lng=nan,lat=inf", true, kUnset, kUnset, -1, -1},
    {"OutOfRange", "pos:lng=180.5,lat=-90.01", true, kUnset, kUnset, -1, -1},
    {"AtTheLimits", "pos:lng=-180,lat=90", true, -180, 90, -1, -1},
    {"OutOfTheRangeOfADouble", "pos:lng=1e999,lat=1e-999", true, kUnset, kUnset, -1, -1},
    {"Exponent", "pos:lng=1.5e1,lat=+2.5", true, 15, 2.5, -1, -1},
    {"Zoom", "zoom:12", true, kUnset, kUnset, 12, -1},
    {"ZoomWithBlanksAndSign", "zoom:  -3xyz", true, kUnset, kUnset, -3, -1},
    {"ZoomWithoutDigits", "zoom:big", true, kUnset, kUnset, 0, -1},
    {"RoadMap", "maptype:roadmap", true, kUnset, kUnset, -1, 0},
    {"Hybrid", "maptype:hybrid", true, kUnset, kUnset, -1, 1},
    {"RoadMapWithABlank", "maptype:roadmap ", true, kUnset, kUnset, -1, 1},
    {"Satellite", "maptype:satellite", true, kUnset, kUnset, -1, 1},
    {"Unknown", "hello", false, kUnset, kUnset, -1, -1},
    {"WebInitedWithMore", "web_inited!", false, kUnset, kUnset, -1, -1},
    {"CaseMatters", "POS:lng=1", false, kUnset, kUnset, -1, -1},
    {"Empty", "", false, kUnset, kUnset, -1, -1},
};
class PageMessage : public ::testing::TestWithParam<MessageCase> {};
TEST_P(PageMessage, ChangesTheStateAndReportsIt) {
  const MessageCase& c = GetParam();
  ML::MapPageState state = Beijing();
  // The state is changed in place, while the event carries just the values this message reported;
  // the checks below compare both.
  const std::unique_ptr<vqMapPageEvent> event = ML::ApplyPageMessage(state, c.message);
  if (!c.state_event) {
    EXPECT_EQ(event, nullptr);
    return;
  }
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->GetEventType(), vqEVT_MAP_STATE_CHANGED);
  EXPECT_EQ(event->GetId(), 0);
  EXPECT_FALSE(event->converted);
  // ASSERT_TRUE leaves only the lambda, not the test. It keeps an empty optional from being
  // dereferenced, and the other coordinate is still checked.
  auto expect = [](std::optional<double> reported, double want, const char* what) {
    if (want == kUnset) {
      EXPECT_FALSE(reported) << what;
    } else {
      ASSERT_TRUE(reported) << what;
      EXPECT_DOUBLE_EQ(*reported, want) << what;
    }
  };
  expect(event->longitude, c.longitude, "longitude");
  expect(event->latitude, c.latitude, "latitude");
  EXPECT_DOUBLE_EQ(state.longitude, c.longitude == kUnset ? 116.39126 : c.longitude);
  EXPECT_DOUBLE_EQ(state.latitude, c.latitude == kUnset ? 39.90713 : c.latitude);
  EXPECT_TRUE(std::isfinite(state.longitude) && std::isfinite(state.latitude));
  // An empty optional becomes the same -1 the row uses, so one comparison covers both a wrong
  // value and an unexpected report.
  EXPECT_EQ(event->zoomLevel.value_or(-1), c.zoom);
  EXPECT_EQ(state.zoomLevel, c.zoom == -1 ? 14 : c.zoom);
  EXPECT_EQ(event->mapType.value_or(-1), c.map_type);
  EXPECT_EQ(state.mapType, c.map_type == -1 ? 0 : c.map_type);
}
// The row's name becomes the end of the test's name, as in
// All/PageMessage.ChangesTheStateAndReportsIt/Zoom. GoogleTest therefore needs the names to be
// unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(All, PageMessage, ::testing::ValuesIn(kMessages),
                         [](const auto& i) { return std::string(i.param.name); });

// Applies a message that must yield a script and returns its text. A missing event comes back as a
// readable mismatch instead of a null dereference; ASSERT cannot be used here because it needs a
// function returning void.
std::string ScriptOf(ML::MapPageState& state, const char* message) {
  const std::unique_ptr<vqMapPageEvent> event = ML::ApplyPageMessage(state, message);
  if (!event) return "<no event>";
  EXPECT_EQ(event->GetEventType(), vqEVT_MAP_RUN_SCRIPT);
  EXPECT_EQ(event->GetId(), 0);
  return event->GetString().utf8_string();
}

TEST(PageScripts, WebInitedGetsTheViewSize) {
  ML::MapPageState state = Beijing();
  EXPECT_EQ(ScriptOf(state, "web_inited"), "setMapSize(425,300);");
}

// Both calls must share one state: the first finds the flag unset, asks the page to convert the
// centre and raises the flag, and the second finds it raised and centres directly. The conversion
// script takes longitude first, the centring script latitude first.
TEST(PageScripts, ProviderOneConvertsTheCentreOnceThenCentresIt) {
  ML::MapPageState state = Beijing();
  auto first = ML::ApplyPageMessage(state, "map_inited");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetString(), "setMapType('roadmap');GPS2BaiduCoord(116.391260,39.907130);");
  EXPECT_EQ(first->converted.value_or(false), true);
  EXPECT_TRUE(state.converted);
  EXPECT_EQ(ScriptOf(state, "map_inited"),
            "setMapType('roadmap');setCenterAndLayer(39.907130, 116.391260, 14);");
  EXPECT_TRUE(state.converted);
}

// With provider 0 no conversion step comes in between, so the very first map_inited already
// centres, and neither the event nor the state gets the flag.
TEST(PageScripts, OtherProvidersCentreAtOnceAndLeaveTheFlag) {
  ML::MapPageState state = Beijing();
  state.provider = 0;
  state.mapType = 1;
  state.longitude = -0.5;
  state.latitude = 51.25;
  state.zoomLevel = 3;
  auto event = ML::ApplyPageMessage(state, "map_inited");
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->GetString(),
            "setMapType('satellite');setCenterAndLayer(51.250000, -0.500000, 3);");
  EXPECT_FALSE(event->converted);
  EXPECT_FALSE(state.converted);
}

TEST(PageScripts, AnyNonZeroMapTypeIsSatellite) {
  EXPECT_EQ(ML::SetMapTypeScript(0), "setMapType('roadmap');");
  EXPECT_EQ(ML::SetMapTypeScript(1), "setMapType('satellite');");
  EXPECT_EQ(ML::SetMapTypeScript(2), "setMapType('satellite');");
  EXPECT_EQ(ML::SetLayerScript(7), "setLayer(7);");
  // Return in a centre field: latitude first, no blanks.
  EXPECT_EQ(ML::SetCenterAndLayerScript(20.25, 10.5, 14), "setCenterAndLayer(20.250000,10.500000,14);");
}

// The result is always in fixed notation: 1e20 is written out in full without an exponent. A tiny
// negative value rounds to zero but keeps its sign.
TEST(PageScripts, NumbersHaveSixDecimals) {
  EXPECT_EQ(ML::FixedSix(116.39126), "116.391260");
  EXPECT_EQ(ML::FixedSix(-0.0000004), "-0.000000");
  EXPECT_EQ(ML::FixedSix(1e20), "100000000000000000000.000000");
}

// Under a decimal comma, 39,907130 would reach JavaScript as two arguments, so the scripts must
// not follow the C locale.
TEST(PageScripts, NumbersKeepTheirPointInALocaleWithADecimalComma) {
  // A null locale only asks for the current name. It is copied because a later setlocale call may
  // overwrite the returned text.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  // The second locale is tried only if the first is not installed. A failed setlocale changes
  // nothing, so the skip has nothing to restore.
  if (!std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    GTEST_SKIP() << "no locale with a decimal comma on this machine";
  }
  const std::string script = ML::SetCenterAndLayerScript(39.90713, 116.39126, 14);
  // The locale belongs to the whole process, so it is put back before the check and the tests that
  // follow.
  std::setlocale(LC_NUMERIC, previous.c_str());
  EXPECT_EQ(script, "setCenterAndLayer(39.907130,116.391260,14);");
}

// wxWidgets clones an event when it is posted for later handling, so a field lost in Clone would
// never reach the handler. Latitude is left unset to show that "not reported" survives too.
TEST(PageEvent, ClonesCarryTheValues) {
  vqMapPageEvent event(vqEVT_MAP_STATE_CHANGED, 0);
  event.longitude = 1.5;
  event.zoomLevel = 9;
  event.converted = true;
  event.SetString("text");
  std::unique_ptr<wxEvent> copy(event.Clone());
  auto* clone = dynamic_cast<vqMapPageEvent*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetEventType(), vqEVT_MAP_STATE_CHANGED);
  EXPECT_EQ(clone->longitude, 1.5);
  EXPECT_FALSE(clone->latitude);
  EXPECT_EQ(clone->zoomLevel, 9);
  EXPECT_EQ(clone->converted, true);
  EXPECT_EQ(clone->GetString(), "text");
  EXPECT_NE(vqEVT_MAP_STATE_CHANGED, vqEVT_MAP_RUN_SCRIPT);
}

}  // namespace
