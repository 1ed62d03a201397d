// The layout-conversion dialog in real windows: its controls per conversion type, the source
// list, Browse and the checks' messages, and one whole run reached through the main frame's
// command 6246, with scripted prompts and a launcher that records the opened folder.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include <vigra/impex.hxx>
#include <vigra/stdimage.hxx>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/launcher.h"
#include "platform/secret_store.h"
#include "support/env_restore.h"
#include "support/gui.h"
#include "support/memory_secret_store.h"
#include "support/panel_fixture.h"
#include "support/recording_launcher.h"
#include "support/temp_dir.h"
#include "threadpool/threadpool.h"
#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/shell/frame_ids.h"
#include "velquin/shell/velquin_doc_manager.h"
#include "velquin/shell/velquin_frame.h"
#include "velquin/standardization/standardization_dlg.h"
#include "velquin/events/panel_events.h"
#include "velquin/standardization/standardization_job.h"
#include "vqwidgets/progress/progress_dialog.h"
#include "vqwidgets/controls/spin_ctrl.h"

namespace {

using velquin::CStandardizationDlg;
using Dlg = CStandardizationDlg;

// The search is depth first: a child is tested before its own subtree, and the first match wins.
// When a dialog has several controls of type T, its child order therefore decides which one comes
// back. The parent itself is not tested, and no match gives null.
template <class T>
T* FindChild(wxWindow* parent) {
  for (wxWindow* child : parent->GetChildren()) {
    if (auto* found = dynamic_cast<T*>(child)) return found;
    if (T* deeper = FindChild<T>(child)) return deeper;
  }
  return nullptr;
}

// The result is null both when no window has the id and when that window is not a T. The callers
// here dereference it unchecked, so the id must belong to a control of the dialog.
template <class T>
T* ById(wxWindow* dlg, int id) {
  return dynamic_cast<T*>(dlg->FindWindow(id));
}

// ProcessEvent runs the handler before it returns, so a test can check the effect on the next
// line. The event goes straight to the dialog and the button's enabled state plays no part.
void Click(wxWindow* dlg, int id) {
  wxCommandEvent e(wxEVT_BUTTON, id);
  e.SetEventObject(dlg->FindWindow(id));
  dlg->GetEventHandler()->ProcessEvent(e);
}

// SetSelection sends no event of its own, so one is made by hand. The control is set first, so a
// handler sees the same type whether it reads the control or the event.
void ChooseType(wxWindow* dlg, int type) {
  ById<wxChoice>(dlg, Dlg::ID_TYPE)->SetSelection(type);
  wxCommandEvent e(wxEVT_CHOICE, Dlg::ID_TYPE);
  e.SetInt(type);
  dlg->GetEventHandler()->ProcessEvent(e);
}

// Options count from 0 and their ids follow ID_OPTION_1 without gaps, so option 2 is the third
// button. SetValue sends no event, hence the one made here.
void ChooseOption(wxWindow* dlg, int option) {
  ById<wxRadioButton>(dlg, Dlg::ID_OPTION_1 + option)->SetValue(true);
  wxCommandEvent e(wxEVT_RADIOBUTTON, Dlg::ID_OPTION_1 + option);
  dlg->GetEventHandler()->ProcessEvent(e);
}

// Gives the index of the first checked button, 0 to 2, or -1 when none is checked.
int CheckedOption(wxWindow* dlg) {
  for (int i = 0; i < 3; ++i)
    if (ById<wxRadioButton>(dlg, Dlg::ID_OPTION_1 + i)->GetValue()) return i;
  return -1;
}

// Red and green hold the pixel's own column and row, wrapping at 256, so one pixel of a converted
// picture tells where it came from: source pixel (32, 5) is (32, 5, 7). The path's extension picks
// the file format.
void WriteRgb(const std::string& path, int w, int h) {
  vigra::BRGBImage img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img(x, y) = vigra::RGBValue<unsigned char>(x % 256, y % 256, 7);
  vigra::exportImage(vigra::srcImageRange(img), vigra::ImageExportInfo(path.c_str()));
}

// SetUp replaces process-wide objects (launcher, prompts, secret store, title, clock) with ones
// the test controls, and TearDown undoes it so that the next test starts from the same state.
// Tests read what the dialog said and opened from prompts_ and launcher_.
class LayoutDialog : public ::testing::Test {
 protected:
  // The environment is redirected before the application code below runs, so whatever that code
  // looks up under HOME lands in the temporary directory.
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
    ::setenv("HOME", dir_.path().c_str(), 1);
    VelquinApp::SetAppDir(VQ_APP_DIR);
    VelquinApp::OnInitResourcePaths();
    Configuration::Instance()->Language = VelquinApp::GetEnglishDescription();
    previous_launcher_ = VQ::Platform::InstallLauncher(&launcher_);
    previous_prompts_ = velquin::UiPrompts::Install(&prompts_);
    previous_store_ = VQ::Platform::InstallSecretStore(&store_);
    previous_title_ = VelquinApp::GetAppTitle();
    VelquinApp::SetAppTitle("Tavelle Velquin");
    // The setting is static and outlives the test, so TearDown has to put 1500 back. Zero spares
    // each run the wait at its end.
    velquin::StandardizationJob::SetFinalPauseMilliseconds(0);
    // The fixed time, 2024-01-05 09:30:12, is what makes the run folder's name predictable: the
    // tests expect _stconv20240105093012 literally.
    CStandardizationDlg::SetClockForTesting(
        [] { return wxDateTime(5, wxDateTime::Jan, 2024, 9, 30, 12); });
    ASSERT_TRUE(VQ::ThreadPool::ThreadPool::Instance()->Start());
  }
  // The order matters: the pool goes first, and pending events are pumped while the scripted
  // prompts and the recording launcher are still installed. A late event then reaches them and not
  // the real ones, which come back afterwards.
  void TearDown() override {
    VQ::ThreadPool::ThreadPool::DestroyInstance();
    CStandardizationDlg::SetClockForTesting(nullptr);
    velquin::StandardizationJob::SetFinalPauseMilliseconds(1500);
    VQ::Test::PumpPending();
    Configuration::DestroyInstance();
    VQ::Platform::InstallSecretStore(previous_store_);
    velquin::UiPrompts::Install(previous_prompts_);
    VQ::Platform::InstallLauncher(previous_launcher_);
    VelquinApp::SetAppTitle(previous_title_);
  }
  // Texts of the "message" prompts in recorded order. The choosers are recorded under "files" and
  // "folder" and do not appear here.
  std::vector<wxString> Messages() const {
    std::vector<wxString> texts;
    for (const auto& a : prompts_.Of("message")) texts.push_back(a.text);
    return texts;
  }

