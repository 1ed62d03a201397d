// What the hint style dialog's controls show for a font and the font they give back: fonts it
// does not offer, weights other than bold, slanted rather than italic.
#include "publishdialogs/controlbuttons/hint_set_dlg.h"

#include <gtest/gtest.h>
#include <wx/font.h>

#include <string>

#include "publishdialogs/model/hint_style_rules.h"

namespace {

namespace PD = VQ::PublishDialogs;

// The order matters: face_entry in the cases below is an index into this list, so "DejaVu Serif"
// is 1.
const std::vector<wxString> kFaces = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};

wxFont Font(const char* face, int points, wxFontWeight weight, wxFontStyle style) {
  return wxFont(wxFontInfo(points).FaceName(face).Weight(weight).Style(style));
}

// One font, the controls expected for it, and the font expected back from those controls. An entry
// of -1 means that nothing is chosen in that list.
struct ShowCase {
  const char* name;
  const char* face;
  int points;
  wxFontWeight weight;
  wxFontStyle style;
  int face_entry, size_entry;
  bool bold, italic;
  // What OK gives back when nothing is touched.
  int points_back;
  wxFontWeight weight_back;
  wxFontStyle style_back;
};
// Sizes 9, 10 and 12 are entries 1, 2 and 4. In SizeNotOffered, 30 points has no entry, so it
// shows as -1 and comes back as 8. Light, semibold and slant show as unset toggles and come back
// as normal: the round trip loses them.
const ShowCase kShows[] = {
    {"Offered", "DejaVu Serif", 12, wxFONTWEIGHT_BOLD, wxFONTSTYLE_ITALIC, 1, 4, true, true, 12,
     wxFONTWEIGHT_BOLD, wxFONTSTYLE_ITALIC},
    {"SizeNotOffered", "DejaVu Sans", 30, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL, 0, -1, false,
     false, 8, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL},
    {"LightIsNotBold", "DejaVu Sans", 10, wxFONTWEIGHT_LIGHT, wxFONTSTYLE_NORMAL, 0, 2, false,
     false, 10, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL},
    {"SemiboldIsNotBold", "DejaVu Sans", 10, wxFONTWEIGHT_SEMIBOLD, wxFONTSTYLE_NORMAL, 0, 2,
     false, false, 10, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL},
    {"SlantIsNotItalic", "DejaVu Sans", 10, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_SLANT, 0, 2, false,
     false, 10, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL},
    {"FaceNotListed", "Arial", 9, wxFONTWEIGHT_BOLD, wxFONTSTYLE_NORMAL, -1, 1, true, false, 9,
     wxFONTWEIGHT_BOLD, wxFONTSTYLE_NORMAL},
};
class HintFont : public ::testing::TestWithParam<ShowCase> {};
TEST_P(HintFont, ShowsWhatIsOfferedAndFallsBack) {
  const ShowCase& c = GetParam();
  const wxFont font = Font(c.face, c.points, c.weight, c.style);
  // Neither function needs a window, so the rules are tested here without opening the dialog.
  const PD::HintControls shown = PD::HintControlsOf(font, kFaces);
  EXPECT_EQ(shown.face_entry, c.face_entry);
  EXPECT_EQ(shown.size_entry, c.size_entry);
  EXPECT_EQ(shown.bold, c.bold);
  EXPECT_EQ(shown.italic, c.italic);

  // The original font goes in as the base, yet face, size, weight and style are all decided by the
  // controls: the 30 points of the base do not survive.
  const wxFont back = PD::HintFontOf(shown, kFaces, font);
  ASSERT_TRUE(back.IsOk());
  EXPECT_EQ(back.GetPointSize(), c.points_back);
  EXPECT_EQ(back.GetWeight(), c.weight_back);
  EXPECT_EQ(back.GetStyle(), c.style_back);
  if (c.face_entry >= 0) {
    EXPECT_EQ(back.GetFaceName(), c.face);
  } else {
    // An empty face name: the font system's default face, never the one not offered.
    EXPECT_NE(back.GetFaceName(), c.face);
  }
}
// The names become part of the test names, so they must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(All, HintFont, ::testing::ValuesIn(kShows),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(HintFontOf, KeepsTheFontsOtherAttributes) {
  // Underline has no control in HintControls, so it can only come from the base font.
  const wxFont underlined(wxFontInfo(12).FaceName("DejaVu Sans").Underlined());
  PD::HintControls controls;
  controls.face_entry = 1;
  // Looks the entry up by point size, which keeps the test independent of where 36 stands in the
  // list.
  controls.size_entry = PD::HintSizeEntry(36);
  controls.bold = true;
  const wxFont back = PD::HintFontOf(controls, kFaces, underlined);
  EXPECT_TRUE(back.GetUnderlined());
  EXPECT_EQ(back.GetFaceName(), "DejaVu Serif");
  EXPECT_EQ(back.GetPointSize(), 36);
  EXPECT_EQ(back.GetWeight(), wxFONTWEIGHT_BOLD);
}

TEST(HintFontOf, AnInvalidFontStartsFromADefaultOne) {
  // Untouched controls choose no face and no size, so the result rests on the fallbacks alone.
  const PD::HintControls none;
  // An invalid font has no size to read and must give "no entry" instead of failing.
  EXPECT_EQ(PD::HintControlsOf(wxNullFont, kFaces).size_entry, -1);
  const wxFont back = PD::HintFontOf(none, kFaces, wxNullFont);
  ASSERT_TRUE(back.IsOk());
  EXPECT_EQ(back.GetPointSize(), 8);
}

}  // namespace
