// The output dialog in the fake document's frame: quality and format rows, the Save button
// that follows the file name, the name check and the overwrite question, the folder choices
// and Reset; Save runs inside the dialog's modal loop.
#include "velquin/stitchsettings/output_pano_dlg.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include "support/panel_fixture.h"
#include "support/temp_dir.h"
#include "velquin/app/velquin_app.h"
#include "velquin/stitchsettings/save_pano_panel.h"
#include "velquin/stitchsettings/stitch_settings_ids.h"
#include "vqwidgets/controls/custom_button.h"
#include "vqwidgets/controls/hyperlink_ctrl.h"

namespace {

namespace Ids = velquin::SavePanoIds;
using VQ::Test::Find;

// Hosts the real dialog under the fixture's frame and answers its messages from scripted prompts.
// Output and source photos have separate folders, so a test can tell which of the two the dialog
// shows and numbers its names from.
class OutputDialog : public VQ::Test::PanelTest {
 protected:
  SavePanoParams Stored() const {
    SavePanoParams p;
    // Gives a path inside source_ without creating the file; the tests here need its folder, which
    // the same-path option switches to.
    p.SourcePath = wxString::FromUTF8(source_.file("IMG_1.jpg"));
    p.Format = 0;
    p.JpegCompression = 95;
    p.BitDepth = 16;
    p.CompressType = 2;
    p.Resolution = 300.0;
    p.FileName = "pano_";
    p.FilePath = wxString::FromUTF8(out_.path());
    return p;
  }
  template <class W>
  static W* Control(OutputPanoDlg& dialog, int id) {
    // Searches from the panel, not the dialog, so an id shared with one of the dialog's own
    // buttons cannot return the wrong window.
    return Find<W>(dialog.GetPanel(), id);
  }
  // The dialog's own button (the panel's controls reuse the small ids).
  static wxWindow* Button(OutputPanoDlg& dialog, int id) {
    // GetChildren lists direct children, so the panel's controls, one level deeper, are never
    // compared. The result is null when no button has the id.
    for (wxWindow* child : dialog.GetChildren()) {
      if (child->GetId() == id && dynamic_cast<wxButton*>(child)) return child;
    }
    return nullptr;
  }
  // Shows the dialog modally, runs `steps` inside its loop, and returns its result.
  static int RunModal(OutputPanoDlg& dialog, std::function<void(OutputPanoDlg&)> steps) {
    // Must exist before ShowModal, which does not return until the dialog ends. The steps
    // therefore have to close the dialog themselves, and done() then confirms that they ran.
    VQ::Test::WhenModal<OutputPanoDlg> when(std::move(steps));
    const int result = dialog.ShowModal();
    EXPECT_TRUE(when.done());
    return result;
  }

