// The main frame's dialogs in real windows, reached through its commands: the advanced
// settings, the about window and the update check (against the loopback server), and the
// list control the shell lends to other windows.
#include <gtest/gtest.h>

#include <wx/animate.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/imaggif.h>
#include <wx/mstream.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/launcher.h"
#include "support/recording_launcher.h"
#include "support/env_restore.h"
#include "support/gui.h"
#include "support/loopback_http.h"
#include "support/temp_dir.h"
#include "velquin/app/configuration.h"
#include "velquin/app/paths.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/shell/about_splash_wnd.h"
#include "velquin/shell/adv_sets_dlg.h"
#include "velquin/shell/custom_list_ctrl.h"
#include "velquin/shell/frame_ids.h"
#include "velquin/shell/velquin_doc_manager.h"
#include "velquin/shell/velquin_frame.h"
#include "velquin/update/busy_animation.h"
#include "velquin/update/check_for_update_dlg.h"
#include "velquin/update/http_callback_relay.h"

namespace {

namespace Id = velquin::FrameIds;
using velquin::CAdvSetsDlg;
using velquin::CheckForUpdateDialog;
using VQ::Test::DoWhen;
using VQ::Test::HttpReply;
using VQ::Test::PumpUntil;

using Recorder = VQ::Test::RecordingLauncher;

// Takes the place of the real prompts while a test runs: no message box opens, so nothing blocks,
// and each call is answered with wxOK after its text, caption and style are recorded.
class Scripted : public velquin::UiPrompts {
 public:
  bool ChooseImageType(wxWindow*, int&) override { return false; }
  int ShowMessage(wxWindow*, const wxString& text, const wxString& caption, long style) override {
    messages.push_back(text.utf8_string());
    captions.push_back(caption.utf8_string());
    styles.push_back(style);
    return wxOK;
  }
  // The three vectors grow together in ShowMessage, so index 0 in each describes the same, first
  // message. ChooseImageType records nothing.
  std::vector<std::string> messages, captions;
  std::vector<long> styles;
};

// The modal dialog of that class shown now, if any.
template <class D>
D* Shown() {
  // Walks the application's open top-level windows. The IsModal test passes over a dialog that is
  // built but not running, and one that EndModal has already closed, so a null result also serves
  // as proof that a dialog has ended.
  for (wxWindow* w : wxTopLevelWindows) {
    if (auto* d = dynamic_cast<D*>(w); d && d->IsModal()) return d;
  }
  return nullptr;
}

// Hands the event straight to the button's handlers, from where it travels up to the dialog as a
// real press would. It is synchronous: when Click returns, the handlers have run, so the next line
// of a test can read their effect. The button must not be null, so a FindWindow passed in has to
// find its window.
void Click(wxWindow* button) {
  wxCommandEvent e(wxEVT_BUTTON, button->GetId());
  e.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(e);
}

class ShellDialogs : public ::testing::Test {
 protected:
  // The order matters. The environment comes first because the default folders are derived from
  // it, and the recording launcher and prompts are in place before the frame exists, so nothing it
  // does can reach the real ones.
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
    ::setenv("HOME", dir_.path().c_str(), 1);
    // The quotes keep the folder name, which contains a space, together in the shell.
    std::system(("mkdir -p '" + dir_.file("data/Zedadudazev Skeinmark/Professional") + "'").c_str());
    Configuration::Instance()->Language = VelquinApp::GetEnglishDescription();
    previous_launcher_ = VQ::Platform::InstallLauncher(&launcher_);
    previous_prompts_ = velquin::UiPrompts::Install(&prompts_);
    // The frame gets only a raw pointer to the manager, so the manager is built first and has to
    // outlive it.
    manager_ = std::make_unique<velquin::VelquinDocManager>();
    velquin::RegisterProjectTemplates(*manager_);
    frame_ = new velquin::VelquinFrame(manager_.get(), nullptr, wxID_ANY, "Tavelle Velquin");
    wxTheApp->SetTopWindow(frame_);
    ASSERT_TRUE(VQ::Test::ShowAndWait(frame_));
  }
  // Runs even when an assertion in SetUp failed, hence the null check on the frame. The documents
  // are closed by force, so that no unsaved change can hold up the end.
  void TearDown() override {
    manager_->Clear(true);
    if (frame_) frame_->Destroy();
    // Destroy on a top-level window only schedules its deletion; handling the pending events
    // carries it out. The manager may be released only after that.
    VQ::Test::PumpPending();
    wxTheApp->SetTopWindow(nullptr);
    manager_.reset();
    Configuration::DestroyInstance();
    // Both recorders are members of the fixture and die with it, so the earlier pointers have to
    // go back now, or the program would be left with dangling ones.
    velquin::UiPrompts::Install(previous_prompts_);
    VQ::Platform::InstallLauncher(previous_launcher_);
  }
  // Sends a menu command to the frame as if it had been chosen. For a command that opens a modal
  // dialog this returns only after the dialog has closed, so whatever is to happen inside the
  // dialog must be scheduled with DoWhen beforehand.
  void Command(int id) {
    wxCommandEvent e(wxEVT_MENU, id);
    e.SetEventObject(frame_);
    frame_->GetEventHandler()->ProcessEvent(e);
    VQ::Test::PumpPending();
  }
  std::string DataDir() const { return dir_.file("data/Zedadudazev Skeinmark/Professional"); }

