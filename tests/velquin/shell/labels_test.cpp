// No text of the main window is cut off at its default size, in English or in French: the
// frame with each kind of project, every fold's side panel, and the dialogs its commands open.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/gui.h"
#include "support/locales.h"
#include "support/temp_dir.h"
#include "threadpool/threadpool.h"
#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/shell/frame_ids.h"
#include "velquin/shell/velquin_doc_manager.h"
#include "velquin/shell/velquin_frame.h"
#include "velquin/panoramaimagepanel/panorama_image_ids.h"
#include "velquin/velquindocview/common/doc_commands.h"
#include "velquin/velquindocview/pano/pano_document.h"
#include "velquin/velquindocview/stitch/stitch_view_ids.h"
#include "vqwidgets/controls/spin_ctrl.h"
#include "vqwidgets/foldbar/fold_panel_bar.h"

namespace {

namespace Id = velquin::FrameIds;
namespace Cmd = velquin::PanoCommands;

// Prompts that answer without a window: no photos, the test's panorama for a file chooser.
class Answers : public velquin::UiPrompts {
 public:
  bool ChooseImageType(wxWindow*, int&) override { return false; }
  int ShowMessage(wxWindow*, const wxString& text, const wxString&, long) override {
    messages.push_back(text.utf8_string());
    return wxNO;  // nothing saved
  }
  wxString SelectFile(wxWindow*, const wxString&, const wxString&, const wxString&,
                      int& index) override {
    index = 0;
    return panorama;
  }
  wxArrayString SelectFiles(wxWindow*, const wxString&, const wxString&, const wxString&,
                            int& index) override {
    index = 0;
    ++photo_choices;
    return wxArrayString();
  }
  std::vector<std::string> messages;
  wxString panorama;
  int photo_choices = 0;
};

// The controls whose text, or value, must show whole.
bool ShowsText(wxWindow* w) {
  if (auto* text = wxDynamicCast(w, wxStaticText)) {
    return !text->HasFlag(wxST_ELLIPSIZE_START | wxST_ELLIPSIZE_MIDDLE | wxST_ELLIPSIZE_END);
  }
  if (wxDynamicCast(w, wxButton) || wxDynamicCast(w, wxToggleButton)) {
    return !w->GetLabel().empty();  // a picture button has no text
  }
  return wxDynamicCast(w, wxCheckBox) || wxDynamicCast(w, wxRadioButton) ||
         wxDynamicCast(w, wxSpinCtrl) || wxDynamicCast(w, wxSpinCtrlDouble) ||
         wxDynamicCast(w, VQ::Widgets::vqSpinCtrl) ||
         wxDynamicCast(w, wxChoice);
}

std::string ClassOf(wxWindow* w) {
  return wxString(w->GetClassInfo()->GetClassName()).utf8_string();
}
std::string SizeText(const wxPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
std::string SizeText(const wxSize& s) {
  return std::to_string(s.x) + "x" + std::to_string(s.y);
}

// Why the control's text does not show whole ("" when it does): smaller than it needs, or
// reaching out of a window around it that does not scroll that way. Positions are the GUI
// library's own, which the toolkit's layout follows only later.
std::string Cut(wxWindow* w) {
  const wxSize size = w->GetSize();
  if (auto* spin = wxDynamicCast(w, VQ::Widgets::vqSpinCtrl)) {
    // The system's own spin field is wider than the number it holds needs: its field counts.
    wxTextCtrl* field = spin->GetTextCtrl();
    const wxSize needed = field->GetSizeFromTextSize(field->GetTextExtent(field->GetValue()));
    if (field->GetSize().x < needed.x) {
      return "field " + SizeText(field->GetSize()) + " for its " + SizeText(needed);
    }
  } else if (const wxSize best = w->GetBestSize(); size.x < best.x || size.y < best.y) {
    return SizeText(size) + " for its " + SizeText(best);
  }
  wxRect rect(w->GetPosition(), size);  // in the parent's client area
  for (wxWindow* p = w->GetParent(); p; p = p->IsTopLevel() ? nullptr : p->GetParent()) {
    const wxSize client = p->GetClientSize();
    const wxSize virt = p->GetVirtualSize();
    // A window made to scroll that way brings its part into view (its scroll range is its
    // own concern).
    const bool scrolls_x = virt.x > client.x || p->HasFlag(wxHSCROLL);
    const bool scrolls_y = virt.y > client.y || p->HasFlag(wxVSCROLL);
    if ((!scrolls_x && (rect.x < 0 || rect.GetRight() >= client.x)) ||
        (!scrolls_y && (rect.y < 0 || rect.GetBottom() >= client.y))) {
      return "at " + SizeText(rect.GetPosition()) + " size " + SizeText(rect.GetSize()) +
             " reaches out of its " + ClassOf(p) + " " + p->GetName().utf8_string() + " of " +
             SizeText(client);
    }
    // Above a window that scrolls, the control takes the room that window shows.
    if (scrolls_x) rect.x = 0, rect.width = std::min(rect.width, client.x);
    if (scrolls_y) rect.y = 0, rect.height = std::min(rect.height, client.y);
    rect.Offset(p->GetPosition() + p->GetClientAreaOrigin());
  }
  return std::string();
}

wxString LabelOf(wxWindow* w) {
  if (auto* spin = wxDynamicCast(w, wxSpinCtrl)) return wxString::Format("%d", spin->GetValue());
  if (auto* choice = wxDynamicCast(w, wxChoice)) return choice->GetStringSelection();
  if (auto* spin = wxDynamicCast(w, VQ::Widgets::vqSpinCtrl)) {
    return spin->GetTextCtrl()->GetValue();
  }
  return w->GetLabel();
}

// Every shown control of `top` whose text is cut or untranslated, with where and why.
void FindCuts(wxWindow* top, const std::string& where, std::vector<std::string>& cuts) {
  for (wxWindow* child : top->GetChildren()) {
    if (child->IsTopLevel() || !child->IsShownOnScreen()) continue;
    // A folded panel keeps its windows shown behind its caption.
    auto* item = wxDynamicCast(child, VQ::Widgets::vqFoldPanelItem);
    if (item && item->IsCollapsed()) continue;
    // A text of the catalogue shown as it stands: the window missed the translation.
    for (const wxString& text : {child->GetLabel(), child->GetToolTipText()}) {
      if (!text.empty() && wxGetTranslation(text) != text) {
        cuts.push_back(where + ": " + ClassOf(child) + " shows \"" + text.utf8_string() +
                       "\" untranslated");
      }
    }
    if (ShowsText(child)) {
      const std::string why = Cut(child);
      if (!why.empty()) {
        cuts.push_back(where + ": " + ClassOf(child) + " \"" + LabelOf(child).utf8_string() +
                       "\" " + why);
      }
    }
    if (auto* book = wxDynamicCast(child, wxBookCtrlBase)) {
      // Every page in turn, as the user opens it.
      const int shown = book->GetSelection();
      for (size_t page = 0; page < book->GetPageCount(); ++page) {
        book->ChangeSelection(page);
        FindCuts(book->GetPage(page),
                 where + ", page \"" + book->GetPageText(page).utf8_string() + "\"", cuts);
      }
      if (shown != wxNOT_FOUND) book->ChangeSelection(static_cast<size_t>(shown));
      continue;
    }
    FindCuts(child, where, cuts);
  }
}

std::string Lines(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& l : v) s += "\n  " + l;
  return s;
}

wxDialog* ModalDialog() {
  for (wxWindow* w : wxTopLevelWindows) {
    auto* d = wxDynamicCast(w, wxDialog);
    if (d && d->IsModal() && d->IsShownOnScreen()) return d;
  }
  return nullptr;
}

class Labels : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
    const std::string data = dir_.file("data/Zedadudazev Skeinmark/Professional");
    std::error_code failed;
    std::filesystem::create_directories(data, failed);
    ASSERT_FALSE(failed) << data << ": " << failed.message();
    VelquinApp::SetAppDir(VQ_APP_DIR);
    VelquinApp::OnInitResourcePaths();
    Configuration::Instance()->Language = VelquinApp::GetEnglishDescription();
    previous_prompts_ = velquin::UiPrompts::Install(&prompts_);
    ASSERT_TRUE(VQ::ThreadPool::ThreadPool::Instance()->Start());
    manager_ = std::make_unique<velquin::VelquinDocManager>();
    velquin::RegisterProjectTemplates(*manager_);
    manager_->SetMaxDocsOpen(1);
    previous_title_ = VelquinApp::GetAppTitle();
    VelquinApp::SetAppTitle("Tavelle Velquin");
    frame_ = new velquin::VelquinFrame(manager_.get(), nullptr, wxID_ANY, "Tavelle Velquin");
    wxTheApp->SetTopWindow(frame_);
    ASSERT_TRUE(VQ::Test::ShowAndWait(frame_));
  }
  void TearDown() override {
    // Also after a SetUp that stopped half way.
    if (manager_) manager_->Clear(true);
    if (frame_) frame_->Destroy();
    VQ::Test::PumpPending();
    wxTheApp->SetTopWindow(nullptr);
    manager_.reset();
    VQ::ThreadPool::ThreadPool::DestroyInstance();
    VelquinApp::ReleaseLanguage();
    Configuration::DestroyInstance();
    velquin::UiPrompts::Install(previous_prompts_);
    VelquinApp::SetAppTitle(previous_title_);
    ::unsetenv("XDG_DATA_HOME");
  }

  void Command(int id) {
    wxCommandEvent e(wxEVT_MENU, id);
    e.SetEventObject(frame_);
    frame_->GetEventHandler()->ProcessEvent(e);
    VQ::Test::PumpPending();
  }
  // Switches the interface through the language menu, as the user does.
  bool Speak(const wxString& description) {
    for (int id = Id::kFirstLanguage; id <= Id::kLastLanguage; ++id) {
      wxMenuItem* item = frame_->GetMenuBar()->FindItem(id);
      if (!item) break;
      if (item->GetItemLabelText() != description) continue;
      Command(id);
      return Configuration::Instance()->Language == description;
    }
    return false;
  }
  // The two languages: English, then French when the machine can speak it (a test ends
  // with FrenchOrSkip).
  std::vector<wxString> Languages() {
    std::vector<wxString> out{VelquinApp::GetEnglishDescription()};
    locales_ = VQ::Test::PrepareLocales({"fr_FR.UTF-8", "en_US.UTF-8"});
    if (locales_.ok) {
      use_ = std::make_unique<VQ::Test::UseLocales>(locales_);
      out.push_back("French (France)");
    }
    return out;
  }
  bool French() const { return locales_.ok; }
  std::string NoFrench() const { return "French not checked: " + locales_.problem; }

  // The frame's cut texts, with every fold of the side bar opened alone in turn.
  void CheckFrame(const std::string& where) {
    FindCuts(frame_, where, cuts_);
    auto* splitter =
        wxDynamicCast(wxWindow::FindWindowByName("sashsplitter", frame_), wxSplitterWindow);
    ASSERT_NE(splitter, nullptr) << where;
    auto* folds = wxDynamicCast(splitter->GetWindow2(), VQ::Widgets::vqFoldPanelBar);
    ASSERT_NE(folds, nullptr) << where;
    const bool auto_collapse = folds->IsAutoCollapse();
    for (std::size_t open = 0; open < folds->GetCount(); ++open) {
      for (std::size_t i = 0; i < folds->GetCount(); ++i) {
        const VQ::Widgets::vqFoldPanel fold(folds->GetItem(i));
        if (i == open) folds->Expand(fold);
        else folds->Collapse(fold);
      }
      VQ::Test::PumpPending();
      const wxString caption = folds->GetItem(open)->GetCaptionBar()->GetCaptionText();
      FindCuts(folds, where + ", fold \"" + caption.utf8_string() + "\"", cuts_);
    }
    folds->EnableAutoCollapse(auto_collapse);
  }
  // The floating panel of every editing tool of the preview, opened in turn by its button.
  void CheckTools(const std::string& where) {
    const auto* view = manager_->GetCurrentView();
    ASSERT_NE(view, nullptr) << where;
    for (int id = velquin::PanoramaImageIds::kYprTool; id <= velquin::PanoramaImageIds::kDefogTool;
         ++id) {
      auto* button = wxDynamicCast(wxWindow::FindWindowById(id, frame_), wxBitmapToggleButton);
      if (!button || !button->IsShownOnScreen() || !button->IsEnabled()) continue;
      button->SetValue(true);
      wxCommandEvent pressed(wxEVT_TOGGLEBUTTON, id);
      pressed.SetEventObject(button);
      pressed.SetInt(1);
      button->GetEventHandler()->ProcessEvent(pressed);
      VQ::Test::PumpPending();
      bool opened = false;
      for (wxWindow* w : wxTopLevelWindows) {
        if (w == frame_ || !w->IsShownOnScreen() || !wxDynamicCast(w, wxDialog)) continue;
        opened = true;
        FindCuts(w, where + ", tool \"" + button->GetToolTipText().utf8_string() + "\"", cuts_);
      }
      EXPECT_TRUE(opened) << where << ": tool " << id << " opened no panel";
      button->SetValue(false);
      wxCommandEvent released(wxEVT_TOGGLEBUTTON, id);
      released.SetEventObject(button);
      released.SetInt(0);
      button->GetEventHandler()->ProcessEvent(released);
      VQ::Test::PumpPending();
    }
  }
  // Opens a dialog by `open` (back when the dialog has closed) and looks at it while it shows.
  void CheckDialog(const std::string& where, const std::string& what,
                   const std::function<void()>& open) {
    VQ::Test::DoWhen look([] { return ModalDialog() != nullptr; }, [&] {
      wxDialog* dialog = ModalDialog();
      FindCuts(dialog, where + ", " + what, cuts_);
      dialog->EndModal(wxID_CANCEL);
    });
    open();
    EXPECT_TRUE(look.done()) << where << ": " << what << " showed no dialog"
                             << (prompts_.messages.empty() ? "" : ": " + prompts_.messages.back());
  }
  void CheckDialog(const std::string& where, const std::string& what, int command) {
    CheckDialog(where, what, [&] { Command(command); });
  }
  void ExpectNoCuts() {
    EXPECT_TRUE(cuts_.empty()) << cuts_.size() << " cut texts:" << Lines(cuts_);
  }

  VQ::Test::TempDir dir_;
  Answers prompts_;
  velquin::UiPrompts* previous_prompts_ = nullptr;
  std::unique_ptr<velquin::VelquinDocManager> manager_;
  velquin::VelquinFrame* frame_ = nullptr;
  wxString previous_title_;
  VQ::Test::TestLocales locales_;
  std::unique_ptr<VQ::Test::UseLocales> use_;
  std::vector<std::string> cuts_;
};