  VQ::Test::TempDir out_, source_;
};

// The same round trip as in the presenter's test, here through real controls: 95 opens as level 9
// and OK saves 90. The stored depth of 16 is written as 8, since the format is JPEG.
TEST_F(OutputDialog, OpensWithTheStoredQualityAndSavesItInTens) {
  OutputPanoDlg dialog(frame(), Stored(), "Save Panoramic Image");
  EXPECT_EQ(Control<wxTextCtrl>(dialog, Ids::kQuality)->GetValue(), "9");
  EXPECT_EQ(Control<wxSlider>(dialog, Ids::kQualitySlider)->GetValue(), 9);
  EXPECT_EQ(Control<wxChoice>(dialog, Ids::kQualityPreset)->GetStringSelection(), "Maximum");
  EXPECT_EQ(Control<wxTextCtrl>(dialog, Ids::kFileName)->GetValue(), "pano_1");
  EXPECT_EQ(Control<wxTextCtrl>(dialog, Ids::kDpi)->GetValue(), "300.00");
  EXPECT_EQ(RunModal(dialog, [](OutputPanoDlg& d) { VQ::Test::Click(Button(d, wxID_OK)); }),
            wxID_OK);
  // The dialog lives on the stack and outlasts its modal loop, so the record can still be read
  // after OK has closed it.
  const SavePanoParams& saved = dialog.GetParams();
  EXPECT_EQ(saved.JpegCompression, 90);
  EXPECT_EQ(saved.BitDepth, 8) << "a JPEG saves 8 bits";
  EXPECT_EQ(saved.FileName, "pano_1");
  EXPECT_EQ(saved.FilePath, out_.path());
}

TEST_F(OutputDialog, PngHidesTheQualityAndDepthRowsAndTheDialogShrinks) {
  OutputPanoDlg dialog(frame(), Stored(), "Save Panoramic Image");
  wxWindow* quality = Control<wxWindow>(dialog, Ids::kQuality);
  wxWindow* depth = Control<wxWindow>(dialog, Ids::kBitDepth);
  // IsShown reports the window's own flag and not whether it is visible on screen, so these checks
  // work although the dialog is never shown.
  EXPECT_TRUE(quality->IsShown());
  EXPECT_FALSE(depth->IsShown());
  // Taken while the quality row is still there; PNG shows neither row, so the dialog has to end up
  // lower than this.
  const int jpeg_height = dialog.GetSize().GetHeight();
  auto* format = Control<wxComboBox>(dialog, Ids::kFormat);
  VQ::Test::SelectItem(format, 2);
  EXPECT_FALSE(quality->IsShown());
  EXPECT_FALSE(depth->IsShown());
  EXPECT_LT(dialog.GetSize().GetHeight(), jpeg_height);
  VQ::Test::SelectItem(format, 3);
  EXPECT_FALSE(quality->IsShown());
  // TIFF brings the depth row back with the stored 16 bits; passing through PNG has not reduced it
  // to 8.
  EXPECT_TRUE(depth->IsShown());
  EXPECT_EQ(Control<VQ::Widgets::vqHyperlinkCtrl>(dialog, Ids::kBitDepth)->GetLabel(),
            "16Bits/Channel");
}

// Each format reads as written, without stray blanks, and its extension fits its field.
TEST_F(OutputDialog, FormatsAndExtensionsReadWhole) {
  OutputPanoDlg dialog(frame(), Stored(), "Save Panoramic Image");
  // The field widths measured below depend on the finished layout, so the dialog is really shown
  // first.
  ASSERT_TRUE(VQ::Test::ShowAndWait(&dialog));
  auto* format = Control<wxComboBox>(dialog, Ids::kFormat);
  auto* extension = Control<wxTextCtrl>(dialog, Ids::kExtension);
  ASSERT_NE(extension, nullptr);
  const char* const entries[][2] = {{"JPEG Image Format (*.jpeg;*.jpg)", ".jpg"},
                                    {"Photoshop (*.psd)", ".psd"},
                                    {"Portable Network Graphics (*.png)", ".png"},
                                    {"Tiff Image Format (*.tiff;*.tif)", ".tif"},
                                    {"Windows Bitmap (*.bmp)", ".bmp"}};
  // Stops the test on a mismatch, because the loop below indexes the list by these entries.
  ASSERT_EQ(format->GetCount(), std::size(entries));
  for (unsigned i = 0; i < std::size(entries); ++i) {
    EXPECT_EQ(format->GetString(i), entries[i][0]);
    VQ::Test::SelectItem(format, static_cast<int>(i));
    EXPECT_EQ(extension->GetValue(), entries[i][1]);
    // GetSizeFromTextSize adds the control's borders and margins to the width of the text, so the
    // result can be compared with the whole control's width.
    const int needed =
        extension->GetSizeFromTextSize(extension->GetTextExtent(entries[i][1])).x;
    EXPECT_GE(extension->GetSize().x, needed) << entries[i][1] << " is cut";
  }
}

TEST_F(OutputDialog, SaveFollowsTheFileNameOnceTheQueuedNewsArrives) {
  OutputPanoDlg dialog(frame(), Stored(), "Save Panoramic Image");
  // Opening the dialog fills in a name and queues its own notice. Handling that first ensures that
  // the later changes of the Save button come from the SetValue calls below.
  VQ::Test::PumpPending();
  wxWindow* save = Button(dialog, wxID_OK);
  ASSERT_TRUE(save->IsEnabled());
  auto* name = Control<wxTextCtrl>(dialog, Ids::kFileName);
  name->SetValue("");
  EXPECT_TRUE(save->IsEnabled()) << "the news is queued, not handled at once";
  // The button changes only once the event loop has delivered the notice, so the test pumps events
  // until the state is reached instead of checking straight away.
  EXPECT_TRUE(VQ::Test::PumpUntil([&] { return !save->IsEnabled(); }));
  name->SetValue("p");
  EXPECT_TRUE(VQ::Test::PumpUntil([&] { return save->IsEnabled(); }));
}

TEST_F(OutputDialog, RefusedNamesKeepTheDialogOpen) {
  OutputPanoDlg dialog(frame(), Stored(), "Save Panoramic Image");
  const char* const refused[] = {".x", "../x", "a/b", "a\tb", "  "};
  // IsModal is noted after each click. It turns false once a dialog has been told to close, so
  // true means that the refused name did not end it.
  std::vector<bool> stayed;
  const int result = RunModal(dialog, [&](OutputPanoDlg& d) {
    auto* name = Control<wxTextCtrl>(d, Ids::kFileName);
    // Pasted text passes the typing filter; Save checks the whole name.
    for (const char* text : refused) {
      name->SetValue(text);
      VQ::Test::Click(Button(d, wxID_OK));
      stayed.push_back(d.IsModal());
    }
    // A good name has to follow the refused ones, or nothing would end the modal loop and
    // ShowModal would not return.
    name->SetValue("pano_3");
    VQ::Test::Click(Button(d, wxID_OK));
  });
  EXPECT_EQ(result, wxID_OK);
  EXPECT_EQ(stayed, std::vector<bool>(std::size(refused), true));
  const auto messages = prompts().Of("message");
  // One message for each refused name; the final pano_3 adds none, as no such file exists in the
  // output folder.
  ASSERT_EQ(messages.size(), std::size(refused));
  for (const auto& m : messages) {
    EXPECT_EQ(m.text, "#0002001 Invalid file name or path.");
    EXPECT_EQ(m.caption, VelquinApp::GetAppTitle());
    EXPECT_EQ(m.style, wxOK | wxICON_ERROR);
    // The message is raised by the panel, which passes itself as the parent, and not by the dialog
    // around it.
    EXPECT_EQ(m.parent, dialog.GetPanel());
  }
  EXPECT_EQ(dialog.GetParams().FileName, "pano_3");
}

TEST_F(OutputDialog, AnExistingCubeFaceAsksAboutTheImageAndNoKeepsTheDialog) {
  // Only a cube face exists. It is enough to raise the question because the record is cubic with
  // conversion on, yet the text asks about pano_3.jpg.
  ASSERT_TRUE(VQ::Test::WriteFileText(out_.file("pano_3_top.jpg"), "x"));
  SavePanoParams params = Stored();
  params.IsCubic = true;
  params.ConvertToCube = true;
  OutputPanoDlg dialog(frame(), params, "Save Panoramic Image");
  EXPECT_TRUE(Control<wxCheckBox>(dialog, Ids::kCube)->IsEnabled());
  // Used in order, one for each click on Save: the No keeps the dialog open and the Yes closes it.
  prompts().message_answers = {wxNO, wxYES};
  bool stayed = false;
  const int result = RunModal(dialog, [&](OutputPanoDlg& d) {
    Control<wxTextCtrl>(d, Ids::kFileName)->SetValue("pano_3");
    VQ::Test::Click(Button(d, wxID_OK));
    // Has to be read between the two clicks, since the second one ends the dialog.
    stayed = d.IsModal();
    VQ::Test::Click(Button(d, wxID_OK));
  });
  EXPECT_TRUE(stayed) << "No keeps the dialog";
  EXPECT_EQ(result, wxID_OK);
  const auto questions = prompts().Of("message");
  // Two questions, as the second click checks the folder again and does not reuse the first
  // answer.
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].text, "#0002002 File " + wxString::FromUTF8(out_.file("pano_3.jpg")) +
                                   " already exists, would you like to replace it? ");
  EXPECT_EQ(questions[0].style, wxYES_NO | wxICON_QUESTION);
  EXPECT_EQ(dialog.GetParams().FileName, "pano_3");
  EXPECT_TRUE(dialog.GetParams().ConvertToCube);
}

