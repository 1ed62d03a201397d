// The panorama type panel's rules through a fake of its controls and of the document.
#include "velquin/stitchsettings/model/pano_type_presenter.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using velquin::PanoInfo;
using velquin::PanoTypePresenter;

// For "type", a is the type and b the planet_up flag; for "height", a is the kind and b the
// height. The equality operator lets whole vectors of sends be compared, which checks their number
// and order too.
struct Sent {
  std::string what;  // "type" or "height"
  int a, b;
  bool operator==(const Sent& o) const { return what == o.what && a == o.a && b == o.b; }
};

class FakePanel : public velquin::PanoTypeView {
 public:
  // Must be set before SetHeightText is called with raise_event, since that call goes through this
  // pointer.
  PanoTypePresenter* presenter = nullptr;
  int type = 0;
  bool nadir = true;
  bool recommended = true;
  bool custom = false;
  wxString width, height, preview;
  bool width_enabled = true, height_enabled = true;
  PanoInfo answer;
  int queries = 0;
  std::vector<Sent> sent;

  int SelectedType() const override { return type; }
  bool NadirSelected() const override { return nadir; }
  void SelectType(int t) override { type = t; }
  void SelectCentre(bool n) override { nadir = n; }
  void EnableRecommended(bool enable) override { recommended = enable; }
  void ShowCustomSize(bool is_custom) override { custom = is_custom; }
  wxString HeightText() const override { return height; }
  void SetWidthText(const wxString& text) override { width = text; }
  // Imitates a text control that reports its own change: the presenter is entered again before
  // this call returns. The text is stored first because HeightEdited reads it back through
  // HeightText.
  void SetHeightText(const wxString& text, bool raise_event) override {
    height = text;
    if (raise_event) presenter->HeightEdited();
  }
  void EnableSizeFields(bool w, bool h) override {
    width_enabled = w;
    height_enabled = h;
  }
  void SetPreviewText(const wxString& text) override { preview = text; }
  PanoInfo QueryPanoInfo() override {
    ++queries;
    return answer;
  }
  void SendPanoType(int t, int planet_up) override { sent.push_back({"type", t, planet_up}); }
  void SendPanoHeight(int kind, int h) override { sent.push_back({"height", kind, h}); }
};

class PanoTypeRules : public ::testing::Test {
 protected:
  // The view is declared before the presenter, so it is already built when the presenter receives
  // it. The pointer back can only be set afterwards, in the body.
  PanoTypeRules() : presenter(view) { view.presenter = &presenter; }
  FakePanel view;
  PanoTypePresenter presenter;
};

TEST_F(PanoTypeRules, TheCentreGoesWithTheLittlePlanetOnly) {
  struct Row {
    int type;
    bool nadir;
    int planet_up;
  };
  // The last number is 1 only for type 3 with nadir off. For type 0 the nadir choice makes no
  // difference to what is sent.
  const Row rows[] = {{0, true, 0}, {0, false, 0}, {1, false, 0}, {2, false, 0},
                      {3, true, 0}, {3, false, 1}};
  for (const Row& r : rows) {
    view.type = r.type;
    view.nadir = r.nadir;
    view.sent.clear();
    presenter.TypeChosen();
    EXPECT_EQ(view.sent, (std::vector<Sent>{{"type", r.type, r.planet_up}}))
        << r.type << " nadir " << r.nadir;
    EXPECT_EQ(presenter.CentreButtonsEnabled(), r.type == 3);
  }
}

TEST_F(PanoTypeRules, NoTypeSelectedRaisesAndSendsNothing) {
  view.type = -1;
  // The exception is caught by hand so that its text can be compared as well as its type.
  try {
    presenter.TypeChosen();
    FAIL() << "no error raised";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "pano type error");
  }
  EXPECT_TRUE(view.sent.empty());
}