  VQ::Test::TempDir dir_;
  // HOME and XDG_DATA_HOME point into dir_ during the test; back before dir_ goes.
  VQ::Test::EnvRestore env_{"HOME", "XDG_DATA_HOME"};
  Recorder launcher_;
  Scripted prompts_;
  VQ::Platform::Launcher* previous_launcher_ = nullptr;
  velquin::UiPrompts* previous_prompts_ = nullptr;
  std::unique_ptr<velquin::VelquinDocManager> manager_;
  velquin::VelquinFrame* frame_ = nullptr;
};

// ---- Advanced settings ----

// Runs command 6245 with `steps` done inside the dialog's modal run; false when it never
// showed.
bool WithAdvancedSettings(ShellDialogs& test, const std::function<void(CAdvSetsDlg&)>& steps,
                          const std::function<void(int)>& command) {
  bool shown = false;
  // Scheduled before the command is sent, because the command stays inside the dialog's modal loop
  // until `steps` closes it. `steps` therefore has to end the dialog itself, with OK or Cancel.
  DoWhen act([] { return Shown<CAdvSetsDlg>() != nullptr; }, [&] {
    CAdvSetsDlg* dlg = Shown<CAdvSetsDlg>();
    VQ::Test::ModalWatchdog watchdog(dlg);
    shown = true;
    steps(*dlg);
  });
  // The command comes in as a function because Command is a protected member of the fixture: the
  // test bodies can call it, this free function can't.
  command(Id::kAdvancedSettings);
  (void)test;
  return shown;
}

TEST_F(ShellDialogs, AdvancedSettingsShowTwoGroupsAndWriteBackOnOkOnly) {
  struct Case {
    int stored, after_ok;
  };
  // The dialog knows only a ticked or unticked box, so the exact interval is lost on OK: a stored
  // 7 ticks the box and comes back as 5, while 0 leaves it unticked and stays 0.
  for (const Case c : {Case{7, 5}, Case{0, 0}, Case{5, 5}}) {
    Configuration::Instance()->CheckForUpdateInterval = c.stored;
    Configuration::Instance()->TempPath = "/scratch/temp";
    Configuration::Instance()->Acceleration.PreferUsingGPU = true;
    bool update_hidden = false, blender_hidden = false, gpu_shown = false;
    wxString browse, title, path;
    // The values are copied into locals inside the dialog and compared afterwards, since the
    // dialog can no longer be asked once the command has returned.
    ASSERT_TRUE(WithAdvancedSettings(*this, [&](CAdvSetsDlg& dlg) {
      title = dlg.GetTitle();
      update_hidden = !dlg.GetUpdateBox()->IsShown();
      // IsShown asks for the control's own flag, so this holds only if the controls themselves are
      // hidden. The GPU box below is asked with IsShownOnScreen, which also needs every parent to
      // be shown.
      blender_hidden = !dlg.GetOwnBlenderRadio()->IsShown() && !dlg.GetSmartBlendPicker()->IsShown();
      gpu_shown = dlg.GetGpuBox()->IsShownOnScreen();
      browse = dlg.GetTempPicker()->GetPickerCtrl()->GetLabel();
      path = dlg.GetTempPicker()->GetPath();
      dlg.GetGpuBox()->SetValue(false);
      Click(dlg.FindWindow(wxID_OK));
    }, [&](int id) { Command(id); })) << c.stored;
    EXPECT_EQ(title, "Advanced Settings");
    EXPECT_TRUE(update_hidden && blender_hidden) << "built and hidden";
    EXPECT_TRUE(gpu_shown);
    EXPECT_EQ(browse, "Browse");
    EXPECT_EQ(path, "/scratch/temp");
    EXPECT_EQ(Configuration::Instance()->CheckForUpdateInterval, c.after_ok) << c.stored;
    EXPECT_FALSE(Configuration::Instance()->Acceleration.PreferUsingGPU);
    EXPECT_TRUE(prompts_.messages.empty());
  }
}

