// The texts of the publish settings: numbers whatever the locale, the colour text form, font
// codes, XML escaping, template keys, and copies that share no GUI data.
#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>

#include "publishdatamodel/settings_text.h"
#include "support/locales.h"

namespace {

using namespace VQ::Publish;

// The French locale writes a decimal comma, so any text made through the C locale would come out
// as "116,397". The test is skipped, not failed, where that locale can't be prepared.
TEST(SettingsText, NumbersKeepTheirFormInAnyLocale) {
  const VQ::Test::TestLocales locales = VQ::Test::PrepareLocales({"fr_FR.UTF-8"});
  if (!locales.ok) GTEST_SKIP() << locales.problem;
  VQ::Test::UseLocales use(locales);
  // setlocale returns a pointer into storage that a later call may overwrite, so the name is
  // copied into a string before the locale is changed.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "fr_FR.UTF-8"), nullptr);
  struct Case {
    wxString got;
    const char* want;
  };
  // The texts are made here, in the initialisers, while the French locale is active; the
  // comparisons run later. Six significant digits turn 116.3974 into 116.397 and switch to an
  // exponent at 1e6. The alpha 128 is written as 128 / 255 = 0.502.
  const Case cases[] = {
      {Significant6Text(-180), "-180"},        {Significant6Text(116.3974), "116.397"},
      {Significant6Text(116.397), "116.397"},  {Significant6Text(1e6), "1e+06"},
      {Significant6Text(0.000012345), "1.2345e-05"},
      {FixedText(-224), "-224.000000"},        {FixedText(91.30993247402023), "91.309932"},
      {FixedText(0.5, 3), "0.500"},            {IntText(-1234567), "-1234567"},
      {ColourToText(wxColour(1, 2, 3, 128)), "rgba(1, 2, 3, 0.502)"},
  };
  std::setlocale(LC_ALL, before.c_str());
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// A name is used only for an opaque colour: white with alpha 0 is written with its components, so
// the transparency isn't lost.
TEST(SettingsText, ColoursAreWrittenByNameOrComponents) {
  EXPECT_EQ(ColourToText(wxColour(255, 255, 255)), "white");
  EXPECT_EQ(ColourToText(wxColour(0, 0, 0)), "black");
  EXPECT_EQ(ColourToText(wxColour(0, 0, 255)), "blue");
  EXPECT_EQ(ColourToText(wxColour(45, 91, 141)), "rgb(45, 91, 141)");
  EXPECT_EQ(ColourToText(wxColour(255, 255, 255, 0)), "rgba(255, 255, 255, 0.000)");
}

// For a text that doesn't parse, r, g, b and a hold the colour the test started with, 9, 9, 9 and
// opaque.
struct ColourCase {
  const char* name;
  const char* text;
  bool parses;
  unsigned char r, g, b, a;
};
const ColourCase kColours[] = {
    {"Rgb", "rgb(0, 0, 255)", true, 0, 0, 255, 255},
    {"Hex", "#0000FF", true, 0, 0, 255, 255},
    {"LowerHex", "#2d5b8d", true, 45, 91, 141, 255},
    {"Name", "white", true, 255, 255, 255, 255},
    {"UpperName", "BLUE", true, 0, 0, 255, 255},
    {"Rgba", "rgba(1, 2, 3, 0.502)", true, 1, 2, 3, 128},
    {"UnknownWord", "bluish", false, 9, 9, 9, 255},
    {"Empty", "", false, 9, 9, 9, 255},
    {"ShortHex", "#00F", false, 9, 9, 9, 255},
};
class ColourTexts : public ::testing::TestWithParam<ColourCase> {};
// The return value and the colour are checked together: a text that is refused must leave the
// caller's colour as it was.
TEST_P(ColourTexts, ParseOrLeaveTheColour) {
  const ColourCase& c = GetParam();
  wxColour colour(9, 9, 9);
  EXPECT_EQ(ColourFromText(c.text, colour), c.parses);
  EXPECT_EQ(colour, wxColour(c.r, c.g, c.b, c.a));
}
// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(All, ColourTexts, ::testing::ValuesIn(kColours),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(SettingsText, FontCodesMapBothWays) {
  struct Case {
    int weight_code, style_code;
    wxFontWeight weight;
    wxFontStyle style;
  };
  for (const Case c : {Case{90, 90, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL},
                       Case{91, 93, wxFONTWEIGHT_LIGHT, wxFONTSTYLE_ITALIC},
                       Case{92, 94, wxFONTWEIGHT_BOLD, wxFONTSTYLE_SLANT}}) {
    const wxFont f = MakeFont("Arial", 12, c.weight_code, c.style_code);
    ASSERT_TRUE(f.IsOk());
    EXPECT_EQ(f.GetWeight(), c.weight);
    EXPECT_EQ(f.GetStyle(), c.style);
    EXPECT_EQ(FontWeightCode(f), c.weight_code);
    EXPECT_EQ(FontStyleCode(f), c.style_code);
  }
  // Other codes read as normal; wx 3.2's numeric weights (400, 700) are not codes.
  for (int code : {0, 400, 700, 93, -1}) {
    // 93 is a style code (italic) but no weight code, so as a weight it falls back to normal like
    // the others.
    EXPECT_EQ(FontWeightFromCode(code), wxFONTWEIGHT_NORMAL) << code;
  }
  EXPECT_EQ(FontStyleFromCode(92), wxFONTSTYLE_NORMAL);
  const wxFont semibold(wxFontInfo(10).Weight(wxFONTWEIGHT_SEMIBOLD));
  // Semibold has no code of its own and is stored as bold, so it reads back as bold.
  EXPECT_EQ(FontWeightCode(semibold), 92);
  const wxFont unknown = MakeFont("No Such Face 53", 10, 90, 90);
  ASSERT_TRUE(unknown.IsOk());
  EXPECT_EQ(unknown.GetFaceName(), "No Such Face 53") << "the stored face is kept";
}

TEST(SettingsText, XmlEscapeCoversTheFiveSpecialCharacters) {
  EXPECT_EQ(XmlEscape("a&b<c>d\"e'f g\xC3\xA9"), "a&amp;b&lt;c&gt;d&quot;e&apos;f g\xC3\xA9");
  // Escaping isn't idempotent: the ampersand of "&amp;" is escaped again, so a value must be
  // escaped once for each level of markup it is put into.
  EXPECT_EQ(XmlEscape(XmlEscape("&")), "&amp;amp;");
}

TEST(SettingsText, TemplatesAreFilledOnceFromLeftToRight) {
  const TemplateKeys keys = {{"KEY_A", "[KEY_B]"}, {"KEY_B", "b"}, {"KEY_AB", "long"}};
  // An inserted value isn't searched again, so the "[KEY_B]" put in for KEY_A stays. At "KEY_ABz"
  // the longer KEY_AB wins over KEY_A, although it is listed last, and gives "longz".
  EXPECT_EQ(FillTemplate("x KEY_A y KEY_B KEY_ABz KEY_A", keys), "x [KEY_B] y b longz [KEY_B]");
  EXPECT_EQ(FillTemplate("", keys), "");
  EXPECT_EQ(FillTemplate("no keys", {}), "no keys");
}

// Plain wx colours and fonts share reference-counted data when copied. IsSameAs compares the data
// pointers and == compares the values, so a copy must fail the first and pass the second.
TEST(SettingsText, CopiesShareNoColourOrFontData) {
  const PublishColour colour = wxColour(10, 20, 30);
  const PublishColour copy = colour;
  EXPECT_FALSE(copy.IsSameAs(colour)) << "one data object behind both";
  EXPECT_EQ(copy, colour);
  PublishFont font = MakeFont("Arial", 10, 92, 90);
  PublishFont font_copy(font);
  EXPECT_FALSE(font_copy.IsSameAs(font));
  EXPECT_EQ(font_copy.GetWeight(), wxFONTWEIGHT_BOLD);
  PublishColour invalid;
  const PublishColour invalid_copy = invalid;
  EXPECT_FALSE(invalid_copy.IsOk()) << "an invalid colour stays invalid";
}

}  // namespace
