// The connectivity report of the match-point panel over four photos of which the second is
// disabled and the fourth orphaned: the verdict, the sections and their links, the clicks on
// an image and on a pair, the right strip's marks, and a language switch.
#include <gtest/gtest.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/grid.h>
#include <wx/stattext.h>

#include <utility>
#include <vector>

#include "support/locales.h"
#include "tests/velquin/sourceimages/source_images_fixtures.h"
#include "velquin/app/language_subject.h"
#include "velquin/app/velquin_app.h"
#include "velquin/sourceimages/match_points_panel.h"
#include "vqwidgets/notebook/notebook_bar.h"
#include "vqwidgets/notebook/tab_container.h"

namespace {

using VQ::Test::PumpPending;
using VQ::Test::PumpUntil;

// Compared character by character as the start of the report, so the space before the line break
// matters.
const char kFails[] =
    "Calculation of stitching parameters fails! It may be caused by: a) existing orphaned "
    "images; b) matching points of image pairs with big error or with less than 3 pairs; c) "
    "the fov value of image was not appropriate. Please try another stitch after adjusting "
    "the points. \n";

// Reads the report back as plain text and as a list of links, and feeds link clicks to the panel.
// Notices about the current image are collected in current_, so a test can tell a link that
// announces its photo from one that does not.
class Report : public SourceImagesTest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    frame()->Bind(vqEVT_MATCH_PANEL_CURRENT_IMAGE, &Report::OnCurrent, this);
  }
  void TearDown() override {
    frame()->Unbind(vqEVT_MATCH_PANEL_CURRENT_IMAGE, &Report::OnCurrent, this);
    ProjectTest::TearDown();
  }
  // Photos 1 to 4, the second disabled, 1 and 3 linked, 4 orphaned.
  void Open() {
    AddPhotos(4, {1});
    Link(0, 2, 5);
    panel_ = Host<MatchPointsPanel>();
    panel_->RefreshImageList(true);
    PumpPending();
    // Cleared after the pump, so notices posted during loading do not count as the result of a
    // click.
    current_.clear();
  }
  wxString Text() { return panel_->GetReport()->GetValue(); }
  // The links in the order written: their address and the text they show.
  std::vector<std::pair<wxString, wxString>> Links() {
    // Walks the text one character at a time and joins neighbours with the same address into one
    // link; an empty url means that the walk is outside a link. In "Orphaned Images:4 " only the 4
    // has an address, which gives the entry 4, 4.
    std::vector<std::pair<wxString, wxString>> links;
    wxRichTextCtrl* report = panel_->GetReport();
    wxString url, text;
    for (long pos = 0; pos <= report->GetLastPosition(); ++pos) {
      wxRichTextAttr attr;
      const bool styled = report->GetStyle(pos, attr) && attr.HasURL();
      if (styled && attr.GetURL() == url) {
        text += report->GetRange(pos, pos + 1);
        continue;
      }
      // The address has changed, so the link before this position is complete. This also covers a
      // link directly followed by another.
      if (!url.empty()) links.emplace_back(url, text);
      url = styled ? attr.GetURL() : wxString();
      text = styled ? report->GetRange(pos, pos + 1) : wxString();
      if (styled) {
        EXPECT_EQ(attr.GetTextColour(), wxColour(0, 0, 255)) << url;
        EXPECT_TRUE(attr.GetFontUnderlined()) << url;
      }
    }
    // A link that reaches the end of the text has no later character to close it, so it is added
    // here.
    if (!url.empty()) links.emplace_back(url, text);
    return links;
  }
  void ClickLink(const wxString& address) {
    wxTextUrlEvent click(panel_->GetReport()->GetId(), wxMouseEvent(wxEVT_LEFT_UP), 0, 1);
    // The address travels in the event's string; the range 0 to 1 given above is unrelated to the
    // link, so the panel has to go by the string.
    click.SetString(address);
    click.SetEventObject(panel_->GetReport());
    panel_->GetReport()->GetEventHandler()->ProcessEvent(click);
  }
  void OnCurrent(wxCommandEvent& event) { current_.push_back(event.GetInt()); }

  MatchPointsPanel* panel_ = nullptr;
  std::vector<int> current_;
};

// Photo 4 shares no points and is listed as orphaned, 1 and 3 form a group, and the disabled photo
// 2 appears nowhere. Headings without entries are still written.
TEST_F(Report, TellsTheOrphanAndTheGroupUnderTheFourHeadings) {
  Open();
  EXPECT_EQ(Text(), wxString(kFails) +
                        "> Orphaned Images:4 \n"
                        "> Linked Images:\n"
                        "  --1 3 \n"
                        "> Image pairs with less than 3 pairs of matching points:\n"
                        "> Image pairs with matching points in big error:");
  using Link = std::pair<wxString, wxString>;
  EXPECT_EQ(Links(), (std::vector<Link>{{"4", "4"}, {"1", "1"}, {"3", "3"}}));
}

