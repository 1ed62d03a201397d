// The TIFF options through the output panel's bit-depth link: the depths offered up to the
// given one, what OK and Cancel hand back, and the preselected compression.
#include "velquin/stitchsettings/tiff_options_dlg.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>

#include "support/panel_fixture.h"
#include "support/temp_dir.h"
#include "velquin/stitchsettings/save_pano_panel.h"
#include "velquin/stitchsettings/stitch_settings_ids.h"
#include "vqwidgets/controls/hyperlink_ctrl.h"

namespace {

namespace Ids = velquin::SavePanoIds;

// Checks the TIFF options both through the output panel's bit-depth link and in the dialog alone.
// Each table row hosts a panel with stored parameters, clicks the link, and answers the modal
// dialog from a callback that was set up beforehand. The result is then read back from the link's
// label and, after TransferToParams, from the panel's record. The last tests cover the dialog's
// starting values and a link click with another format.
struct TiffCase {
  const char* label;
  int given;
  std::vector<wxString> entries;
  // A position in entries, which is the last one in these rows because the list stops at the given
  // depth: 16 gives position 1.
  int preselected;
  int choose;  // the entry picked before the button, -1 none
  bool ok;
  int depth;        // what the record then saves
  int compression;  // picked 0 on OK, else the stored 1
};
// The cancelled row picks 8 bits and compression 0 like an accepted one, yet has to keep 16 and 1.
const TiffCase kTiff[] = {
    {"EightOffersOnlyEight", 8, {"8bits"}, 0, -1, true, 8, 0},
    {"SixteenLoweredToEight", 16, {"8bits", "16bits"}, 1, 0, true, 8, 0},
    {"SixteenKept", 16, {"8bits", "16bits"}, 1, -1, true, 16, 0},
    {"ThirtyTwoKept", 32, {"8bits", "16bits", "32bits"}, 2, -1, true, 32, 0},
    {"CancelChangesNothing", 16, {"8bits", "16bits"}, 1, 0, false, 16, 1},
};

class TiffOptions : public VQ::Test::PanelTest,
                    public ::testing::WithParamInterface<TiffCase> {};

TEST_P(TiffOptions, ThroughTheBitDepthLink) {
  const TiffCase& c = GetParam();
  VQ::Test::TempDir out;
  SavePanoParams params;
  // Format 3 is the one for which the link opens the dialog; the last test uses 0, where it
  // doesn't.
  params.Format = 3;
  params.BitDepth = c.given;
  // Differs from the 0 picked in the dialog, so the saved value tells OK from Cancel.
  params.CompressType = 1;
  params.FileName = "pano_";
  params.FilePath = wxString::FromUTF8(out.path());
  auto* panel = Host<SavePanoPanel>(params);
  auto* link = VQ::Test::Find<VQ::Widgets::vqHyperlinkCtrl>(panel, Ids::kBitDepth);
  ASSERT_NE(link, nullptr);

  std::vector<wxString> entries;
  // No entry has position -1, so a value left from here can't pass for a real selection.
  int preselected = -1, compression = -1;
  wxString caption;
  // Set up before the click, because the link's handler stays in the modal loop until this
  // callback presses a button.
  VQ::Test::WhenModal<TiffOptionsDlg> answer([&](TiffOptionsDlg& d) {
    caption = d.GetTitle();
    entries.clear();
    for (unsigned i = 0; i < d.GetBitDepthChoice()->GetCount(); ++i) {
      entries.push_back(d.GetBitDepthChoice()->GetString(i));
    }
    preselected = d.GetBitDepthChoice()->GetSelection();
    compression = d.GetCompressionChoice()->GetSelection();
    // SetSelection raises no choice event, so the new depth counts only if the dialog reads the
    // control itself.
    if (c.choose >= 0) d.GetBitDepthChoice()->SetSelection(c.choose);
    d.GetCompressionChoice()->SetSelection(0);
    VQ::Test::Click(d.FindWindow(c.ok ? wxID_OK : wxID_CANCEL));
  });
  VQ::Widgets::vqHyperlinkEvent click(link, Ids::kBitDepth);
  link->GetEventHandler()->ProcessEvent(click);
  ASSERT_TRUE(answer.done());
  EXPECT_EQ(caption, "Tiff Options");
  EXPECT_EQ(entries, c.entries);
  EXPECT_EQ(preselected, c.preselected);
  EXPECT_EQ(compression, 1) << "the opener's stored compression";
  EXPECT_EQ(link->GetLabel(), wxString::Format("%dBits/Channel", c.depth));
  // The record is read only after this transfer has succeeded; the label above has changed
  // already.
  ASSERT_TRUE(panel->TransferToParams());
  EXPECT_EQ(panel->GetParams().BitDepth, c.depth);
  EXPECT_EQ(panel->GetParams().CompressType, c.compression);
}
// The row's label becomes part of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(All, TiffOptions, ::testing::ValuesIn(kTiff),
                         [](const auto& i) { return std::string(i.param.label); });

class TiffDialog : public VQ::Test::PanelTest {};

TEST_F(TiffDialog, StartsWithoutCompressionUntilTheOpenerChooses) {
  // Never shown, so no modal loop is needed to read its controls.
  TiffOptionsDlg dialog(frame(), 16, "Tiff Options");
  EXPECT_EQ(dialog.GetCompressionChoice()->GetCount(), 3u);
  EXPECT_EQ(dialog.GetCompressionChoice()->GetStringSelection(), "None");
  EXPECT_EQ(dialog.GetCompressionChoice()->GetString(2), "Packbits");
  EXPECT_EQ(dialog.GetBitDepth(), 16);
  // GetBitDepth follows the selection at once, without OK: position 0 turns 16 into 8.
  dialog.GetBitDepthChoice()->SetSelection(0);
  EXPECT_EQ(dialog.GetBitDepth(), 8);
}

TEST_F(TiffDialog, TheLinkOpensNothingUnlessTiffIsChosen) {
  VQ::Test::TempDir out;
  SavePanoParams params;
  params.Format = 0;
  params.BitDepth = 16;
  params.FilePath = wxString::FromUTF8(out.path());
  auto* panel = Host<SavePanoPanel>(params);
  auto* link = VQ::Test::Find<VQ::Widgets::vqHyperlinkCtrl>(panel, Ids::kBitDepth);
  VQ::Widgets::vqHyperlinkEvent click(link, Ids::kBitDepth);
  link->GetEventHandler()->ProcessEvent(click);  // would block in a modal loop otherwise
  EXPECT_EQ(VQ::Test::FindModalDialog<TiffOptionsDlg>(), nullptr);
  EXPECT_EQ(link->GetLabel(), "16Bits/Channel");
}

}  // namespace
