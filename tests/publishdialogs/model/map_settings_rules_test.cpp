// The map settings dialog's rules without its window: the provider's default centre, the
// map-mode labels, the page address, the zoom field's settings, and which centres count.
#include "publishdialogs/model/map_settings_rules.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "vqwidgets/model/controls/spin_presenter.h"

namespace {

namespace PD = VQ::PublishDialogs;
namespace MS = VQ::PublishDialogs::MapSettings;

// Checks the map settings rules as plain functions, with no window or page opened. The centre and
// number tables hold an input and its wanted result per row, and the tests pass values by
// reference to see both what is replaced and what is left alone. The zoom tests drive a real
// SpinPresenter through ZoomField, an in-memory view: the presenter writes text into it, and typed
// keys go back as edit events. Each zoom test builds its own field, but the steps inside one test
// build on each other.
struct CentreCase {
  const char* name;
  int provider;
  double longitude, latitude;
  bool converted;
  double want_longitude, want_latitude;
  bool want_converted;
};
// With provider 1 a centre counts once either coordinate reaches 1e-6. The comparison is signed,
// so -70, -30 is taken as no centre, while 0, 10 stays. Putting in the default also clears the
// converted flag. Other providers keep their values, even 0, 0.
const CentreCase kCentres[] = {
    {"BaiduWithoutCentre", 1, 0, 0, true, 116.39126, 39.90713, false},
    {"BaiduWithTwoNegatives", 1, -70, -30, true, 116.39126, 39.90713, false},
    {"BaiduJustBelowTheThreshold", 1, 9e-7, 9e-7, false, 116.39126, 39.90713, false},
    {"BaiduWithALatitude", 1, 0, 10, true, 0, 10, true},
    {"BaiduAtTheThreshold", 1, 1e-6, 0, false, 1e-6, 0, false},
    {"GoogleKeepsTheOrigin", 0, 0, 0, true, 0, 0, true},
    {"OtherProviderKeepsIt", 7, -70, -30, false, -70, -30, false},
};
class DefaultCentre : public ::testing::TestWithParam<CentreCase> {};
TEST_P(DefaultCentre, OnlyProviderOneWithoutCentre) {
  const CentreCase& c = GetParam();
  double lng = c.longitude, lat = c.latitude;
  bool converted = c.converted;
  // The call overwrites its arguments, so it works on copies and the row stays usable for the
  // comparison.
  PD::ApplyDefaultCentre(c.provider, lng, lat, converted);
  EXPECT_DOUBLE_EQ(lng, c.want_longitude);
  EXPECT_DOUBLE_EQ(lat, c.want_latitude);
  EXPECT_EQ(converted, c.want_converted);
}
INSTANTIATE_TEST_SUITE_P(All, DefaultCentre, ::testing::ValuesIn(kCentres),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(MapTypeLabels, SatelliteOrMap) {
  EXPECT_EQ(PD::MapTypeLabel(0), "Map");
  EXPECT_EQ(PD::MapTypeLabel(1), "Satellite");
  EXPECT_EQ(PD::MapTypeLabel(2), "Map");
  EXPECT_EQ(PD::MapTypeLabel(-1), "Map");
  EXPECT_EQ(PD::MapTypeFromLabel("Map"), 0);
  EXPECT_EQ(PD::MapTypeFromLabel("Satellite"), 1);
  // The label match is case-sensitive, and a text that does not match falls back to 0.
  EXPECT_EQ(PD::MapTypeFromLabel("satellite"), 0);
  EXPECT_EQ(PD::MapTypeFromLabel(""), 0);
  // The round trip the dialog makes with a map type 2 passed in.
  EXPECT_EQ(PD::MapTypeFromLabel(PD::MapTypeLabel(2)), 0);
}

TEST(MapPage, AddressNamesThePageThePortAndTheToken) {
  EXPECT_EQ(PD::MapPageName(1), "BaiduMap.htm");
  EXPECT_EQ(PD::MapPageName(0), "GoogleMap.htm");
  EXPECT_EQ(PD::MapPageName(2), "GoogleMap.htm");
  EXPECT_EQ(PD::MapPageUrl("/opt/velquin/resource", 1, 4567, "ab12"),
            "file:///opt/velquin/resource/BaiduMap.htm?serverport=4567&token=ab12");
  EXPECT_EQ(PD::MapPageUrl("/opt/velquin/resource", 0, 4568, "cd"),
            "file:///opt/velquin/resource/GoogleMap.htm?serverport=4568&token=cd");
  // A folder with a blank or a '#' stays one file address.
  const wxString odd = PD::MapPageUrl(wxFileName::GetTempDir() + "/a b/#maps", 1, 4567, "t");
  // The temp folder differs between machines, so only the two ends are compared. An unescaped '#'
  // would start the address's fragment and swallow the page name and the query.
  EXPECT_TRUE(odd.StartsWith("file:///")) << odd;
  EXPECT_TRUE(odd.EndsWith("/a%20b/%23maps/BaiduMap.htm?serverport=4567&token=t")) << odd;
}

TEST(Coordinates, FiniteAndWithinTheirRange) {
  EXPECT_TRUE(PD::IsLongitude(-180));
  EXPECT_TRUE(PD::IsLongitude(180));
  EXPECT_FALSE(PD::IsLongitude(180.000001));
  EXPECT_TRUE(PD::IsLatitude(-90));
  EXPECT_FALSE(PD::IsLatitude(90.5));
  // NaN fails every ordered comparison, so a test for "below the minimum or above the maximum"
  // alone would let it through.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(PD::IsLongitude(bad));
    EXPECT_FALSE(PD::IsLatitude(bad));
  }
}

struct NumberCase {
  const char* text;
  bool read;
  double value;
};
// Leading blanks and one sign are taken and trailing text is ignored. A second sign or an overflow
// such as 1e999 counts as no number. "nan" does read as a number, so callers need a range check of
// their own.
const NumberCase kNumbers[] = {
    {"116.404,lat=39.915", true, 116.404}, {"-33.5", true, -33.5}, {"+2.5x", true, 2.5},
    {"  7", true, 7},                      {"1e2", true, 100},     {".5", true, 0.5},
    {"abc", false, 0},                     {"", false, 0},         {"+-1", false, 0},
    {"1e999", false, 0},                   {"nan", true, std::numeric_limits<double>::quiet_NaN()},
};
TEST(LeadingNumbers, ReadFromTheStart) {
  for (const NumberCase& c : kNumbers) {
    // No row yields 123, so a failed read that still writes its output is noticed.
    double value = 123;
    EXPECT_EQ(PD::ReadLeadingDouble(c.text, value), c.read) << c.text;
    if (!c.read) {
      EXPECT_EQ(value, 123) << c.text << ": left as it was";
    } else if (std::isnan(c.value)) {
      // NaN is unequal to itself, so an equality check could not confirm it.
      EXPECT_TRUE(std::isnan(value)) << c.text;
    } else {
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
  }
}

TEST(CentreFields, TakeTheirLeadingCoordinateOrKeepTheValue) {
  double lng = 1, lat = 2;
  PD::ReadCentreFields("10.5 east", "20.25", lng, lat);
  EXPECT_DOUBLE_EQ(lng, 10.5);
  EXPECT_DOUBLE_EQ(lat, 20.25);
  // The values carry over from the call before. 95 reads as a number but exceeds 90, so the
  // latitude stays 20.25.
  PD::ReadCentreFields("east", "95", lng, lat);
  EXPECT_DOUBLE_EQ(lng, 10.5) << "no number";
  EXPECT_DOUBLE_EQ(lat, 20.25) << "not a latitude";
  PD::ReadCentreFields("nan", "-inf", lng, lat);
  EXPECT_DOUBLE_EQ(lng, 10.5);
  EXPECT_DOUBLE_EQ(lat, 20.25);
  PD::ReadCentreFields("-180", "-90", lng, lat);
  EXPECT_DOUBLE_EQ(lng, -180);
  EXPECT_DOUBLE_EQ(lat, -90);
}

// The zoom field as the dialog sets it up, over the spin control's rules.
class ZoomField : public VQ::Widgets::SpinFieldView {
 public:
  ZoomField() : presenter(*this) {
    // This runs in the constructor body, when text and presenter both exist, because the initial
    // "14" arrives through SetFieldText.
    presenter.Setup(MS::kZoomMin, MS::kZoomMax, MS::kZoomInitial, MS::kZoomStep, MS::kZoomDigits);
    presenter.SetLimits(false, MS::kZoomFallback);
  }
  bool HasField() const override { return true; }
  std::string FieldText() const override { return text; }
  void SetFieldText(const std::string& t, bool raise_event) override {
    // The text is stored before the event, since the presenter reads it back through FieldText.
    text = t;
    if (raise_event) presenter.TextEdited();
  }
  bool FieldModified() const override { return false; }
  void DiscardFieldEdits() override {}
  void MoveCaretToEnd() override {}
  void SendChange(int integer, const std::string& t) override { sent.emplace_back(integer, t); }
  // Typed key by key, then Enter.
  void Type(const std::string& keys) {
    // Keys are appended to the present text, so a test clears it first. Each key raises its own
    // edit event, as the presenter must cope with half-typed numbers.
    for (char key : keys) {
      text += key;
      presenter.TextEdited();
    }
    presenter.CommitText(true, true);
  }

  std::string text;
  std::vector<std::pair<int, std::string>> sent;
  VQ::Widgets::SpinPresenter presenter;
};

TEST(ZoomSettings, AZoomOutsideTheRangeShowsFourteen) {
  ZoomField zoom;
  EXPECT_EQ(zoom.text, "14");
  // An out-of-range value goes to the fallback, not to the nearer end of the range.
  zoom.presenter.ShowValue(25);
  EXPECT_EQ(zoom.presenter.value(), 14) << "a zoom of 25 passed in leaves the field at 14";
  zoom.presenter.ShowValue(3);
  EXPECT_EQ(zoom.presenter.value(), 3);
}

TEST(ZoomSettings, TypingThirtyGivesFourteenNotNineteen) {
  ZoomField zoom;
  zoom.text.clear();
  zoom.Type("30");
  EXPECT_EQ(zoom.presenter.value(), 14);
  EXPECT_EQ(zoom.text, "14");
  // Without this the keys would follow the "14" already there and give "1419".
  zoom.text.clear();
  zoom.Type("19");
  EXPECT_EQ(zoom.presenter.value(), 19);
  zoom.text.clear();
  zoom.Type("7x");
  EXPECT_EQ(zoom.presenter.value(), 7) << "digits only";
}

}  // namespace