TEST_F(PanoTypeRules, PresetsSendTheirKindAlone) {
  // Kinds 0 to 3 carry a height of 0; a typed height goes out as kind 4 with its value.
  for (int kind = 0; kind <= 3; ++kind) presenter.PresetChosen(kind);
  EXPECT_EQ(view.sent, (std::vector<Sent>{{"height", 0, 0}, {"height", 1, 0}, {"height", 2, 0},
                                          {"height", 3, 0}}));
}

TEST_F(PanoTypeRules, TypedHeights) {
  struct Row {
    const char* text;
    bool sends;
    int height;
  };
  // Leading digits count, so "12ab" sends 12. A number too large for an int is sent as INT_MAX
  // instead of wrapping to a negative height. Text that reads as 0 sends nothing and sets the
  // width to "0".
  const Row rows[] = {{"2048", true, 2048}, {"12ab", true, 12}, {"0", false, 0},
                      {"", false, 0},       {"000", false, 0},  {"99999999999", true, INT_MAX}};
  for (const Row& r : rows) {
    view.sent.clear();
    // Filled in again for each row, so an untouched width can be told from one set to "0".
    view.width = "4096";
    view.height = r.text;
    presenter.HeightEdited();
    if (r.sends) {
      EXPECT_EQ(view.sent, (std::vector<Sent>{{"height", 4, r.height}})) << r.text;
      EXPECT_EQ(view.width, "4096") << r.text;
    } else {
      EXPECT_TRUE(view.sent.empty()) << r.text;
      EXPECT_EQ(view.width, "0") << r.text;
    }
  }
}

TEST_F(PanoTypeRules, LeavingAClearedFieldSendsTheRememberedHeight) {
  view.answer.stitched_here = true;
  view.answer.pano_ready = true;
  view.answer.width = 6000;
  view.answer.height = 3000;
  // Refresh stores the document's height, 3000, which is the value put back later when the field
  // is left empty.
  presenter.Refresh();
  EXPECT_EQ(presenter.remembered_height(), 3000u);
  view.height = "";
  presenter.HeightEdited();
  // Nothing was cleared since the start, so this covers the refresh as well as the edit to an
  // empty text.
  EXPECT_TRUE(view.sent.empty());
  presenter.HeightFocusLost();
  EXPECT_EQ(view.height, "3000");
  // Exactly one send is expected, although writing the height back may itself raise an edit event.
  // Sending once from the event and once directly would fail here.
  EXPECT_EQ(view.sent, (std::vector<Sent>{{"height", 4, 3000}}));
  view.sent.clear();
  view.height = "1500";
  // The remembered height is still 3000, but a field that holds a number is neither overwritten
  // nor sent again.
  presenter.HeightFocusLost();
  EXPECT_TRUE(view.sent.empty()) << "a height is typed";
  EXPECT_EQ(view.height, "1500");
}

// The menu button says "Custom" only for a height none of its entries gives.
TEST_F(PanoTypeRules, TheButtonNamesACustomSize) {
  struct Row {
    const char* label;
    int type, height, best_height;
    bool custom;
  };
  // Which heights count as presets depends on the type: 4096 is one for type 0 but custom for type
  // 1. The best height counts as a preset too, so 3015 is not custom while 1500 is. A height of 0
  // is not custom either.
  const Row rows[] = {{"SphereHigh", 0, 4096, 3015, false},  {"SphereBest", 0, 3015, 3015, false},
                      {"SphereCarried", 0, 1500, 3015, true}, {"CubeMedium", 1, 1024, 0, false},
                      {"CubeSphereHeight", 1, 4096, 0, true}, {"NoHeightYet", 0, 0, 3015, false}};
  for (const Row& r : rows) {
    // PanoInfo is filled by position, so these rows depend on the order of its fields.
    view.answer = PanoInfo{true, true, r.type, false, 2 * r.height, r.height, 8000, 4000,
                           r.best_height};
    presenter.Refresh();
    EXPECT_EQ(view.custom, r.custom) << r.label;
  }
  // The 1500 here would be custom, as in the SphereCarried row, if the two leading flags were not
  // false.
  view.answer = PanoInfo{false, false, 0, false, 3000, 1500, 8000, 4000, 3015};
  presenter.Refresh();
  EXPECT_FALSE(view.custom) << "no panorama, no size shown";
}