// On a machine without a usable GPU device the ticked choice says that the processor renders.
TEST_F(ShellDialogs, TheGpuChoiceSaysWhenNoDeviceIsThere) {
  // The device list is shared by the whole process, so the real one is kept here and put back at
  // the end of the test.
  const std::vector<GpuDeviceInfo> devices = VelquinApp::GetGpuDevices();
  Configuration::Instance()->Acceleration.PreferUsingGPU = true;
  GpuDeviceInfo device;
  device.deviceName = "Test device";
  for (const bool with_device : {false, true}) {
    velquin::SetGpuDevices(with_device ? std::vector<GpuDeviceInfo>{device}
                                       : std::vector<GpuDeviceInfo>{});
    bool ticked = false, noted = false;
    ASSERT_TRUE(WithAdvancedSettings(*this, [&](CAdvSetsDlg& dlg) {
      ticked = dlg.GetGpuBox()->GetValue();
      // The note sits in the GPU group beside the choice.
      for (wxWindow* w : dlg.GetGpuBox()->GetParent()->GetChildren()) {
        auto* text = dynamic_cast<wxStaticText*>(w);
        // Only a note that is really visible counts, so one that exists but is hidden is treated
        // as absent when a device is present.
        noted |= text && text->IsShownOnScreen() &&
                 text->GetLabel() ==
                     "No usable GPU device was found on this machine: panoramas are rendered "
                     "on the processor.";
      }
      Click(dlg.FindWindow(wxID_CANCEL));
    }, [&](int id) { Command(id); }));
    EXPECT_TRUE(ticked) << "the choice stays the user's";
    EXPECT_EQ(noted, !with_device);
  }
  velquin::SetGpuDevices(devices);
}

// With the external blender chosen and no program given, the first OK is refused with one message
// and the dialog stays open. Restoring the defaults switches back to the own blender, so the
// second OK is accepted and the configuration takes on the default values in place of "-y" and
// "/scratch/temp".
TEST_F(ShellDialogs, AnExternalBlenderWithoutItsProgramNeedsTheDefaults) {
  Configuration* c = Configuration::Instance();
  c->Blender.Default = false;
  c->Blender.SmartBlender.Path = "";
  c->Blender.SmartBlender.Param = "-y";
  c->TempPath = "/scratch/temp";
  // Each flag starts with the opposite of the value expected later, so a step that never ran can't
  // pass for a success.
  bool still_open = false, enabled_before = false, enabled_after = true;
  ASSERT_TRUE(WithAdvancedSettings(*this, [&](CAdvSetsDlg& dlg) {
    enabled_before = dlg.GetSmartBlendPicker()->IsEnabled() && dlg.GetParamBox()->IsEnabled();
    Click(dlg.FindWindow(wxID_OK));
    // An accepted OK would have ended the modal run, so a dialog that is still modal shows that
    // the values were refused.
    still_open = dlg.IsModal();
    Click(dlg.FindWindow(wxID_RESET));
    enabled_after = dlg.GetSmartBlendPicker()->IsEnabled() || dlg.GetParamBox()->IsEnabled();
    Click(dlg.FindWindow(wxID_OK));
  }, [&](int id) { Command(id); }));
  EXPECT_TRUE(enabled_before);
  EXPECT_TRUE(still_open);
  // Must stop the test on a mismatch, because the lines after it index the first message.
  ASSERT_EQ(prompts_.messages.size(), 1u);
  EXPECT_EQ(prompts_.messages[0], "#0002001 Invalid file name or path.");
  EXPECT_EQ(prompts_.captions[0], VelquinApp::GetAppTitle().utf8_string());
  EXPECT_TRUE(prompts_.styles[0] & wxICON_ERROR);
  EXPECT_FALSE(enabled_after);
  EXPECT_TRUE(c->Blender.Default);
  EXPECT_EQ(c->Blender.SmartBlender.Path, "");
  EXPECT_EQ(c->Blender.SmartBlender.Param, "-MinSize 0 -TSmooth 4 -WrapMode 1");
  EXPECT_EQ(c->TempPath, wxString::FromUTF8((DataDir() + "/temp").c_str()));
}

