// The hint style dialog in a real window: its choices, what it shows for a font and colours,
// and what it gives back.
#include "publishdialogs/controlbuttons/hint_set_dlg.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/fontenum.h>

#include "publishdialogs/model/hint_style_rules.h"
#include "support/gui.h"
#include "vqwidgets/controls/toggle_ctrl.h"

namespace {

// Makes a fresh dialog for each test, so the lists start with nothing chosen unless the test loads
// a style.
class HintSetDialog : public VQ::Test::FrameTest {
 protected:
  void SetUp() override {
    VQ::Test::FrameTest::SetUp();
    dialog_.reset(new vqkHintSetDlg(frame(), "Hint Settings"));
  }
  void TearDown() override {
    // The dialog is a child of the frame and has to go first; the base TearDown takes care of the
    // frame.
    dialog_.reset();
    VQ::Test::FrameTest::TearDown();
  }
  VQ::Test::WindowPtr<vqkHintSetDlg> dialog_;
};

TEST_F(HintSetDialog, OffersTheSystemsFacesAndTheSizeList) {
  vqkHintSetDlg& d = *dialog_;
  EXPECT_EQ(d.GetName(), "dialog");
  EXPECT_EQ(d.GetTitle(), "Hint Settings");
  // Asks for the faces as the dialog is expected to: system encoding, not only fixed-width. They
  // are compared entry by entry, so the order counts too.
  const wxArrayString faces = wxFontEnumerator::GetFacenames(wxFONTENCODING_SYSTEM, false);
  // With an empty list the loop below would check nothing and still pass.
  ASSERT_FALSE(faces.empty()) << "no fonts (fonts-dejavu-core)";
  ASSERT_EQ(d.GetFaceChoice()->GetCount(), faces.size());
  for (unsigned i = 0; i < faces.size(); ++i) EXPECT_EQ(d.GetFaceChoice()->GetString(i), faces[i]);
  const auto& sizes = VQ::PublishDialogs::HintPointSizes();
  ASSERT_EQ(d.GetSizeChoice()->GetCount(), sizes.size());
  for (unsigned i = 0; i < sizes.size(); ++i) EXPECT_EQ(d.GetSizeChoice()->GetString(i), sizes[i]);
  EXPECT_EQ(d.GetFaceChoice()->GetSelection(), wxNOT_FOUND) << "nothing chosen before loading";
  EXPECT_EQ(d.GetSizeChoice()->GetSelection(), wxNOT_FOUND);
  EXPECT_EQ(d.GetTextColourPicker()->GetColour(), *wxBLACK);
  EXPECT_NE(d.FindWindow(wxID_OK), nullptr);
  EXPECT_NE(d.FindWindow(wxID_CANCEL), nullptr);
}

TEST_F(HintSetDialog, ShowsTheStyleAndGivesItBack) {
  vqkHintSetDlg& d = *dialog_;
  // Takes a face the machine really has, so the test does not depend on a particular font being
  // installed.
  const wxString face = d.GetFaceChoice()->GetString(0);
  const wxFont font(wxFontInfo(16).FaceName(face).Bold().Italic());
  // The colours go in as text, border, background. Nine different numbers make a swap of two
  // colours or two channels visible.
  ASSERT_TRUE(d.SetHintStyle(font, wxColour(1, 2, 3), wxColour(4, 5, 6), wxColour(7, 8, 9)));
  EXPECT_EQ(d.GetFaceChoice()->GetStringSelection(), face);
  EXPECT_EQ(d.GetSizeChoice()->GetStringSelection(), "16");
  EXPECT_TRUE(d.GetBoldToggle()->GetValue());
  EXPECT_TRUE(d.GetItalicToggle()->GetValue());
  EXPECT_EQ(d.GetTextColourPicker()->GetColour(), wxColour(1, 2, 3));
  EXPECT_EQ(d.GetBorderColourPicker()->GetColour(), wxColour(4, 5, 6));
  EXPECT_EQ(d.GetBackgroundColourPicker()->GetColour(), wxColour(7, 8, 9));

  // Starts from an unrelated font, so face, size, weight and style have to come from the controls.
  wxFont out = *wxNORMAL_FONT;
  wxColour t, b, g;
  ASSERT_TRUE(d.GetHintStyle(out, t, b, g));
  EXPECT_EQ(out.GetFaceName(), face);
  EXPECT_EQ(out.GetPointSize(), 16);
  EXPECT_EQ(out.GetWeight(), wxFONTWEIGHT_BOLD);
  EXPECT_EQ(out.GetStyle(), wxFONTSTYLE_ITALIC);
  EXPECT_EQ(t, wxColour(1, 2, 3));
  EXPECT_EQ(b, wxColour(4, 5, 6));
  EXPECT_EQ(g, wxColour(7, 8, 9));
}

TEST_F(HintSetDialog, WhatItDoesNotOfferFallsBackOnOk) {
  vqkHintSetDlg& d = *dialog_;
  const wxFont font(wxFontInfo(30).FaceName("No Such Face Here").Light());
  d.SetHintStyle(font, *wxRED, *wxGREEN, *wxBLUE);
  // Nothing is chosen because the dialog is fresh. After an earlier style the old choices would
  // stay, as the next test shows.
  EXPECT_EQ(d.GetFaceChoice()->GetSelection(), wxNOT_FOUND);
  EXPECT_EQ(d.GetSizeChoice()->GetSelection(), wxNOT_FOUND);
  EXPECT_FALSE(d.GetBoldToggle()->GetValue());
  // Passes the refused font itself as the one to fill in: face, 30 points and light weight must
  // all be replaced, not left standing.
  wxFont out = font;
  wxColour t, b, g;
  d.GetHintStyle(out, t, b, g);
  ASSERT_TRUE(out.IsOk());
  EXPECT_EQ(out.GetPointSize(), 8);
  EXPECT_EQ(out.GetWeight(), wxFONTWEIGHT_NORMAL);
  EXPECT_NE(out.GetFaceName(), "No Such Face Here");
}

TEST_F(HintSetDialog, AStyleNotOfferedKeepsTheChoicesAsTheyWere) {
  vqkHintSetDlg& d = *dialog_;
  const wxString face = d.GetFaceChoice()->GetString(0);
  // The first style sets both lists. The second has neither its face nor its size on offer, so
  // face and "12" stay chosen, and OK would give those back.
  d.SetHintStyle(wxFont(wxFontInfo(12).FaceName(face)), *wxBLACK, *wxBLACK, *wxBLACK);
  d.SetHintStyle(wxFont(wxFontInfo(30).FaceName("No Such Face Here")), *wxBLACK, *wxBLACK,
                 *wxBLACK);
  EXPECT_EQ(d.GetFaceChoice()->GetStringSelection(), face);
  EXPECT_EQ(d.GetSizeChoice()->GetStringSelection(), "12");
}

TEST_F(HintSetDialog, ClickingAToggleFlipsIt) {
  vqkHintSetDlg& d = *dialog_;
  ASSERT_TRUE(VQ::Test::ShowAndWait(&d));
  // The press alone flips the toggle; no button-up is sent.
  VQ::Test::SendMouse(d.GetItalicToggle(), wxEVT_LEFT_DOWN, {5, 5});
  EXPECT_TRUE(d.GetItalicToggle()->GetValue());
  wxFont out = *wxNORMAL_FONT;
  wxColour t, b, g;
  d.GetHintStyle(out, t, b, g);
  // Reads the style back to show that the clicked toggle, and not only a loaded font, decides the
  // result.
  EXPECT_EQ(out.GetStyle(), wxFONTSTYLE_ITALIC);
}

}  // namespace