  VQ::Test::TempDir dir_;
  // HOME and XDG_DATA_HOME point into dir_ during the test; back before dir_ goes.
  VQ::Test::EnvRestore env_{"HOME", "XDG_DATA_HOME"};
  // These three are installed by plain pointer, so they must live until TearDown has put the
  // previous ones back. As fixture members they do.
  VQ::Test::RecordingLauncher launcher_;
  VQ::Test::ScriptedPrompts prompts_;
  VQ::Test::MemorySecretStore store_;
  VQ::Platform::Launcher* previous_launcher_ = nullptr;
  velquin::UiPrompts* previous_prompts_ = nullptr;
  VQ::Platform::SecretStore* previous_store_ = nullptr;
  wxString previous_title_;
};

// Types 0 to 2 show one picture whose index equals the type. Types 3 and 4 hide it and show three
// options with a picture each: 3, 4, 5 for type 3 and 6, 7, 8 for type 4.
TEST_F(LayoutDialog, PicturesAndOptionsFollowTheType) {
  // The dialog is made with new and ended with Destroy(), as wxWidgets wants for top-level
  // windows: deletion waits until their pending events are handled.
  auto* dlg = new Dlg(nullptr, "Standardization", "/out/");
  ASSERT_TRUE(VQ::Test::ShowAndWait(dlg));
  EXPECT_EQ(ById<wxChoice>(dlg, Dlg::ID_TYPE)->GetSelection(), 0);
  EXPECT_EQ(ById<wxChoice>(dlg, Dlg::ID_TYPE)->GetCount(), 5u);
  EXPECT_EQ(dlg->GetCubePictureIndex(), 0);
  EXPECT_FALSE(dlg->IsOptionColumnShown());
  EXPECT_TRUE(ById<wxListBox>(dlg, Dlg::ID_SOURCES)->IsEmpty());
  EXPECT_FALSE(ById<wxButton>(dlg, Dlg::ID_DEL)->IsEnabled());
  EXPECT_EQ(FindChild<wxTextCtrl>(dlg)->GetValue(), "/out/");
  EXPECT_EQ(FindChild<wxComboBox>(dlg)->GetValue(), "Auto");
  EXPECT_EQ(FindChild<VQ::Widgets::vqSpinCtrl>(dlg)->GetValue(), 95);
  auto* cube = FindChild<wxStaticBitmap>(dlg);
  ASSERT_NE(cube, nullptr);
  EXPECT_TRUE(cube->GetBitmap().IsOk()) << "the pictures come from the resource folder";
  EXPECT_EQ(cube->GetBitmap().GetWidth(), 483);

  ChooseType(dlg, 2);
  EXPECT_EQ(dlg->GetCubePictureIndex(), 2);
  EXPECT_FALSE(dlg->IsOptionColumnShown());
  ChooseType(dlg, 3);
  EXPECT_TRUE(dlg->IsOptionColumnShown());
  // The single picture is hidden, not destroyed, so the pointer taken earlier stays valid and the
  // same control is shown again under type 1.
  EXPECT_FALSE(cube->IsShown());
  EXPECT_EQ(dlg->GetOptionPictureIndexes(), (std::array<int, 3>{3, 4, 5}));
  EXPECT_EQ(CheckedOption(dlg), 0);
  // The option is picked under type 3 and looked for after a visit to type 4. If both types shared
  // one value, type 4 would show 2 here.
  ChooseOption(dlg, 2);
  ChooseType(dlg, 4);
  EXPECT_EQ(dlg->GetOptionPictureIndexes(), (std::array<int, 3>{6, 7, 8}));
  EXPECT_EQ(CheckedOption(dlg), 0) << "type 4 keeps its own option";
  ChooseType(dlg, 3);
  EXPECT_EQ(CheckedOption(dlg), 2) << "type 3 remembers its third option";
  ChooseType(dlg, 1);
  EXPECT_FALSE(dlg->IsOptionColumnShown());
  EXPECT_TRUE(cube->IsShown());
  EXPECT_EQ(dlg->GetCubePictureIndex(), 1);
  dlg->Destroy();
}