// A compression still at 95 shows that the record was not written at all, because even an
// unchanged save would have turned it into 90. The typed name is dropped in the same way.
TEST_F(OutputDialog, CancelLeavesTheRecordAsGiven) {
  OutputPanoDlg dialog(frame(), Stored(), "Save Panoramic Image");
  const int result = RunModal(dialog, [](OutputPanoDlg& d) {
    Find<wxTextCtrl>(d.GetPanel(), Ids::kFileName)->SetValue("other");
    VQ::Test::Click(Button(d, wxID_CANCEL));
  });
  EXPECT_EQ(result, wxID_CANCEL);
  EXPECT_EQ(dialog.GetParams().FileName, "pano_");
  EXPECT_EQ(dialog.GetParams().JpegCompression, 95);
}

TEST_F(OutputDialog, TheFolderComesFromTheChooserOrTheSourcePhotos) {
  VQ::Test::TempDir chosen;
  // Each folder holds a different highest number, 6 here and 2 in the source folder, so the names
  // pano_7 and pano_3 prove which folder was searched.
  ASSERT_TRUE(VQ::Test::WriteFileText(chosen.file("pano_6.jpg"), "x"));
  ASSERT_TRUE(VQ::Test::WriteFileText(source_.file("pano_2.jpg"), "x"));
  OutputPanoDlg dialog(frame(), Stored(), "Save Panoramic Image");
  auto* browse = Control<VQ::Widgets::wxCustomButton>(dialog, Ids::kBrowse);
  auto* folder = Control<wxTextCtrl>(dialog, Ids::kFolder);
  auto* name = Control<wxTextCtrl>(dialog, Ids::kFileName);
  prompts().folder_answers = {wxString::FromUTF8(chosen.path())};
  // The browse button is a custom control with its own event type, so the click is built by hand
  // and sent through the button's handler with the button as its source.
  wxCommandEvent click(vqEVT_CUSTOMBUTTON_CLICKED, Ids::kBrowse);
  click.SetEventObject(browse);
  browse->GetEventHandler()->ProcessEvent(click);
  ASSERT_EQ(prompts().Of("folder").size(), 1u);
  EXPECT_EQ(prompts().Of("folder")[0].text, "pick directory");
  // For a folder prompt, the caption field of the record holds the starting folder.
  EXPECT_EQ(prompts().Of("folder")[0].caption, out_.path()) << "starts at the folder shown";
  EXPECT_EQ(folder->GetValue(), chosen.path());
  EXPECT_EQ(folder->GetToolTipText(), chosen.path());
  EXPECT_EQ(name->GetValue(), "pano_7");

  // Ticking the box overrides the folder just chosen, searches for a new name there and locks the
  // browse button.
  VQ::Test::SetCheck(Control<wxCheckBox>(dialog, Ids::kSamePath), true);
  EXPECT_EQ(folder->GetValue(), source_.path());
  EXPECT_EQ(name->GetValue(), "pano_3");
  EXPECT_FALSE(browse->IsEnabled());
  VQ::Test::SetCheck(Control<wxCheckBox>(dialog, Ids::kSamePath), false);
  EXPECT_TRUE(browse->IsEnabled());
  // Unticking frees the button, but the source folder stays; the dialog does not return to the
  // chosen one.
  EXPECT_EQ(folder->GetValue(), source_.path());
}