// Photos 1 and 3 share no points directly, but both are linked to 2, which makes one group of
// three. The 3 points of the first pair are enough, as only fewer than 3 count as weak.
TEST_F(Report, EnoughPointsWhenEveryPhotoIsLinked) {
  AddPhotos(3);
  Link(0, 1, 3);
  Link(1, 2, 4);
  panel_ = Host<MatchPointsPanel>();
  panel_->RefreshImageList(true);
  EXPECT_TRUE(Text().StartsWith("Enough matching points!\n> Orphaned Images:\n")) << Text();
  EXPECT_TRUE(Text().Contains("> Linked Images:\n  --1 2 3 \n")) << Text();
}

TEST_F(Report, PairsOfTheDocumentAreLinkedByTheirNumbers) {
  Open();
  // Scripts the document's answer in ordinals, which the report has to turn into captions: 1, 2
  // becomes 3-4 and 0, 2 becomes 1-4. The group holding only ordinal 2 adds no link of its own.
  doc().connect_info = [](vqGetConnectInfoEvent& e) {
    e.Groups = {{0, 1}, {2}};
    e.WeakPairs = {{1, 2}};
    e.BigErrorPairs = {{0, 2}};
  };
  // Open has already written a report, so it must be asked for again once the answer is scripted.
  panel_->RefreshReport();
  EXPECT_TRUE(Text().StartsWith(kFails));
  EXPECT_TRUE(Text().EndsWith("points:3-4 \n> Image pairs with matching points in big error:1-4 "))
      << Text();
  using Link = std::pair<wxString, wxString>;
  EXPECT_EQ(Links(), (std::vector<Link>{{"1", "1"}, {"3", "3"}, {"3-4", "3-4"}, {"1-4", "1-4"}}));
}

// The address is a caption, so 4 leads to ordinal 2. Such a click also updates the left ordinal
// and posts the notice, as choosing the tab would.
TEST_F(Report, AnImageLinkTakesTheLeftTabWithTheWholeLeftRoad) {
  Open();
  ClickLink("4");
  EXPECT_EQ(panel_->GetLeftStrip()->GetSelection(), 2) << "the tab captioned 4";
  EXPECT_EQ(panel_->GetLeftOrdinal(), 2);
  ASSERT_TRUE(PumpUntil([&] { return !current_.empty(); }));
  EXPECT_EQ(current_, std::vector<int>{2});
  // A number that names no enabled photo selects nothing.
  ClickLink("2");
  EXPECT_EQ(panel_->GetLeftStrip()->GetSelection(), 2);
}

TEST_F(Report, APairLinkShowsThePairWithoutNotice) {
  Open();
  // Starts from photo 4 so that the pair link has a left tab to change. That choice posts a notice
  // of its own, which is pumped and cleared before the click.
  panel_->GetLeftStrip()->SetSelection(2);
  PumpPending();
  current_.clear();
  ClickLink("1-4");
  EXPECT_EQ(panel_->GetLeftStrip()->GetSelection(), 0);
  EXPECT_EQ(panel_->GetRightStrip()->GetSelection(), 2) << "the tab captioned 4, not ordinal 3";
  EXPECT_EQ(panel_->GetLeftOrdinal(), 2) << "a pair link keeps the left ordinal";
  // A missing notice can only be shown by waiting: the loop runs for the whole limit before
  // current_ is checked.
  PumpUntil([] { return false; }, 100);
  EXPECT_TRUE(current_.empty()) << "no notice to the source images panel";
  // The right strip marks the photos linked to the left one: 3 (ordinal 1) is linked to 1.
  VQ::Widgets::vqTabContainer* right = panel_->GetRightStrip()->GetTabContainer();
  EXPECT_FALSE(right->IsPageHighlighted(0));
  // The marks follow the new left photo 1, so 3 is marked although the right strip shows 4.
  EXPECT_TRUE(right->IsPageHighlighted(1));
  EXPECT_FALSE(right->IsPageHighlighted(2));
  EXPECT_EQ(panel_->GetPointTable()->GetNumberRows(), 0) << "1 and 4 share no points";
}

TEST_F(Report, ALanguageSwitchRewritesTheReportAndTheLabels) {
  const VQ::Test::TestLocales locales = VQ::Test::PrepareLocales({"fr_FR.UTF-8"});
  // Skipped where the French locale cannot be prepared, as the switch could not be tested there.
  if (!locales.ok) GTEST_SKIP() << locales.problem;
  const VQ::Test::UseLocales use(locales);
  VelquinApp::SetAppDir(VQ_APP_DIR);
  // Opened before the switch, so French text can only come from the rewrite that Notify sets off.
  Open();
  ASSERT_TRUE(VelquinApp::SelectLanguage(wxLANGUAGE_FRENCH_FRANCE));
  LanguageSubject::Instance()->Notify();
  // Copied while French is active; the language is released before the checks, which then work on
  // the copy.
  const wxString text = Text();
  VelquinApp::ReleaseLanguage();
  EXPECT_TRUE(text.StartsWith(wxString::FromUTF8("Le calcul des paramètres"))) << text;
  // FromUTF8 is needed for the accented letters, since a plain narrow literal would be converted
  // by the current locale.
  EXPECT_TRUE(text.Contains(
      wxString::FromUTF8("> Images orphelines :4 \n> Images liées :\n  --1 3 ")))
      << text;
  // Read after the release and still French: the label was set during Notify and keeps its text
  // until it is set again.
  EXPECT_EQ(panel_->GetPointTable()->GetColLabelValue(0), "Point gauche");
}

}  // namespace