// The refused OK and the restored defaults touch only the dialog's controls. Cancel then drops
// them, so the configuration keeps its empty folder, its 7 and its "-z", although the picker
// already showed the default folder.
TEST_F(ShellDialogs, AnEmptyTemporaryFolderIsRefusedAndRestoreThenCancelChangesNothing) {
  Configuration* c = Configuration::Instance();
  c->TempPath = "";
  c->CheckForUpdateInterval = 7;
  c->Blender.SmartBlender.Param = "-z";
  wxString restored;
  ASSERT_TRUE(WithAdvancedSettings(*this, [&](CAdvSetsDlg& dlg) {
    Click(dlg.FindWindow(wxID_OK));
    Click(dlg.FindWindow(wxID_RESET));
    restored = dlg.GetTempPicker()->GetPath();
    Click(dlg.FindWindow(wxID_CANCEL));
  }, [&](int id) { Command(id); }));
  EXPECT_EQ(prompts_.messages.size(), 1u);
  EXPECT_EQ(restored, wxString::FromUTF8((DataDir() + "/temp").c_str()));
  EXPECT_EQ(c->TempPath, "");
  EXPECT_EQ(c->CheckForUpdateInterval, 7);
  EXPECT_EQ(c->Blender.SmartBlender.Param, "-z");
}

// A folder chosen with the button gets "temp" added, so "/" becomes "/temp" without a doubled
// separator. A path typed into the text field is taken as it stands, and it is this last value
// that OK stores.
TEST_F(ShellDialogs, AChosenFolderGetsItsTempSubFolderTypedTextStays) {
  Configuration::Instance()->TempPath = "/scratch/temp";
  wxString after_pick, after_root, after_typing;
  ASSERT_TRUE(WithAdvancedSettings(*this, [&](CAdvSetsDlg& dlg) {
    wxDirPickerCtrl* picker = dlg.GetTempPicker();
    // The cast succeeds only where the library uses its generic picker. The simulated pick below
    // depends on that class.
    auto* button = dynamic_cast<wxGenericDirButton*>(picker->GetPickerCtrl());
    ASSERT_NE(button, nullptr) << "the generic picker";
    // The button's folder chooser reports its choice as it does after a pick.
    auto pick = [&](const wxString& folder) {
      button->SetPath(folder);
      // Setting the button's path is not a pick by the user, so the change event that follows one
      // is sent by hand.
      wxFileDirPickerEvent e(wxEVT_DIRPICKER_CHANGED, button, button->GetId(), folder);
      button->GetEventHandler()->ProcessEvent(e);
    };
    pick(wxString::FromUTF8(dir_.path().c_str()));
    after_pick = picker->GetPath();
    pick("/");
    after_root = picker->GetPath();
    // SetValue sends a text event, as typing does; ChangeValue would change the text silently.
    picker->GetTextCtrl()->SetValue(wxString::FromUTF8(dir_.path().c_str()));
    after_typing = picker->GetPath();
    Click(dlg.FindWindow(wxID_OK));
  }, [&](int id) { Command(id); }));
  EXPECT_EQ(after_pick, wxString::FromUTF8((dir_.path() + "/temp").c_str()));
  EXPECT_EQ(after_root, "/temp");
  EXPECT_EQ(after_typing, wxString::FromUTF8(dir_.path().c_str()));
  EXPECT_EQ(Configuration::Instance()->TempPath, wxString::FromUTF8(dir_.path().c_str()));
}

// ---- About ----

TEST_F(ShellDialogs, TheAboutWindowEndsOnALeftOrRightClickOnly) {
  wxString text;
  wxSize size;
  long style = 0;
  bool after_middle = false;
  DoWhen act([] { return Shown<velquin::AboutSplashWnd>() != nullptr; }, [&] {
    auto* about = Shown<velquin::AboutSplashWnd>();
    VQ::Test::ModalWatchdog watchdog(about);
    text = about->GetText();
    size = about->GetSize();
    style = about->GetWindowStyleFlag();
    // Neither a middle click nor a movement may close the window. Both are sent before the left
    // click, so that the modal state can be read between them.
    VQ::Test::SendMouse(about, wxEVT_MIDDLE_DOWN, wxPoint(20, 20));
    VQ::Test::SendMouse(about, wxEVT_MOTION, wxPoint(22, 20));
    after_middle = about->IsModal();
    VQ::Test::SendMouse(about, wxEVT_LEFT_DOWN, wxPoint(20, 20));
  });
  Command(wxID_ABOUT);
  ASSERT_TRUE(act.done());
  EXPECT_EQ(text, "Version: 10.03.5436");
  EXPECT_EQ(size, wxSize(480, 300)) << "the picture's size";
  EXPECT_TRUE(style & wxSTAY_ON_TOP);
  EXPECT_TRUE(after_middle);
  EXPECT_EQ(Shown<velquin::AboutSplashWnd>(), nullptr);

  velquin::AboutSplashWnd alone(wxNullBitmap, "1.2", wxPoint(30, 130), frame_, wxString(),
                                wxSize(200, 160));
  // Scheduled before ShowModal, which doesn't return until the click has been delivered. The
  // condition waits for the modal run, since a click sent earlier would have nothing to end.
  DoWhen right([&] { return alone.IsModal(); },
               [&] { VQ::Test::SendMouse(&alone, wxEVT_RIGHT_DOWN, wxPoint(5, 5)); });
  VQ::Test::ModalWatchdog watchdog(&alone);
  EXPECT_EQ(alone.ShowModal(), wxID_OK);
}