TEST_F(LayoutDialog, SourcesBrowseAndChecksSpeakThroughPrompts) {
  auto* dlg = new Dlg(nullptr, "Standardization", wxString::FromUTF8(dir_.path() + "/"));
  ASSERT_TRUE(VQ::Test::ShowAndWait(dlg));
  Click(dlg, Dlg::ID_CONVERT);
  // Messages pile up during the test. This is the first one, so the whole list can be compared;
  // later checks look at the last entry.
  EXPECT_EQ(Messages(), std::vector<wxString>{"No source images!"});
  EXPECT_FALSE(wxFileName::DirExists(wxString::FromUTF8(dir_.file("_stconv20240105093012"))))
      << "no folder without sources";

  wxArrayString chosen;
  // None of these files is written, so Add has to list paths without needing to read them.
  for (const char* name : {"a.png", "b.png", "a.png", "c.png"}) chosen.Add(wxString::FromUTF8(dir_.file(name)));
  prompts_.files_answers.push_back(chosen);
  Click(dlg, Dlg::ID_ADD);
  const auto asked = prompts_.Of("files");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "Select Images");
  EXPECT_NE(asked[0].filter.Find("All Image Format|"), wxNOT_FOUND);
  // The pattern gives both cases of each letter, so photo.JPG matches even where names are
  // compared by case.
  EXPECT_NE(asked[0].filter.Find("*.[jJ][pP][gG]"), wxNOT_FOUND) << asked[0].filter;
  auto* list = ById<wxListBox>(dlg, Dlg::ID_SOURCES);
  ASSERT_EQ(list->GetCount(), 4u) << "the same file twice is listed twice";
  EXPECT_FALSE(ById<wxButton>(dlg, Dlg::ID_DEL)->IsEnabled());
  // Selections add up in this list, so 0, 2 and 3 (a.png, a.png, c.png) are now chosen and b.png
  // at 1 is left out. Del must allow for shifting positions: once 0 is gone, the old 2 sits at 1.
  list->SetSelection(0);
  list->SetSelection(2);
  list->SetSelection(3);
  // Selecting from code sends no event, and the Del button is enabled in answer to one, so it is
  // sent by hand. The same event object serves again further down.
  wxCommandEvent selected(wxEVT_LISTBOX, Dlg::ID_SOURCES);
  dlg->GetEventHandler()->ProcessEvent(selected);
  EXPECT_TRUE(ById<wxButton>(dlg, Dlg::ID_DEL)->IsEnabled());
  Click(dlg, Dlg::ID_DEL);
  ASSERT_EQ(dlg->GetSourceFiles().size(), 1u);
  EXPECT_EQ(dlg->GetSourceFiles()[0], wxString::FromUTF8(dir_.file("b.png")));
  EXPECT_FALSE(ById<wxButton>(dlg, Dlg::ID_DEL)->IsEnabled());

  // Browse: a folder that is not there is refused and the chooser comes back.
  prompts_.folder_answers = {wxString::FromUTF8(dir_.file("missing")),
                             wxString::FromUTF8(dir_.file("dest"))};
  // The folder is made before the click because the prompts hand out their answers in order:
  // "missing" is refused first, then "dest" must exist to be accepted.
  ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(dir_.file("dest"))));
  Click(dlg, Dlg::ID_BROWSE);
  EXPECT_EQ(prompts_.Of("folder").size(), 2u);
  EXPECT_EQ(Messages().back(), "The path selected is not writable!");
  // The accepted folder is shown with a slash added: the answer was "dest", the field reads
  // "dest/".
  EXPECT_EQ(FindChild<wxTextCtrl>(dlg)->GetValue(), wxString::FromUTF8(dir_.file("dest/")));

  // b.png is not there: its header counts as 1 x 1, which type 1 refuses by path.
  ChooseType(dlg, 1);
  Click(dlg, Dlg::ID_CONVERT);
  EXPECT_EQ(Messages().back(), wxString::FromUTF8(dir_.file("b.png")) + " is not a 6:1 type image!");
  EXPECT_FALSE(wxFileName::DirExists(wxString::FromUTF8(dir_.file("dest/_stconv20240105093012"))));

  // A 32-bit source cannot become a PNG: the dialog says so in its own words, before any run.
  const std::string deep = dir_.file("deep.tif");
  {
    // 16 x 8 is exactly 2:1, so the shape check of type 4 lets it pass and the refusal has to come
    // from the output format.
    vigra::BasicImage<vigra::RGBValue<vigra::UInt32>> img(16, 8);
    vigra::exportImage(vigra::srcImageRange(img),
                       vigra::ImageExportInfo(deep.c_str()).setPixelType("UINT32"));
  }
  prompts_.files_answers.push_back(wxArrayString(1, wxString::FromUTF8(deep)));
  Click(dlg, Dlg::ID_ADD);
  // deep.tif was added behind b.png, so index 0 is still b.png.
  list->SetSelection(0);
  dlg->GetEventHandler()->ProcessEvent(selected);
  Click(dlg, Dlg::ID_DEL);  // b.png goes; deep.tif stays
  ASSERT_EQ(dlg->GetSourceFiles(), std::vector<wxString>{wxString::FromUTF8(deep)});
  ChooseType(dlg, 4);
  auto* format = FindChild<wxComboBox>(dlg);  // the output format box
  ASSERT_NE(format, nullptr);
  // FindString gives wxNOT_FOUND for an unknown text, which would leave nothing selected; the
  // assertion after it catches that before Convert is pressed.
  format->SetSelection(format->FindString("PNG"));
  ASSERT_NE(format->GetSelection(), wxNOT_FOUND);
  Click(dlg, Dlg::ID_CONVERT);
  EXPECT_EQ(Messages().back(),
            wxString::FromUTF8(deep) + " has 32 bits per channel, which a PNG file cannot hold: "
                                       "choose TIFF, JPEG or BMP as the output format.");
  EXPECT_FALSE(wxFileName::DirExists(wxString::FromUTF8(dir_.file("dest/_stconv20240105093012"))))
      << "no run folder for a refused run";
  dlg->Destroy();
}

