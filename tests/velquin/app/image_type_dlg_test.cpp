// The lens-type dialog: its preselected choice, the radio buttons' lens types, its four
// pictures, and the answer through the real prompts when shown modally; the folder chooser of
// the prompts for runs without a user.
#include <gtest/gtest.h>

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "support/panel_fixture.h"
#include "velquin/app/image_type_dlg.h"
#include "velquin/app/ui_prompts.h"

namespace {

// Opens the lens-type dialog on its own to read its choice and layout, then through the prompts to
// check what a caller gets back. In the first two tests the dialog is not shown modally, so the
// controls are found by id and GetLensType is read at once. The ImageTypePrompt tests put the real
// prompts in force and set up a WhenModal handler before the blocking call; the handler then
// answers from inside the modal loop. The last two tests need no window and check prompts that
// answer by cancelling.
void Choose(ImageTypeDlg& dlg, int id) {
  auto* radio = wxDynamicCast(dlg.FindWindow(id), wxRadioButton);
  ASSERT_NE(radio, nullptr) << id;
  VQ::Test::SelectRadio(radio);
}

// The control ids run in step with the lens types: type = id - 6799, so 6800 gives 1, 6799 gives 0
// and the preselected 6802 gives 3.
TEST(ImageTypeDlg, NormalLensUnlessAnotherIsChosen) {
  ImageTypeDlg dlg(nullptr, "Image Type", wxSize(300, -1));
  EXPECT_EQ(dlg.GetLensType(), 3);
  EXPECT_TRUE(wxDynamicCast(dlg.FindWindow(6802), wxRadioButton)->GetValue());
  EXPECT_NE(dlg.FindWindow(wxID_OK), nullptr);
  EXPECT_EQ(dlg.FindWindow(wxID_CANCEL), nullptr) << "no Cancel button";
  Choose(dlg, 6800);
  EXPECT_EQ(dlg.GetLensType(), 1);
  Choose(dlg, 6799);
  EXPECT_EQ(dlg.GetLensType(), 0);
  Choose(dlg, 6801);
  EXPECT_EQ(dlg.GetLensType(), 2);
}

// Each lens row: a 53 x 79 picture, then its radio button; the pictures differ.
TEST(ImageTypeDlg, EveryChoiceSitsBesideItsPicture) {
  ImageTypeDlg dlg(nullptr, "Image Type", wxSize(300, -1));
  std::vector<wxImage> pictures;
  for (int id = 6799; id <= 6802; ++id) {
    wxWindow* radio = dlg.FindWindow(id);
    ASSERT_NE(radio, nullptr);
    wxSizer* row = radio->GetContainingSizer();
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->GetItemCount(), 2u) << id;
    // The cast on 0 picks the index overload of GetItem; a plain 0 could also be taken as a null
    // window or sizer pointer and would not compile.
    auto* picture = dynamic_cast<wxStaticBitmap*>(row->GetItem(std::size_t(0))->GetWindow());
    ASSERT_NE(picture, nullptr) << id;
    EXPECT_EQ(row->GetItem(1)->GetWindow(), radio);
    const wxBitmap bitmap = picture->GetBitmap();
    ASSERT_TRUE(bitmap.IsOk()) << id;
    EXPECT_EQ(bitmap.GetWidth(), 53);
    EXPECT_EQ(bitmap.GetHeight(), 79);
    pictures.push_back(bitmap.ConvertToImage());
  }
  // Compares each pair once, six pairs for four pictures; an empty difference box would mean that
  // two lenses show the same picture.
  for (std::size_t a = 0; a < pictures.size(); ++a) {
    for (std::size_t b = a + 1; b < pictures.size(); ++b) {
      EXPECT_FALSE(VQ::Test::DifferenceBox(pictures[a], pictures[b]).IsEmpty()) << a << b;
    }
  }
}

// Keeps the prompts that the base fixture put in force and installs real_ over them for the length
// of one test.
class ImageTypePrompt : public VQ::Test::PanelTest {
 protected:
  // The real prompts, not the fixture's script.
  void SetUp() override {
    // The base set-up has to run first, so that what Install returns is the fixture's own prompts.
    PanelTest::SetUp();
    scripted_ = velquin::UiPrompts::Install(&real_);
  }
  void TearDown() override {
    // Undone in reverse order: real_ is a member of this fixture and must not stay installed once
    // the fixture is destroyed.
    velquin::UiPrompts::Install(scripted_);
    PanelTest::TearDown();
  }
  velquin::DialogPrompts real_;
  velquin::UiPrompts* scripted_ = nullptr;
};