TEST_F(Labels, ShowWholeWithAStitchProjectAndItsDialogs) {
  for (const wxString& language : Languages()) {
    ASSERT_TRUE(Speak(language)) << language;
    const std::string where = language.utf8_string();
    CheckDialog(where, "the advanced settings", Id::kAdvancedSettings);
    CheckDialog(where, "the layout conversion", Id::kStandardization);
    CheckDialog(where, "the about window", wxID_ABOUT);
    CheckDialog(where, "the image type", [&] {
      int type = 0;
      velquin::DialogPrompts().ChooseImageType(frame_, type);
    });
    CheckDialog(where, "the RAW folder", [&] {
      velquin::DialogPrompts().ChooseRawFolder(wxString::FromUTF8(dir_.path()));
    });
    const int asked = prompts_.photo_choices;
    Command(Id::kImportSourceImages);
    ASSERT_TRUE(VQ::Test::PumpUntil([&] { return prompts_.photo_choices > asked; }));
    auto* notebook = wxDynamicCast(
        wxWindow::FindWindowById(velquin::StitchViewIds::kNotebook, frame_), wxAuiNotebook);
    ASSERT_NE(notebook, nullptr);
    for (size_t page = 0; page < notebook->GetPageCount(); ++page) {
      notebook->SetSelection(page);
      VQ::Test::PumpPending();
      CheckFrame(where + ", stitch project page \"" + notebook->GetPageText(page).utf8_string() +
                 "\"");
    }
    CheckDialog(where, "the parameter presets", velquin::StitchViewIds::kManageStitchParams);
    ASSERT_TRUE(manager_->CloseDocuments(false));
    VQ::Test::PumpPending();
  }
  ExpectNoCuts();
  if (!French()) GTEST_SKIP() << NoFrench();
}