TEST_F(ShellDialogs, WithoutAPictureOnlyTheVersionIsDrawn) {
  velquin::AboutSplashWnd about(wxNullBitmap, "1.2", wxPoint(30, 130), frame_, wxString(),
                                wxSize(200, 160));
  // The same canvas is painted once empty and once by Render, so the box around the differing
  // pixels is exactly what Render drew. It must begin no further left or up than the text position
  // (30, 130) and stay within the height of 160.
  const wxImage blank = VQ::Test::PaintToImage(wxSize(200, 160), [](wxDC&) {});
  const wxImage drawn = VQ::Test::PaintToImage(wxSize(200, 160), [&](wxDC& dc) { about.Render(dc); });
  const wxRect changed = VQ::Test::DifferenceBox(blank, drawn);
  ASSERT_FALSE(changed.IsEmpty()) << "the text is drawn";
  EXPECT_GE(changed.GetLeft(), 30);
  EXPECT_GE(changed.GetTop(), 130);
  EXPECT_LT(changed.GetBottom(), 160);
  about.Destroy();
}

// The version stands out from the picture under it: light on a dark picture, dark on a light one.
TEST_F(ShellDialogs, TheVersionContrastsWithThePicture) {
  // The weights add up to 1, so the result lies between 0 and 255. The dark picture comes to about
  // 34.5 and the light one to about 228.9.
  auto luminance = [](const wxColour& c) {
    return 0.299 * c.Red() + 0.587 * c.Green() + 0.114 * c.Blue();
  };
  for (const wxColour& picture : {wxColour(16, 32, 96), wxColour(230, 230, 220)}) {
    const wxBitmap bitmap = VQ::Test::SolidBitmap(200, 160, picture);
    velquin::AboutSplashWnd about(bitmap, "1.2", wxPoint(30, 130), frame_, wxString(),
                                  wxSize(200, 160));
    const wxImage drawn =
        VQ::Test::PaintToImage(wxSize(200, 160), [&](wxDC& dc) { about.Render(dc); });
    // Painting the bare picture for comparison cancels it out of the difference, which leaves only
    // the text.
    const wxImage plain = VQ::Test::PaintToImage(
        wxSize(200, 160), [&](wxDC& dc) { dc.DrawBitmap(bitmap, 0, 0, true); });
    const wxRect text = VQ::Test::DifferenceBox(plain, drawn);
    ASSERT_FALSE(text.IsEmpty()) << "the text is drawn";
    double farthest = 0;  // the text's pixel farthest in luminance from the picture
    for (int y = text.GetTop(); y <= text.GetBottom(); ++y)
      for (int x = text.GetLeft(); x <= text.GetRight(); ++x)
        farthest = std::max(farthest,
                            std::abs(luminance(VQ::Test::PixelAt(drawn, x, y)) - luminance(picture)));
    // The farthest pixel is used, not an average, because smoothed edges and the gaps between
    // letters are close to the picture. On the dark picture the limit can be met only by a pixel
    // lighter than about 134.5, on the light one only by a pixel darker than about 128.9.
    EXPECT_GT(farthest, 100) << "on " << VQ::Test::ColourText(picture);
    about.Destroy();
  }
}

// ---- The list control ----

