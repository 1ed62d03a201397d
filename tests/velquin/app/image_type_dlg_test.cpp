// The lens-type dialog: its preselected choice and the radio buttons' lens types.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/radiobut.h>

#include "velquin/app/image_type_dlg.h"

namespace {

void Choose(ImageTypeDlg& dlg, int id) {
  auto* radio = wxDynamicCast(dlg.FindWindow(id), wxRadioButton);
  ASSERT_NE(radio, nullptr) << id;
  radio->SetValue(true);
  wxCommandEvent e(wxEVT_RADIOBUTTON, id);
  e.SetEventObject(radio);
  e.SetInt(1);
  radio->GetEventHandler()->ProcessEvent(e);
}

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

class DialogApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(DialogApp);

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  wxApp::SetInstance(new DialogApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return 2;
  const int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