TEST_F(PanoTypeRules, RefreshShowsTheDocument) {
  struct Row {
    const char* label;
    PanoInfo info;
    int type;
    const char* width;
    const char* height;
    bool editable;
  };
  PanoInfo stitched{true, true, 0, true, 4096, 2048, 4096, 2048};
  // With a size of 0 by 0, the fields show the second pair, 2048 by 2048, and the height can still
  // be edited.
  PanoInfo unsized{true, true, 3, false, 0, 0, 2048, 2048};
  // A project opened with its stitched result: the result's size, as after the stitch.
  PanoInfo opened{true, false, 1, true, 6144, 1024, 6144, 1024};
  // Both flags are false, so the size fields stay empty even though 6144 by 1024 is supplied.
  PanoInfo no_result{false, false, 1, true, 0, 0, 6144, 1024};
  // Type 7 is outside the known types and is shown as type 0.
  PanoInfo odd_type{false, false, 7, true, 0, 0, 0, 0};
  const Row rows[] = {{"Stitched", stitched, 0, "4096", "2048", true},
                      {"NoHeightYet", unsized, 3, "2048", "2048", true},
                      {"OpenedWithItsResult", opened, 1, "6144", "1024", true},
                      {"NoResult", no_result, 1, "", "", false},
                      {"UnknownType", odd_type, 0, "", "", false}};
  for (const Row& r : rows) {
    view.answer = r.info;
    // The placeholder makes sure that Refresh really writes the fields, above all in the rows that
    // expect them empty.
    view.width = view.height = "x";
    presenter.Refresh();
    EXPECT_EQ(view.type, r.type) << r.label;
    EXPECT_EQ(view.nadir, r.info.is_minus90) << r.label;
    EXPECT_EQ(view.recommended, r.editable) << r.label;
    EXPECT_EQ(view.width, r.width) << r.label;
    EXPECT_EQ(view.height, r.height) << r.label;
    // The width stays disabled in each row; only the height becomes editable.
    EXPECT_FALSE(view.width_enabled) << r.label;
    EXPECT_EQ(view.height_enabled, r.editable) << r.label;
    // The list is not cleared between rows, so a send from an earlier row would show here as well.
    // Refresh therefore has to write a height without raising the edit event, which would send it.
    EXPECT_TRUE(view.sent.empty()) << r.label << ": a refresh sends nothing";
  }
  view.answer = stitched;
  presenter.Refresh();
  // The two escaped bytes are the UTF-8 form of the multiplication sign, so the comparison is made
  // on UTF-8 text.
  EXPECT_EQ(view.preview.utf8_string(), "Preview Size: 4096 \xc3\x97 2048");
}

// Reading starts at the first character and stops at the first non-digit. A leading blank is not
// skipped, so " 42" gives 0. Values above 4294967295 stay at that limit instead of wrapping round
// to 0.
TEST_F(PanoTypeRules, LeadingNumbers) {
  EXPECT_EQ(PanoTypePresenter::LeadingNumber("123"), 123u);
  EXPECT_EQ(PanoTypePresenter::LeadingNumber("42x7"), 42u);
  EXPECT_EQ(PanoTypePresenter::LeadingNumber("x42"), 0u);
  EXPECT_EQ(PanoTypePresenter::LeadingNumber(" 42"), 0u);
  EXPECT_EQ(PanoTypePresenter::LeadingNumber("4294967295"), 4294967295u);
  EXPECT_EQ(PanoTypePresenter::LeadingNumber("4294967296"), 4294967295u);
}

}  // namespace