TEST_F(ShellDialogs, ABlockedListKeepsItsSelectionsToItself) {
  // The owner's handlers go with its window.
  auto* owner = new wxWindow(frame_, wxID_ANY);
  auto* list = new velquin::CustomListCtrl(owner, wxID_ANY);
  list->AppendColumn("name");
  list->InsertItem(0, "a");
  list->InsertItem(1, "b");
  int selected = 0, deselected = 0;
  // Bound to the parent, so the counters see only those events that the list lets travel upwards.
  // A selection swallowed by the list leaves them unchanged.
  owner->Bind(wxEVT_LIST_ITEM_SELECTED, [&](wxListEvent&) { ++selected; });
  owner->Bind(wxEVT_LIST_ITEM_DESELECTED, [&](wxListEvent&) { ++deselected; });
  auto send = [&](wxEventType type) {
    wxListEvent e(type, list->GetId());
    e.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(e);
  };
  send(wxEVT_LIST_ITEM_SELECTED);
  EXPECT_EQ(selected, 1);
  list->SetBlocking(true);
  EXPECT_TRUE(list->IsBlocking());
  send(wxEVT_LIST_ITEM_SELECTED);
  send(wxEVT_LIST_ITEM_DESELECTED);
  EXPECT_EQ(selected, 1) << "held back";
  EXPECT_EQ(deselected, 1) << "deselections pass";
  list->SetBlocking(false);
  send(wxEVT_LIST_ITEM_SELECTED);
  EXPECT_EQ(selected, 2);

  list->GetEvenRowAttr().SetTextColour(*wxRED);
  // Rows count from zero. Even rows return the address of the list's own attribute, which is why
  // pointers are compared; odd rows return null and keep the default look.
  EXPECT_EQ(list->OnGetItemAttr(0), &list->GetEvenRowAttr());
  EXPECT_EQ(list->OnGetItemAttr(4), &list->GetEvenRowAttr());
  EXPECT_EQ(list->OnGetItemAttr(1), nullptr);
  EXPECT_EQ(list->OnGetItemAttr(3), nullptr);
  owner->Destroy();
}

// ---- Update check ----

TEST(BusyAnimation, ALoopingGifOfEightFramesAtItsSize) {
  const std::string gif = velquin::BusyAnimationGif();
  ASSERT_GT(gif.size(), 6u);
  EXPECT_EQ(gif.substr(0, 6), "GIF89a");
  EXPECT_NE(gif.find("NETSCAPE2.0"), std::string::npos) << "loops";
  // wxImage takes ownership of the handler. It has to be registered before the frames can be
  // counted or loaded.
  wxImage::AddHandler(new wxGIFHandler);
  wxMemoryInputStream count_in(gif.data(), gif.size());
  ASSERT_EQ(wxImage::GetImageCount(count_in, wxBITMAP_TYPE_GIF), velquin::kBusyAnimationFrames);
  for (int i = 0; i < velquin::kBusyAnimationFrames; ++i) {
    // Reading moves a stream's position, so each frame is loaded from a fresh stream over the same
    // bytes.
    wxMemoryInputStream in(gif.data(), gif.size());
    wxImage frame(in, wxBITMAP_TYPE_GIF, i);
    ASSERT_TRUE(frame.IsOk()) << i;
    EXPECT_EQ(frame.GetSize(), wxSize(velquin::kBusyAnimationWidth, velquin::kBusyAnimationHeight));
  }
}

// A reply that offers a version: key=value lines inside braces, with SUCCESS=0 for a newer
// version. The link is relative, and the dialog shows RVer directly followed by RInfo, as in
// "7.2Fixes".
const char kNewer[] = "{SUCCESS=0\nRURL=downloads/7.2\nRInfo=Fixes\nRVer=7.2}";

// Copies of what the dialog showed, because it is gone when Run returns. If it never appeared or
// never got an answer, the defaults remain.
struct CheckOutcome {
  bool shown = false;
  wxString label, info;
  bool ignore_shown = false;
  bool busy_loaded = false;
  wxSize busy_size;
};

class UpdateCheck : public ShellDialogs {
 protected:
  void SetUp() override {
    // The base comes first: it sets up the environment and the configuration that are then pointed
    // at the loopback server.
    ShellDialogs::SetUp();
    BuiltInSettings& b = Configuration::Instance()->BuiltIn;
    b.UpdateHost = "127.0.0.1";
    b.UpdatePort = server_.port();
  }
  // Has to be called before Run, since the request goes out during the check. The table test calls
  // it once per row for the same address.
  void Serve(const std::string& body) {
    server_.Handle("POST", "/ForSoftware/checkUpdate.aspx", HttpReply::Html(body));
  }
  // Command 6249: the check pressed, the answer awaited, then `finish` (which closes the
  // dialog).
  CheckOutcome Run(const std::function<void(CheckForUpdateDialog&)>& finish) {
    CheckOutcome out;
    DoWhen press([] { return Shown<CheckForUpdateDialog>() != nullptr; }, [&] {
      CheckForUpdateDialog* dlg = Shown<CheckForUpdateDialog>();
      out.shown = true;
      out.busy_loaded = dlg->GetBusyAnimation()->GetAnimation().IsOk();
      out.busy_size = dlg->GetBusyAnimation()->GetAnimation().GetSize();
      Click(dlg->GetFirstButton());
    });
    // Before the button is pressed no request is pending either, so without press.done() this
    // condition would already hold for the untouched dialog.
    DoWhen answered(
        [&] {
          CheckForUpdateDialog* dlg = Shown<CheckForUpdateDialog>();
          return press.done() && dlg && !dlg->HasPendingRequest();
        },
        [&] {
          CheckForUpdateDialog* dlg = Shown<CheckForUpdateDialog>();
          VQ::Test::ModalWatchdog watchdog(dlg);
          // Read before `finish`, whose click may change the dialog.
          out.label = dlg->GetFirstButton()->GetLabel();
          out.info = dlg->GetInfoText()->GetValue();
          out.ignore_shown = dlg->GetIgnoreButton()->IsShown();
          finish(*dlg);
          // Some callers pass a `finish` that leaves the dialog open. It has to be ended here or
          // Command would not return; the check avoids ending a dialog twice.
          if (dlg->IsModal()) dlg->EndModal(wxID_CANCEL);
        });
    Command(Id::kCheckForUpdate);
    // A fatal assertion is not possible in a function that returns a value, so a missing answer is
    // recorded and the defaults are returned.
    EXPECT_TRUE(answered.done()) << "no answer";
    return out;
  }