TEST_F(Labels, ShowWholeWithAPanoramaProjectAndItsDialogs) {
  const std::string source = dir_.file("pano.tif");
  wxImage picture(256, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x) picture.SetRGB(x, y, x, y * 2, 100);
  ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(source), wxBITMAP_TYPE_TIFF));
  prompts_.panorama = wxString::FromUTF8(source);
  for (const wxString& language : Languages()) {
    ASSERT_TRUE(Speak(language)) << language;
    const std::string where = language.utf8_string();
    Command(Id::kImportPanoramicImage);
    velquin::PanoDocument* pano = nullptr;
    ASSERT_TRUE(VQ::Test::PumpUntil([&] {
      pano = manager_->GetDocuments().IsEmpty()
                 ? nullptr
                 : dynamic_cast<velquin::PanoDocument*>(manager_->GetDocuments()[0]);
      return pano && pano->PanoReady && frame_->IsEnabled();
    }, 30000)) << (prompts_.messages.empty() ? std::string() : prompts_.messages.back());
    CheckFrame(where + ", panorama project");
    CheckTools(where + ", panorama project");
    CheckDialog(where, "the output settings", Cmd::kSavePanorama);
    CheckDialog(where, "the publish dialog", Cmd::kPublish);
    CheckDialog(where, "the little planet", Cmd::kSphereLittlePlanet);
    CheckDialog(where, "the panorama settings", velquin::kCmdPanoramaSettings);
    // The tripod removal works on a cube strip.
    Command(Cmd::kSphereCube);
    ASSERT_TRUE(
        VQ::Test::PumpUntil([&] { return pano->Type == 1 && frame_->IsEnabled(); }, 30000));
    CheckDialog(where, "the tripod removal", velquin::kCmdRemoveTripod);
    ASSERT_TRUE(manager_->CloseDocuments(false));
    VQ::Test::PumpPending();
  }
  ExpectNoCuts();
  if (!French()) GTEST_SKIP() << NoFrench();
}