TEST_F(ImageTypePrompt, OkUntouchedAnswersTheNormalLens) {
  VQ::Test::WhenModal<ImageTypeDlg> answer(
      [](ImageTypeDlg& d) { VQ::Test::Click(d.FindWindow(wxID_OK)); });
  // No lens has type -1, so a 3 afterwards must have been written by the prompt.
  int type = -1;
  EXPECT_TRUE(velquin::UiPrompts::Get().ChooseImageType(frame(), type));
  EXPECT_TRUE(answer.done());
  EXPECT_EQ(type, 3);
}

// The dialog's first note says why it asks: the Exif data missing, or what the note gives.
TEST_F(ImageTypePrompt, TheNoteSaysWhyItAsks) {
  auto notes_of = [](ImageTypeDlg& d) {
    std::vector<wxString> texts;
    // Children come in the order they were created, so index 0 is the dialog's first text.
    for (wxWindow* child : d.GetChildren()) {
      if (auto* text = wxDynamicCast(child, wxStaticText)) texts.push_back(text->GetLabel());
    }
    return texts;
  };
  const wxString why = "The EXIF data of the image(s) gives no focal length.";
  for (const wxString& note : {wxString(), why}) {
    std::vector<wxString> texts;
    VQ::Test::WhenModal<ImageTypeDlg> answer([&](ImageTypeDlg& d) {
      texts = notes_of(d);
      VQ::Test::Click(d.FindWindow(wxID_OK));
    });
    int type = -1;
    EXPECT_TRUE(velquin::UiPrompts::Get().ChooseImageTypeFor(frame(), note, type));
    EXPECT_TRUE(answer.done());
    // Fatal, because the next two checks index into the list.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], note.empty() ? wxString("EXIF data was not found in the image(s).") : why);
    EXPECT_EQ(texts[1], "Please select the image type!");
  }
}

TEST_F(ImageTypePrompt, TheCloseBoxIsNoAnswer) {
  wxString caption;
  VQ::Test::WhenModal<ImageTypeDlg> answer([&](ImageTypeDlg& d) {
    caption = d.GetTitle();
    // Picks lens type 0 before closing, so a close wrongly taken as an answer would show up as 0
    // instead of -1.
    VQ::Test::SelectRadio(wxDynamicCast(d.FindWindow(6799), wxRadioButton));
    d.Close();
  });
  int type = -1;
  EXPECT_FALSE(velquin::UiPrompts::Get().ChooseImageType(frame(), type));
  EXPECT_TRUE(answer.done());
  EXPECT_EQ(type, -1) << "left as it was";
  EXPECT_EQ(caption, "Image Type");
}

// Escape is the close box: no answer (the dialog's one button is OK, which it must not take).
TEST_F(ImageTypePrompt, EscapeIsNoAnswer) {
  VQ::Test::WhenModal<ImageTypeDlg> answer([](ImageTypeDlg& d) {
    // A char-hook event travels up from the control to its parents, so sending it to a radio
    // button lets the dialog handle it as it would a real key press.
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(d.FindWindow(6802));
    d.FindWindow(6802)->GetEventHandler()->ProcessEvent(escape);
  });
  int type = -1;
  EXPECT_FALSE(velquin::UiPrompts::Get().ChooseImageType(frame(), type));
  EXPECT_TRUE(answer.done());
  EXPECT_EQ(type, -1);
}

TEST(StderrPrompts, TheFolderChooserCancels) {
  velquin::StderrPrompts prompts;
  EXPECT_EQ(prompts.SelectFolder(nullptr, "pick directory", "/tmp"), "");
}

TEST(StderrPrompts, TheSaveChooserCancels) {
  velquin::StderrPrompts prompts;
  EXPECT_EQ(prompts.SelectSaveFile(nullptr, "Export mask image", "/tmp/mask.png",
                                   "mask file (*.png)|*.png"),
            "");
  velquin::UiPrompts* base = &prompts;
  // The qualified name switches off virtual dispatch, so this runs the base class's own version
  // and not the one StderrPrompts may supply.
  EXPECT_EQ(base->UiPrompts::SelectSaveFile(nullptr, "t", "n", "f"), "")
      << "a stand-in that does not script it cancels";
}

}  // namespace