  VQ::Test::LoopbackHttpServer server_;
};

TEST_F(UpdateCheck, ANewerVersionIsOfferedAndCanBeIgnored) {
  Serve(kNewer);
  const CheckOutcome out = Run([](CheckForUpdateDialog& d) { Click(d.GetIgnoreButton()); });
  ASSERT_TRUE(out.shown);
  EXPECT_TRUE(out.busy_loaded);
  EXPECT_EQ(out.busy_size, wxSize(velquin::kBusyAnimationWidth, velquin::kBusyAnimationHeight));
  EXPECT_EQ(out.label, "Learn more");
  EXPECT_TRUE(out.ignore_shown);
  EXPECT_EQ(out.info, "The latest version is:7.2Fixes\n");
  EXPECT_EQ(Configuration::Instance()->IgnoreVersion, "7.2");

  ASSERT_EQ(server_.RequestCount(), 1u);
  const VQ::Test::HttpRequest r = server_.Requests()[0];
  EXPECT_EQ(r.body, "Version=10.03.5436&ProductName=Velquin&SystemInfo=windows");
  EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(r.Header("User-Agent"), "Velquin");
}

// Run's first press made the check, and the answer turned the button into "Learn more", so this
// second press opens the link. "downloads/7.2" is appended to the site's address, and the recorder
// catches the command instead of a browser starting.
TEST_F(UpdateCheck, LearnMoreOpensTheRelativeLinkOnTheMakersSite) {
  Serve(kNewer);
  Run([](CheckForUpdateDialog& d) { Click(d.GetFirstButton()); });
  ASSERT_EQ(launcher_.launches.size(), 1u);
  EXPECT_EQ(launcher_.launches[0],
            (std::vector<std::string>{"xdg-open", "https://www.zedadudazev.example/downloads/7.2"}));
  EXPECT_EQ(Configuration::Instance()->IgnoreVersion, "") << "cancelled: nothing stored";
}

// The offered version equals the ignored one, so the text still appears but the button stays
// "check" and no ignore button is shown.
TEST_F(UpdateCheck, AnIgnoredVersionChangesNoButtonAndIsStoredAgainOnCancel) {
  Configuration::Instance()->IgnoreVersion = "7.2";
  Serve(kNewer);
  const CheckOutcome out = Run([](CheckForUpdateDialog&) {});
  EXPECT_EQ(out.label, "check");
  EXPECT_FALSE(out.ignore_shown);
  EXPECT_EQ(out.info, "The latest version is:7.2Fixes\n");
  EXPECT_EQ(Configuration::Instance()->IgnoreVersion, "7.2");
}