// Texts relabelled in place by a language switch show whole too.
TEST_F(Labels, ShowWholeAfterALanguageSwitchWithAProjectOpen) {
  const std::vector<wxString> languages = Languages();
  if (!French()) GTEST_SKIP() << NoFrench();
  const std::string source = dir_.file("pano.tif");
  ASSERT_TRUE(wxImage(128, 64).SaveFile(wxString::FromUTF8(source), wxBITMAP_TYPE_TIFF));
  prompts_.panorama = wxString::FromUTF8(source);
  for (const int kind : {Id::kImportSourceImages, Id::kImportPanoramicImage}) {
    ASSERT_TRUE(Speak(languages[0]));
    Command(kind);
    ASSERT_TRUE(VQ::Test::PumpUntil([&] {
      return !manager_->GetDocuments().IsEmpty() && frame_->IsEnabled() &&
             wxWindow::FindWindowByName("sashsplitter", frame_) != nullptr;
    }, 30000));
    VQ::Test::PumpPending();
    ASSERT_TRUE(Speak(languages[1]));
    VQ::Test::PumpPending();  // the side bar widens after the panels have relabelled
    CheckFrame(kind == Id::kImportSourceImages ? "stitch project switched to French"
                                               : "panorama project switched to French");
    ASSERT_TRUE(manager_->CloseDocuments(false));
    VQ::Test::PumpPending();
  }
  ExpectNoCuts();
}

}  // namespace