TEST_F(OutputDialog, ResetShowsTheOpeningValuesWithTheNextFreeName) {
  OutputPanoDlg dialog(frame(), Stored(), "Save Panoramic Image");
  // Choosing BMP hides the quality row, so the later IsShown check proves that Reset restores the
  // layout as well as the values.
  VQ::Test::SelectItem(Control<wxComboBox>(dialog, Ids::kFormat), 4);
  Control<wxTextCtrl>(dialog, Ids::kDpi)->SetValue("72");
  Control<wxTextCtrl>(dialog, Ids::kFileName)->SetValue("mine");
  VQ::Test::SetCheck(Control<wxCheckBox>(dialog, Ids::kOpenFolder), true);
  // Takes the name that was offered at opening, so Reset has to look again and arrives at pano_2.
  ASSERT_TRUE(VQ::Test::WriteFileText(out_.file("pano_1.jpg"), "x"));
  VQ::Test::Click(Button(dialog, Ids::kReset));
  EXPECT_EQ(Control<wxComboBox>(dialog, Ids::kFormat)->GetSelection(), 0);
  EXPECT_TRUE(Control<wxWindow>(dialog, Ids::kQuality)->IsShown());
  EXPECT_EQ(Control<wxTextCtrl>(dialog, Ids::kDpi)->GetValue(), "300.00");
  EXPECT_EQ(Control<wxTextCtrl>(dialog, Ids::kFileName)->GetValue(), "pano_2");
  EXPECT_FALSE(Control<wxCheckBox>(dialog, Ids::kOpenFolder)->GetValue());
}

}  // namespace