TEST_F(UpdateCheck, OtherRepliesOnlyShowTheirText) {
  struct Case {
    const char* name;
    const char* body;
    const char* info;
  };
  const Case cases[] = {
      {"up to date", "{SUCCESS=1}", "The version you are using is the latest."},
      {"server error", "{SUCCESS=2\nErrMsg=Down for repair\n}", "Down for repair"},
      {"no marker", "{STATUS=ok}", ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder and the configuration live through all rows, so both are reset for each. The
    // version "6.0" is there to reveal any row that overwrites it.
    launcher_.launches.clear();
    Configuration::Instance()->IgnoreVersion = "6.0";
    Serve(c.body);
    // The button still reads "check" at this point, yet after an answer with a known marker its
    // second press opens the site.
    const CheckOutcome out = Run([](CheckForUpdateDialog& d) { Click(d.GetFirstButton()); });
    EXPECT_EQ(out.label, "check");
    EXPECT_FALSE(out.ignore_shown);
    EXPECT_EQ(out.info, c.info);
    EXPECT_EQ(Configuration::Instance()->IgnoreVersion, "6.0");
    // Up to date and server errors lead to the maker's site; without an answer there is no
    // link to open.
    const bool site = std::string(c.name) == "up to date" || std::string(c.name) == "server error";
    ASSERT_EQ(launcher_.launches.size(), site ? 1u : 0u);
    if (site) {
      EXPECT_EQ(launcher_.launches[0][1], "https://www.zedadudazev.example/");
    }
  }
}

TEST_F(UpdateCheck, AnUnknownServerNameIsANetworkErrorAndTheCheckCanBeRepeated) {
  // The ending ".invalid" is reserved and never resolves, so the test doesn't depend on the
  // network it runs in.
  Configuration::Instance()->BuiltIn.UpdateHost = "no-such-host.invalid";
  bool check_mode = false, pending = true, busy_hidden = false;
  wxString info;
  DoWhen act([] { return Shown<CheckForUpdateDialog>() != nullptr; }, [&] {
    CheckForUpdateDialog* dlg = Shown<CheckForUpdateDialog>();
    VQ::Test::ModalWatchdog watchdog(dlg);
    Click(dlg->GetFirstButton());
    // Clears the first error, so that the text read below can only come from the second press. It
    // is read straight after the click, without handling events in between.
    dlg->GetInfoText()->Clear();
    Click(dlg->GetFirstButton());  // still a check
    info = dlg->GetInfoText()->GetValue();
    check_mode = dlg->IsCheckMode();
    pending = dlg->HasPendingRequest();
    busy_hidden = !dlg->GetBusyAnimation()->IsShown();
    dlg->EndModal(wxID_CANCEL);
  });
  Command(Id::kCheckForUpdate);
  ASSERT_TRUE(act.done());
  EXPECT_EQ(info, "Network error. Fail to check for update!");
  EXPECT_TRUE(check_mode);
  EXPECT_FALSE(pending);
  EXPECT_TRUE(busy_hidden);
  // The loopback server still runs on the configured port; no connection shows that the check did
  // not turn to it.
  EXPECT_EQ(server_.Connections(), 0u);
}

TEST_F(UpdateCheck, ARefusedConnectionIsANetworkErrorAndTheCheckCanBeRepeated) {
  VQ::Test::RefusedPort refused;
  Configuration::Instance()->BuiltIn.UpdatePort = refused.port();
  bool check_mode = false;
  // The refusal is awaited through Run. `finish` only reads the mode and leaves the closing to
  // Run.
  const CheckOutcome out = Run([&](CheckForUpdateDialog& d) { check_mode = d.IsCheckMode(); });
  EXPECT_EQ(out.info, "Network error. Fail to check for update!");
  EXPECT_EQ(out.label, "check");
  EXPECT_TRUE(check_mode);
  EXPECT_TRUE(launcher_.launches.empty());
}

TEST_F(UpdateCheck, ClosedWhileTheServerIsSilentNothingArrivesOrIsStored) {
  VQ::Test::SilentPort silent;
  Configuration::Instance()->BuiltIn.UpdatePort = silent.port();
  Configuration::Instance()->IgnoreVersion = "6.0";
  bool busy_playing = false, info_hidden = false;
  DoWhen press([] { return Shown<CheckForUpdateDialog>() != nullptr; },
               [&] { Click(Shown<CheckForUpdateDialog>()->GetFirstButton()); });
  // Closes the dialog only once the relay reports its request, so that it ends in the middle of a
  // check. The relay may not exist yet, hence the null check before it.
  DoWhen close(
      [&] {
        CheckForUpdateDialog* dlg = Shown<CheckForUpdateDialog>();
        return press.done() && dlg && dlg->GetRelay() && dlg->GetRelay()->IsRequested();
      },
      [&] {
        CheckForUpdateDialog* dlg = Shown<CheckForUpdateDialog>();
        busy_playing = dlg->GetBusyAnimation()->IsShown() && dlg->GetBusyAnimation()->IsPlaying();
        info_hidden = !dlg->GetInfoText()->IsShown();
        dlg->EndModal(wxID_CANCEL);
      });
  Command(Id::kCheckForUpdate);
  ASSERT_TRUE(close.done());
  EXPECT_TRUE(busy_playing);
  EXPECT_TRUE(info_hidden);
  // The relay went with the dialog; whatever the socket still reports reaches nothing.
  int spins = 0;
  // There is no event to wait for, as nothing should happen. The event loop is turned until the
  // condition has been asked more than 30 times, or 500 ms have passed, to give a late report the
  // chance to arrive.
  PumpUntil([&] { return ++spins > 30; }, 500);
  EXPECT_EQ(Configuration::Instance()->IgnoreVersion, "6.0");
}

}  // namespace