// The dialog's side of a run without the job running (the pool is not started): Cancel in the
// progress dialog reaches the run's token, progress of another run or after the end is
// ignored, and a cancelled run says so and opens its folder.
TEST_F(LayoutDialog, CancelReachesTheRunAndLateProgressIsIgnored) {
  VQ::ThreadPool::ThreadPool::DestroyInstance();  // a pool that holds the job and never runs it
  const std::string src = dir_.file("p.png");
  WriteRgb(src, 64, 32);
  auto* dlg = new Dlg(nullptr, "Standardization", wxString::FromUTF8(dir_.path() + "/"));
  ASSERT_TRUE(VQ::Test::ShowAndWait(dlg));
  ChooseType(dlg, 4);
  prompts_.files_answers.push_back(wxArrayString(1, wxString::FromUTF8(src)));
  Click(dlg, Dlg::ID_ADD);
  Click(dlg, Dlg::ID_CONVERT);
  ASSERT_TRUE(dlg->IsRunning());
  // The token is the run's shared cancel flag. It also tells runs apart: the dialog compares the
  // token in a progress event with its own.
  const auto token = dlg->GetRunToken();
  auto* progress = FindChild<VQ::Widgets::vqProgressDialog>(dlg);
  // The progress dialog need not be a child of this dialog, so the list of top-level windows is
  // searched when the first search finds nothing.
  if (!progress) {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* p = dynamic_cast<VQ::Widgets::vqProgressDialog*>(w)) progress = p;
  }
  ASSERT_NE(progress, nullptr) << "the progress dialog opens before the job runs";
  // Stands in for the job, which never runs here: half of the one task is done, and the event
  // carries the token of whichever run the test wants to imitate.
  auto send_progress = [&](std::shared_ptr<std::atomic<bool>> t) {
    vqTaskProgressEvent e;
    e.SetPercent(50);
    e.SetTaskIndex(0);
    e.SetTaskCount(1);
    e.SetCancelToken(std::move(t));
    dlg->GetEventHandler()->ProcessEvent(e);
  };
  send_progress(token);
  EXPECT_FALSE(token->load());
  // Cancel is pressed first, then progress arrives from another run and after that from this one.
  // A dialog that set whatever token came with the event would set the other one too.
  wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
  progress->GetEventHandler()->ProcessEvent(cancel);
  auto other = std::make_shared<std::atomic<bool>>(false);
  send_progress(other);
  EXPECT_FALSE(other->load()) << "another run's progress is ignored";
  send_progress(token);
  EXPECT_TRUE(token->load()) << "the cancel reaches the run";

  // The idle pool will send no end event, so the test sends one as a cancelled job would, with
  // result -2. The dialog takes the message and the folder to open from it.
  vqTransactionOverEvent over;
  over.Result = -2;
  over.Message = "The requested operation has been cancelled by user!";
  over.OutputFolder = wxString::FromUTF8(dir_.path() + "/_stconv20240105093012/");
  dlg->GetEventHandler()->ProcessEvent(over);
  EXPECT_FALSE(dlg->IsRunning());
  EXPECT_EQ(Messages(), std::vector<wxString>{"The requested operation has been cancelled by user!"});
  ASSERT_EQ(launcher_.launches.size(), 1u);
  EXPECT_EQ(launcher_.launches[0].back(), dir_.path() + "/_stconv20240105093012/");
  // The flag is cleared so that a dialog still passing the old cancel on would be seen setting it
  // again.
  token->store(false);
  send_progress(token);
  EXPECT_FALSE(token->load()) << "progress after the end is ignored";
  EXPECT_FALSE(dlg->IsFrozen());
  dlg->Destroy();
}

