/*
 * Builds the shown dialog that property panels are tested in and records what they send to it.
 * SetUp installs the scripted prompts, writes the button images, and binds the handlers before the
 * dialog is shown; TearDown undoes this in reverse, with the host gone before the earlier prompts
 * return. The event getters handle the queue first and then return copies of the records.
 */
#include "panel_host.h"

#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

namespace VQ::Test {

bool WritePng(const std::string& path, int width, int height) {
  wxImage image(width, height);
  image.SetRGB(wxRect(0, 0, width, height), 40, 120, 200);
  return image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
}

void PanelHostTest::SetUp() {
  // The earlier prompts are kept because prompts_ dies with the fixture and must not stay
  // installed.
  previous_prompts_ = velquin::UiPrompts::Install(&prompts_);
  for (const char* name : {"btn1.png", "btn2.png", "btn3.png"}) {
    ASSERT_TRUE(WritePng(images_.file(name), 24, 16)) << name;
  }
  host_ = new wxDialog;
  // Set before the children are created, as the control-button dialog does.
  host_->SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
  ASSERT_TRUE(host_->Create(nullptr, wxID_ANY, "Control Button Settings", wxPoint(40, 40),
                            wxSize(900, 300)));
  host_->SetSizer(new wxBoxSizer(wxVERTICAL));
  host_->Bind(vqEVT_CONTROLBUTTON_POS, [this](vqControlButtonPosEvent& e) { pos_.push_back(e); });
  host_->Bind(vqEVT_CONTROLBUTTON_ANCHOR,
              [this](vqControlButtonPosEvent& e) { anchor_.push_back(e); });
  host_->Bind(vqEVT_CONTROLBUTTON_IMAGE, [this](wxCommandEvent& e) { image_.push_back(e); });
  ASSERT_TRUE(ShowAndWait(host_)) << "the host dialog never showed";
}

void PanelHostTest::TearDown() {
  if (host_) {
    {  // taken before the host goes
      SnapshotOnFailure shot(host_,
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // The reference turns null once the window is really destroyed. The handlers capture this
    // fixture, so the wait keeps the host from outliving it.
    wxWeakRef<wxWindow> gone(host_);
    DestroyTestWindow(host_);
    PumpUntil([&] { return !gone; });
    host_ = nullptr;
  }
  velquin::UiPrompts::Install(previous_prompts_);
}

void PanelHostTest::Place(wxWindow* panel) {
  host_->GetSizer()->Add(panel, wxSizerFlags(0).Expand());
  host_->Layout();
  PumpPending();
}

std::vector<vqControlButtonPosEvent> PanelHostTest::PosEvents() {
  // Posted events reach the handlers only when the queue runs.
  PumpPending();
  return pos_;
}

std::vector<vqControlButtonPosEvent> PanelHostTest::AnchorEvents() {
  PumpPending();
  return anchor_;
}

std::vector<wxCommandEvent> PanelHostTest::ImageEvents() {
  PumpPending();
  return image_;
}

void PanelHostTest::ClearEvents() {
  PumpPending();
  pos_.clear();
  anchor_.clear();
  image_.clear();
}

}  // namespace VQ::Test