// The modal dialog shown now, if any.
wxDialog* ShownModal() {
  for (wxWindow* w : wxTopLevelWindows) {
    if (auto* d = wxDynamicCast(w, wxDialog); d && d->IsModal()) return d;
  }
  return nullptr;
}

TEST_F(LayoutDialog, ARunFromTheFrameConvertsLogsAndOpensItsFolder) {
  // The name has a letter outside ASCII, so the path must survive as UTF-8 through the dialog, the
  // image files and the log. The size is 2:1, as type 4 requires.
  const std::string src = dir_.file("Häuser.png");
  WriteRgb(src, 64, 32);
  const std::string dest = dir_.file("dest");
  ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(dest)));
  velquin::VelquinDocManager manager;
  velquin::RegisterProjectTemplates(manager);
  auto* frame = new velquin::VelquinFrame(&manager, nullptr, wxID_ANY, "Tavelle Velquin");
  ASSERT_TRUE(VQ::Test::ShowAndWait(frame));
  // Both answers are queued before the dialog exists: Add takes the files and Browse takes the
  // folder, inside the modal loop.
  prompts_.files_answers.push_back(wxArrayString(1, wxString::FromUTF8(src)));
  prompts_.folder_answers.push_back(wxString::FromUTF8(dest));

  bool opened = false;
  // The driver has to be set up before the command is sent. The command shows a modal dialog and
  // does not return until it closes, so the steps below run from inside that modal loop.
  VQ::Test::DoWhen driver([] { return dynamic_cast<Dlg*>(ShownModal()) != nullptr; }, [&] {
    auto* dlg = dynamic_cast<Dlg*>(ShownModal());
    VQ::Test::ModalWatchdog watchdog(dlg, 60000);
    ChooseType(dlg, 4);
    ChooseOption(dlg, 1);
    Click(dlg, Dlg::ID_ADD);
    Click(dlg, Dlg::ID_BROWSE);
    FindChild<wxComboBox>(dlg)->SetSelection(4);  // TIF
    Click(dlg, Dlg::ID_CONVERT);
    EXPECT_TRUE(dlg->IsRunning());
    // Opening the folder and leaving the running state both belong to the end of the run, in an
    // order the test does not assume, so it waits for both.
    opened = VQ::Test::PumpUntil([&] { return !launcher_.launches.empty() && !dlg->IsRunning(); },
                                 60000);
    // This is reached even when the wait above timed out; otherwise the command would not return
    // and the test would hang.
    dlg->EndModal(wxID_CANCEL);
  });
  wxCommandEvent command(wxEVT_MENU, velquin::FrameIds::kStandardization);
  frame->GetEventHandler()->ProcessEvent(command);
  // Shows that the dialog did open. Without this, a command that did nothing would look just like
  // a run that timed out.
  EXPECT_TRUE(driver.done());
  ASSERT_TRUE(opened);
  const std::string folder = dest + "/_stconv20240105093012/";
  ASSERT_EQ(launcher_.launches.size(), 1u);
  EXPECT_EQ(launcher_.launches[0].back(), folder) << "the run's folder opens";
  EXPECT_TRUE(Messages().empty()) << "a run that succeeds says nothing";
  const std::string out = folder + "Häuser.tif";
  vigra::ImageImportInfo info(out.c_str());
  EXPECT_EQ(info.width(), 32);
  EXPECT_EQ(info.height(), 32);
  vigra::BRGBImage img(32, 32);
  vigra::importImage(info, vigra::destImage(img));
  // The first column of the result has red 32, so it was column 32 of the source, where the right
  // half begins. The left square would give 0 here. TIF keeps the values exact, so they can be
  // compared for equality.
  EXPECT_EQ(img(0, 5), vigra::RGBValue<unsigned char>(32, 5, 7)) << "option 1: the right square";
  const std::string log = VQ::Test::ReadFileText(folder + "_stconv20240105093012.log");
  // rfind with position 0 can match nowhere but at the start, so this tests how the log begins.
  EXPECT_EQ(log.rfind("Transaction Start.\r\n", 0), 0u) << log;
  EXPECT_NE(log.find("Source File: \r\n" + src + "\r\nDest File: \r\n" + out + "\r\n"),
            std::string::npos) << log;
  EXPECT_NE(log.find("Convert Type: Spherical 2:1 to Spherical 1:1\r\nConvert Result: Success\r\n"
                     "Transaction End!..."),
            std::string::npos);
  // Destroy() only schedules the deletion. Pumping lets it happen while the manager the frame was
  // built with is still in scope.
  frame->Destroy();
  VQ::Test::PumpPending();
}

}  // namespace
