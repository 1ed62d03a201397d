/*
 * Builds the main window's menus, toolbar and status bar and turns their commands into new
 * projects, dialogs, sibling programs and web pages. The constructor creates the controls first
 * and then attaches the frame to LanguageSubject. A language choice goes through SwitchLanguage,
 * which stores the language's name and notifies the subject, while DynamicLang renames the
 * existing controls in place. Login events add a badge and a logout link to the toolbar, and
 * logging out takes them away again. Closing is held back while a progress dialog of this frame is
 * shown. The handlers share their lasting state, such as the language and the auto-login flag,
 * through Configuration.
 */
#include "velquin/shell/velquin_frame.h"

#include <algorithm>
#include <memory>

#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/graphics.h>
#include <wx/hyperlink.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/statusbr.h>
#include <wx/stockitem.h>
#include <wx/toolbar.h>
#include <wx/uri.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "platform/launcher.h"
#include "velquin/app/configuration.h"
#include "velquin/app/paths.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/job_events.h"
#include "velquin/events/panel_events.h"
#include "velquin/http/vq_http_uploader.h"
#include "velquin/shell/about_splash_wnd.h"
#include "velquin/shell/adv_sets_dlg.h"
#include "velquin/shell/frame_ids.h"
#include "velquin/shell/shell_images.h"
#include "velquin/shell/velquin_doc_manager.h"
#include "velquin/shell/window_manager_close.h"
#include "velquin/velquindocview/stitch/stitch_view.h"
#include "velquin/standardization/standardization_dlg.h"
#include "vqwidgets/progress/progress_dialog.h"

namespace velquin {
namespace {

namespace Id = FrameIds;

// The bar has as many fields as the event, so one index serves both in OnStatusBarText.
constexpr int kStatusFields = vqSetStatusBarTextEvent::kFieldCount;
constexpr int kFirstFieldWidth = 300;
constexpr int kBadgeHeight = 25;

// A menu label that shows `text` as it is ("&" would mark a mnemonic).
wxString Literal(const wxString& text) {
  // "R&D" becomes "R&&D" and is shown as "R&D". GetItemLabelText undoes the doubling, so the
  // language handlers read the plain name back from the menu.
  wxString s = text;
  s.Replace("&", "&&");
  return s;
}

std::string Utf8(const wxString& s) { return s.utf8_string(); }

// A command that could not do its work says what is missing.
void Missing(wxWindow* parent, const wxString& text) {
  wxLogMessage("%s", text);
  UiPrompts::Get().ShowMessage(parent, text, VelquinApp::GetAppTitle(), wxOK | wxICON_WARNING);
}

// Opens a file or web address with the desktop, or tells the user why it did not happen.
void OpenOrTell(wxWindow* parent, const wxString& target) {
  if (VQ::Platform::OpenWithDesktop(Utf8(target))) return;
  Missing(parent, wxString::Format(_("%s cannot be opened: the desktop's opener (xdg-open, "
                                     "from the package xdg-utils) did not start."),
                                   target));
}

// The toolkit binds, and shows, a stock key to an item of a stock id whose label names none
// (Ctrl+W beside Close Project, which the stitch project gives to "Save Stitching
// Parameters"). An item made or relabelled under a plain id, then given its own, has only the
// keys its label names.
bool TakesStockKey(int id, const wxString& label) {
  // True for "&Close Project" under wxID_CLOSE; false for "Sav&e Project\tCtrl+E", which names its
  // key, and for ids that are not stock ids.
  return wxIsStockID(id) && !label.Contains("\t");
}

void AppendItem(wxMenu* menu, int id, const wxString& label, const wxString& help) {
  if (!TakesStockKey(id, label)) {
    menu->Append(id, label, help);
    return;
  }
  // The borrowed id is needed only while the item is appended. Once the item has its stock id, the
  // borrowed one is given back, or it would stay reserved.
  const int plain = wxWindow::NewControlId();
  menu->Append(plain, label, help)->SetId(id);
  wxWindow::UnreserveControlId(plain);
}

void RelabelItem(wxMenuItem* item, const wxString& label, const wxString& help) {
  const int id = item->GetId();
  // When no stock key threatens, plain equals id and both SetId calls change nothing. Otherwise
  // the label is set while the item has the borrowed id.
  const int plain = TakesStockKey(id, label) ? wxWindow::NewControlId() : id;
  item->SetId(plain);
  item->SetItemLabel(label);
  item->SetHelp(help);
  item->SetId(id);
  // Only a borrowed id is given back; the item's own id is still in use.
  if (plain != id) wxWindow::UnreserveControlId(plain);
}

}  // namespace

// Open, close, save and save as have no entry here: wxDocParentFrame hands them to the document
// manager and handles wxID_EXIT itself. Handlers listed under two ids tell them apart by
// event.GetId().
wxBEGIN_EVENT_TABLE(VelquinFrame, wxDocParentFrame)
  EVT_MENU(Id::kImportSourceImages, VelquinFrame::OnImportSourceImages)
  EVT_MENU(Id::kImportSamples, VelquinFrame::OnImportSourceImages)
  EVT_MENU(Id::kImportPanoramicImage, VelquinFrame::OnImportPanoramicImage)
  EVT_DROP_FILES(VelquinFrame::OnDropFiles)
  EVT_MENU(Id::kBatchTool, VelquinFrame::OnExcuteBatchPro)
  EVT_MENU(Id::kHdrTool, VelquinFrame::OnExcuteHdr)
  EVT_MENU(Id::kAdvancedSettings, VelquinFrame::OnAdvancedSettings)
  EVT_MENU(Id::kStandardization, VelquinFrame::OnStandardization)
  EVT_MENU(Id::kSystemLanguage, VelquinFrame::OnSystemLanguage)
  EVT_MENU_RANGE(Id::kFirstLanguage, Id::kLastLanguage, VelquinFrame::OnSelectLanguage)
  EVT_MENU(Id::kHelpTopics, VelquinFrame::OnHelp)
  EVT_MENU(Id::kWebSite, VelquinFrame::OnWebSite)
  EVT_MENU(Id::kCheckForUpdate, VelquinFrame::OnCheckForUpdate)
  EVT_MENU(Id::kBugReport, VelquinFrame::OnBugReport)
  EVT_MENU(Id::kDownloadPage, VelquinFrame::OnWebLink)
  EVT_MENU(Id::kTourProductPage, VelquinFrame::OnWebLink)
  EVT_MENU(wxID_ABOUT, VelquinFrame::OnAbout)
  EVT_VQ_EVENT(vqEVT_SET_STATUS_BAR_TEXT, vqSetStatusBarTextEvent, VelquinFrame::OnStatusBarText)
  EVT_VQ_EVENT(vqEVT_LOGIN_DONE, vqEventLoginDone, VelquinFrame::OnLoginStatus)
wxEND_EVENT_TABLE()

VelquinFrame::VelquinFrame(VelquinDocManager* manager, wxFrame* parent, wxWindowID id,
                           const wxString& title, const wxPoint& pos, const wxSize& size,
                           long style, const wxString& name)
    : wxDocParentFrame(manager, parent, id, title, pos, size, style, name), manager_(manager) {
  // The menus must exist before the frame is attached, so that a language notification finds items
  // to rename.
  InitControls();
  LanguageSubject::Instance()->Attach(this);
  // The handler bound last is called first, so this one runs before the base frame's own and can
  // veto before any document is asked to close.
  Bind(wxEVT_CLOSE_WINDOW, &VelquinFrame::OnCloseDuringJob, this);
  // While a job's progress window holds the frame disabled, its close button still answers.
  window_manager_close_ = std::make_unique<WindowManagerClose>(this, [this] { Close(); });
}

VelquinFrame::~VelquinFrame() {
  // Without detaching, a later Notify would reach a destroyed frame. The Exists check covers a
  // subject that is already gone at shutdown.
  if (LanguageSubject::Exists()) LanguageSubject::Instance()->Detach(this);
}

// Finds the progress dialog by walking the application's top-level windows, so jobs need not
// register with the frame. Returns null when none is shown for this frame.
VQ::Widgets::vqProgressDialog* VelquinFrame::RunningJob() const {
  for (wxWindow* window : wxTopLevelWindows) {
    auto* progress = dynamic_cast<VQ::Widgets::vqProgressDialog*>(window);
    // The search starts at the dialog's parent because the dialog is a top-level window itself and
    // would be returned as its own top-level parent.
    if (progress && progress->IsShown() && wxGetTopLevelParent(progress->GetParent()) == this)
      return progress;
  }
  return nullptr;
}

void VelquinFrame::OnCloseDuringJob(wxCloseEvent& event) {
  // A close that cannot be vetoed, such as a forced one, goes ahead without looking for a job.
  VQ::Widgets::vqProgressDialog* running = event.CanVeto() ? RunningJob() : nullptr;
  if (!running) {
    event.Skip();
    return;
  }
  // The job goes on while the question is open; it may end before the answer.
  event.Veto();
  // The message boxes below process events, so the dialog can be destroyed meanwhile. The weak
  // reference then turns null, where a plain pointer would dangle.
  wxWeakRef<VQ::Widgets::vqProgressDialog> job(running);
  const wxString what = running->GetMessage();
  // Any state other than 1 counts as a job that cannot be cancelled, so the user is only told to
  // wait.
  if (running->GetState() != 1) {
    UiPrompts::Get().ShowMessage(
        this,
        wxString::Format(_("\"%s\" is still running and cannot be stopped. Please wait until "
                           "it has finished."),
                         what),
        VelquinApp::GetAppTitle(), wxOK | wxICON_INFORMATION);
    return;
  }
  const int answer = UiPrompts::Get().ShowMessage(
      this, wxString::Format(_("\"%s\" is still running. Do you want to cancel it?"), what),
      VelquinApp::GetAppTitle(), wxYES_NO | wxICON_QUESTION);
  // Cancelling does not resume the close: the event was vetoed, so the window stays until it is
  // closed again.
  if (answer == wxYES && job) job->Cancel();
}

void VelquinFrame::InitControls() {
  CreateMenus();
  CreateTools();
  CreateStatusBar(kStatusFields, wxSTB_DEFAULT_STYLE, 0, "status_line");
  SetStatusText(_("Welcome to use Tavelle Velquin."), 0);
  SetIcon(ShellIcon("APPICON"));
  SetMinSize(wxSize(800, 600));
  // Without this the window receives no drop events and OnDropFiles is not called.
  DragAcceptFiles(true);
  // On a display at least 800 pixels wide the frame fills the area free of taskbars, replacing the
  // size given to the constructor. Narrower displays keep that size, subject to the minimum above.
  if (wxGetDisplaySize().GetWidth() >= 800) SetSize(wxGetClientDisplayRect().GetSize());
}

void VelquinFrame::CreateMenus() {
  const BuiltInSettings& site = Configuration::Instance()->BuiltIn;
  auto* bar = new wxMenuBar;

  auto* file = new wxMenu;
  file->Append(Id::kImportSourceImages, _("Import &Source Images...\tCtrl+N"),
               _("Import Source Images"));
  file->Append(Id::kImportPanoramicImage, _("Import &Panoramic Image...\tCtrl+I"),
               _("Import Panoramic Image"));
  file->AppendSeparator();
  // Entries with stock ids go through AppendItem, so that they have only the keys their labels
  // name; Append is enough for the program's own ids.
  AppendItem(file, wxID_OPEN, _("&Open Project...\tCtrl+O"), _("Open project"));
  AppendItem(file, wxID_CLOSE, _("&Close Project"), _("Close project"));
  AppendItem(file, wxID_SAVE, _("Sav&e Project\tCtrl+E"), _("Save project"));
  AppendItem(file, wxID_SAVEAS, _("Save Project &As..."), _("Save project as"));
  file->AppendSeparator();
  AppendItem(file, wxID_EXIT, _("E&xit\tCtrl+Q"), _("Exit"));
  bar->Append(file, _("&File"));

  auto* languages = new wxMenu;
  languages->Append(Id::kSystemLanguage, _("System Default"), _("System Default"));
  languages->AppendSeparator();
  const std::vector<int> installed = VelquinApp::GetInstalledLanguages();
  // Both ends of the id range count. Languages beyond it get no item, because their ids would fall
  // outside the range bound to OnSelectLanguage.
  const int room = Id::kLastLanguage - Id::kFirstLanguage + 1;
  for (int i = 0; i < static_cast<int>(installed.size()) && i < room; ++i) {
    // Check items kept exclusive by hand: a radio group always holds one checked item, but
    // no item may be checked while the setting names no installed language.
    languages->AppendCheckItem(Id::kFirstLanguage + i,
                               Literal(VelquinApp::GetLanguageDescription(installed[i])));
  }
  auto* tools = new wxMenu;
  tools->Append(Id::kLanguageMenu, _("&Language"), languages);
  tools->AppendSeparator();
  tools->Append(Id::kStandardization, _("&Standardization..."), _("Standardization"));
  tools->Append(Id::kAdvancedSettings, _("&Advanced Settings..."), _("Advanced Settings"));
  bar->Append(tools, _("&Tools"));

  auto* help = new wxMenu;
  help->Append(Id::kHelpTopics, _("&Help Topics...\tF1"), _("Help Topics"));
  help->AppendSeparator();
  // The leading "&" makes the first character the mnemonic, while Literal keeps any "&" inside the
  // address visible.
  help->Append(Id::kWebSite, "&" + Literal(site.CompanyWebSite), site.CompanyWebSite);
  help->AppendSeparator();
  AppendItem(help, wxID_ABOUT, _("&About Tavelle Velquin"), _("About Tavelle Velquin"));
  bar->Append(help, _("&Help"));

  SetMenuBar(bar);
  // Has to follow SetMenuBar, because it looks the items up through GetMenuBar().
  SyncLanguageItems();
}

void VelquinFrame::CreateTools() {
  wxToolBar* tools = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL, Id::kToolBar, "toolbar");
  tools->SetToolBitmapSize(wxSize(24, 24));
  tools->AddTool(Id::kImportSourceImages, wxString(), ShellBitmap("new_vq0"),
                 ShellBitmap("new_vq3"), wxITEM_NORMAL, _("Import Source Images"),
                 _("Import Source Images"));
  tools->AddTool(Id::kImportPanoramicImage, wxString(), ShellBitmap("input0"),
                 ShellBitmap("input3"), wxITEM_NORMAL, _("Import Panoramic Image"),
                 _("Import Panoramic Image"));
  // The tools added above appear only after Realize; the same holds for later additions and
  // removals in the login handlers.
  tools->Realize();
  tools->SetRows(1);
}

void VelquinFrame::SyncLanguageItems() {
  wxMenuBar* bar = GetMenuBar();
  if (!bar) return;
  const wxString current = Configuration::Instance()->Language;
  for (int id = Id::kFirstLanguage; id <= Id::kLastLanguage; ++id) {
    wxMenuItem* item = bar->FindItem(id);
    // Ids are given out without gaps from kFirstLanguage, so the first missing one ends the list.
    if (!item) break;
    // Items are matched by name, so at most the item showing the stored language stays checked. If
    // none shows it, all are cleared.
    item->Check(item->GetItemLabelText() == current);
  }
}

void VelquinFrame::DynamicLang() {
  const BuiltInSettings& site = Configuration::Instance()->BuiltIn;
  wxMenuBar* bar = GetMenuBar();
  if (bar && bar->GetMenuCount() >= 3) {
    const int count = static_cast<int>(bar->GetMenuCount());
    bar->SetMenuLabel(0, _("&File"));
    // Tools and Help are counted from the end, so menus inserted after File do not shift them:
    // with three menus they are at 1 and 2, with four at 2 and 3.
    bar->SetMenuLabel(count - 2, _("&Tools"));
    bar->SetMenuLabel(count - 1, _("&Help"));
    struct Item {
      int id;
      wxString label, help;
    };
    // Built anew on each call, so that _() gives the texts of the current language. The key after
    // "\t" must be repeated, because setting a label replaces its shortcut as well.
    const Item items[] = {
        {Id::kImportSourceImages, _("Import &Source Images...\tCtrl+N"), _("Import Source Images")},
        {Id::kImportPanoramicImage, _("Import &Panoramic Image...\tCtrl+I"),
         _("Import Panoramic Image")},
        {wxID_OPEN, _("&Open Project...\tCtrl+O"), _("Open project")},
        {wxID_CLOSE, _("&Close Project"), _("Close project")},
        {wxID_SAVE, _("Sav&e Project\tCtrl+E"), _("Save project")},
        {wxID_SAVEAS, _("Save Project &As..."), _("Save project as")},
        {wxID_EXIT, _("E&xit\tCtrl+Q"), _("Exit")},
        {Id::kSystemLanguage, _("System Default"), _("System Default")},
        {Id::kStandardization, _("Standardization..."), _("Standardization")},
        {Id::kAdvancedSettings, _("&Advanced Settings..."), _("Advanced Settings")},
        {Id::kHelpTopics, _("&Help Topics...\tF1"), _("Help Topics")},
        {wxID_ABOUT, _("&About Tavelle Velquin"), _("About Tavelle Velquin")},
    };
    for (const Item& item : items) {
      // FindItem also searches submenus, which is how the System Default entry is reached. An id
      // that is not in the current bar is passed over.
      if (wxMenuItem* found = bar->FindItem(item.id)) RelabelItem(found, item.label, item.help);
    }
    if (bar->FindItem(Id::kLanguageMenu)) bar->SetLabel(Id::kLanguageMenu, _("&Language"));
    if (bar->FindItem(Id::kWebSite)) {
      const wxString brand = wxGetTranslation(site.BrandWebSite);
      bar->SetLabel(Id::kWebSite, "&" + Literal(brand));
      bar->SetHelpString(Id::kWebSite, brand);
    }
  }
  if (wxToolBar* tools = GetToolBar()) {
    tools->SetToolShortHelp(Id::kImportSourceImages, _("Import Source Images"));
    tools->SetToolLongHelp(Id::kImportSourceImages, _("Import Source Images"));
    tools->SetToolShortHelp(Id::kImportPanoramicImage, _("Import Panoramic Image"));
    tools->SetToolLongHelp(Id::kImportPanoramicImage, _("Import Panoramic Image"));
  }
}

void VelquinFrame::OnImportSourceImages(wxCommandEvent& event) {
  if (event.GetId() == Id::kImportSamples) {
    // Has to be set before CreateNewDocument, since the new document starts the import.
    Configuration::Instance()->Last.ImagePath = VelquinApp::GetSamplesDir();
  }
  if (manager_) manager_->CreateNewDocument(VelquinDocManager::kStitchProject);
}

void VelquinFrame::OnDropFiles(wxDropFilesEvent& event) {
  wxArrayString paths;
  // The paths are copied because the array belongs to the event.
  for (int i = 0; i < event.GetNumberOfFiles(); ++i) paths.Add(event.GetFiles()[i]);
  // A new stitch project is made only when ImportDroppedPhotos returns false, and that project is
  // not given the dropped paths.
  if (!ImportDroppedPhotos(manager_, paths) && manager_) {
    manager_->CreateNewDocument(VelquinDocManager::kStitchProject);
  }
}

void VelquinFrame::OnImportPanoramicImage(wxCommandEvent&) {
  if (manager_) manager_->CreateNewDocument(VelquinDocManager::kPanoramaProject);
}

void VelquinFrame::LaunchSibling(const wxString& base_name) {
  const wxString program = JoinPath(VelquinApp::GetAppDir(), base_name);
  // Only a language the program knows goes on the sibling's command line.
  wxString language = Configuration::Instance()->Language;
  // English is accepted by name without a lookup. Any other name that gives wxLANGUAGE_UNKNOWN is
  // replaced by English, so the sibling never gets a name this program cannot resolve.
  if (language != VelquinApp::GetEnglishDescription() &&
      VelquinApp::GetLanguageIdByName(language) == wxLANGUAGE_UNKNOWN) {
    language = VelquinApp::GetEnglishDescription();
  }
  wxLogMessage("%s -L \"%s\"", program, language);
  // The arguments are separate strings, so a language name with a space stays one argument. The
  // quotes above serve only the log line.
  VQ::Platform::CurrentLauncher().Launch({Utf8(program), "-L", Utf8(language)});
}

void VelquinFrame::OnExcuteBatchPro(wxCommandEvent&) { LaunchSibling("SkeinmarkBatch"); }

void VelquinFrame::OnExcuteHdr(wxCommandEvent&) { LaunchSibling("SkeinmarkHDR"); }

void VelquinFrame::OnAdvancedSettings(wxCommandEvent&) {
  Configuration* settings = Configuration::Instance();
  // The dialog edits a copy, and only OK writes it back, so cancelling leaves the settings as they
  // were.
  AdvancedSettings values = AdvancedSettings::From(*settings);
  CAdvSetsDlg dlg(this, &values, wxID_ANY, _("Advanced Settings"));
  // A changed temporary folder takes effect at the next start.
  if (dlg.ShowModal() == wxID_OK) values.WriteTo(*settings);
}

void VelquinFrame::OnStandardization(wxCommandEvent&) {
  CStandardizationDlg dlg(this, _("Standardization"),
                          WithSlash(VelquinApp::GetDefaultOutputDir()));
  dlg.ShowModal();
}

bool VelquinFrame::SwitchLanguage(int language, const wxString& description) {
  wxString problem;
  const bool ok = VelquinApp::SelectLanguage(language, &problem);
  if (ok) {
    // Stored before Notify, so that an observer reading the setting already sees the new language.
    // After a failed switch the old name stays.
    Configuration::Instance()->Language = description;
    LanguageSubject::Instance()->Notify();
  }
  // Needed after a failure too: the click has already toggled the check item, and this puts the
  // mark back on the stored language.
  SyncLanguageItems();
  // A failure without a problem text is not reported to the user.
  if (!ok && !problem.empty()) Missing(this, problem);
  return ok;
}

void VelquinFrame::OnSystemLanguage(wxCommandEvent&) {
  wxString description = VelquinApp::GetLanguageDescription(wxLocale::GetSystemLanguage());
  // The system's id is turned into a name and the name back into an id, so only a language the
  // program can resolve by name is used; otherwise US English takes its place.
  int language = VelquinApp::GetLanguageIdByName(description);
  if (language == wxLANGUAGE_UNKNOWN) {
    description = VelquinApp::GetEnglishDescription();
    language = wxLANGUAGE_ENGLISH_US;
  }
  SwitchLanguage(language, description);
}

void VelquinFrame::OnSelectLanguage(wxCommandEvent& event) {
  wxMenuItem* item = GetMenuBar() ? GetMenuBar()->FindItem(event.GetId()) : nullptr;
  if (!item) return;
  // The label is the key here: it is looked up as a name and, if the switch succeeds, stored as
  // the setting that SyncLanguageItems compares with.
  const wxString description = item->GetItemLabelText();
  SwitchLanguage(VelquinApp::GetLanguageIdByName(description), description);
}

void VelquinFrame::OnHelp(wxCommandEvent&) {
  const wxString path = JoinPath(VelquinApp::GetHelpDir(), "skeinmark.chm");
  wxLogMessage("%s", path);
  // Checked first so that a missing help file gets its own message instead of the one about the
  // desktop's opener.
  if (!wxFileName::FileExists(path)) {
    Missing(this, wxString::Format(_("The help file %s is not installed."), path));
    return;
  }
  OpenOrTell(this, path);
}

void VelquinFrame::OpenWebAddress(const wxString& address) {
  // OpenOrTell takes files as well, so this check keeps a configured address that is not a web
  // address from being opened as one. The refusal is only logged.
  if (!VQ::Platform::IsWebAddress(Utf8(address))) {
    wxLogMessage("Not a web address, not opened: %s", address);
    return;
  }
  OpenOrTell(this, address);
}

void VelquinFrame::OnWebSite(wxCommandEvent&) {
  OpenWebAddress(Configuration::Instance()->BuiltIn.CompanyWebSite);
}

void VelquinFrame::OnWebLink(wxCommandEvent& event) {
  const BuiltInSettings& site = Configuration::Instance()->BuiltIn;
  if (event.GetId() == Id::kDownloadPage) OpenWebAddress(site.DownloadPage);
  if (event.GetId() == Id::kTourProductPage) OpenWebAddress(site.TourProductPage);
}

void VelquinFrame::OnCheckForUpdate(wxCommandEvent&) { VelquinApp::CheckForUpdate(); }

void VelquinFrame::OnBugReport(wxCommandEvent&) {
  using VQ::Platform::PercentEncode;
  const wxString os = wxGetOsDescription();
  wxLogMessage("%s", os);
  // Each value is encoded on its own, so an "&" or "=" inside it cannot split the query. The
  // system is cut at the first space: "Linux 6.1 x86_64" is sent as "Linux". The last value is the
  // path of the log, not its contents.
  const std::string query =
      "t=B&os=" + PercentEncode(Utf8(os.BeforeFirst(' '))) + "&pd=" +
      PercentEncode(Utf8(VelquinApp::GetProductName())) + "&pv=" +
      PercentEncode(Utf8(VelquinApp::GetVersionNum())) + "&a=" +
      PercentEncode(Utf8(JoinPath(VelquinApp::GetUserDataDir(), "main_runtime.log")));
  // No separator is added, so the SupportForm setting must already end in whatever has to precede
  // the query.
  const wxString address =
      Configuration::Instance()->BuiltIn.SupportForm + wxString::FromUTF8(query.c_str());
  wxLogMessage("%s", address);
  OpenWebAddress(wxURI(address).BuildURI());
}

void VelquinFrame::OnAbout(wxCommandEvent&) {
  const wxBitmap picture = ShellBitmap("start_splash");
  AboutSplashWnd about(picture, VelquinApp::GetVersionNum() + "." + VelquinApp::GetBuildNum(),
                       wxPoint(30, 130), this, wxString(),
                       picture.IsOk() ? picture.GetSize() : wxSize(480, 300), wxString());
  about.Centre();
  about.ShowModal();
}

int VelquinFrame::StatusFieldWidth(const wxString& text) const {
  // An empty field gets width 0 and so takes no room. Other text gets 10 extra pixels: 40 pixels
  // of text give a field of 50.
  if (text.empty()) return 0;
  const int width = GetTextExtent(text).GetWidth();
  return width == 0 ? 0 : width + 10;
}

void VelquinFrame::OnStatusBarText(vqSetStatusBarTextEvent& event) {
  wxStatusBar* bar = GetStatusBar();
  if (!bar) return;
  int widths[kStatusFields];
  widths[0] = kFirstFieldWidth;
  for (int f = 1; f < kStatusFields; ++f) {
    // Each field is measured with the text it will show after this event: the present one if the
    // event keeps it, else the new one. Field 0 has a fixed width instead.
    widths[f] = StatusFieldWidth(event.Keeps(f) ? bar->GetStatusText(f) : event.Texts[f]);
  }
  bar->SetStatusWidths(kStatusFields, widths);
  for (int f = 0; f < kStatusFields; ++f) {
    if (!event.Keeps(f)) bar->SetStatusText(event.Texts[f], f);
  }
}

wxBitmap VelquinFrame::DrawLoginBadge(const wxString& nickname) {
  const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  const wxString first = nickname.Left(1);
  wxCoord w = 0, h = 0;
  {
    // Measuring needs a device context with a bitmap selected, but the badge's width depends on
    // the result, so a one-pixel bitmap is used first.
    wxBitmap probe(1, 1);
    wxMemoryDC dc(probe);
    dc.SetFont(font);
    if (!first.empty()) dc.GetTextExtent(first, &w, &h);
  }
  // The badge widens only for a broad character: a text width of 9 gives 25, a width of 30 gives
  // 32. The height stays 25.
  const int side = std::max<int>(w + 2, kBadgeHeight);
  wxBitmap badge(side, kBadgeHeight, wxBITMAP_SCREEN_DEPTH);
  wxMemoryDC dc(badge);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
  // Without a graphics context the badge stays a plain white rectangle.
  if (gc) {
    wxGraphicsGradientStops stops(wxColour(199, 199, 199), wxColour(240, 240, 240));
    stops.Add(wxColour(255, 255, 255), 0.5);
    gc->SetBrush(gc->CreateLinearGradientBrush(0, 0, 0, 24, stops));
    gc->SetPen(wxPen(wxColour(54, 54, 54), 1, wxPENSTYLE_SOLID));
    // One pixel less than the bitmap each way, so that the right and bottom borders stay inside
    // it.
    gc->DrawRoundedRectangle(0, 0, side - 1, 24, 2);
    if (!first.empty()) {
      gc->SetFont(font, wxColour(64, 64, 64, 254));
      // Centres the character: 9 by 15 pixels in a badge of 25 by 25 starts at (8, 5).
      gc->DrawText(first, (side - w) / 2, (kBadgeHeight - h) / 2);
    }
  }
  // The graphics context draws through dc, so it must finish first. The bitmap is then released
  // from dc before it is handed out.
  gc.reset();
  dc.SelectObject(wxNullBitmap);
  return badge;
}

void VelquinFrame::OnLoginStatus(vqEventLoginDone& event) {
  if (event.Kind != 0) return;
  wxToolBar* tools = GetToolBar();
  if (!tools) return;
  const wxBitmap badge = DrawLoginBadge(event.Nickname);
  Configuration::Instance()->UserAutoLogin = true;
  // A later login updates the badge in place instead of adding another one.
  if (auto* shown = wxDynamicCast(tools->FindWindow(Id::kLoginBadge), wxStaticBitmap)) {
    shown->SetBitmap(badge);
    shown->SetSize(wxSize(badge.GetWidth() + 10, shown->GetSize().GetHeight()));
    tools->Realize();
    return;
  }
  // Pushes the badge and the link to the right end. The space has no id of its own, so the pointer
  // is kept for finding it at logout.
  login_space_ = tools->AddStretchableSpace();
  auto* picture = new wxStaticBitmap(tools, Id::kLoginBadge, badge, wxDefaultPosition,
                                     wxDefaultSize, 0, "staticBitmap");
  picture->SetSize(wxSize(badge.GetWidth() + 10, picture->GetSize().GetHeight()));
  tools->AddControl(picture);
  auto* link = new wxHyperlinkCtrl(tools, Id::kLogoutLink, _("Logout"), wxString(),
                                   wxDefaultPosition, wxDefaultSize, wxHL_DEFAULT_STYLE,
                                   "hyperlink");
  tools->AddControl(link);
  tools->Realize();
  // The link's event travels up to the toolbar. The early return above keeps a repeated login from
  // binding this a second time.
  tools->Bind(wxEVT_HYPERLINK, &VelquinFrame::OnLogoutLink, this);
  // Logging out unbinds the link handler but not this one, so the flag keeps a second login from
  // binding it again.
  if (!close_handler_bound_) {
    Bind(wxEVT_CLOSE_WINDOW, &VelquinFrame::OnCloseWindowAfterLogin, this);
    close_handler_bound_ = true;
  }
}

void VelquinFrame::OnLogoutLink(wxHyperlinkEvent&) {
  {
    VQHttpUploader uploader;
    uploader.AutoLogin = false;
    uploader.SaveCredentials();
  }
  Configuration::Instance()->UserAutoLogin = false;
  wxToolBar* tools = GetToolBar();
  if (!tools) return;
  // Unbound at once, so a second click before the deferred removal does not log out again.
  tools->Unbind(wxEVT_HYPERLINK, &VelquinFrame::OnLogoutLink, this);
  // The link is still inside its own click: remove it once the click is over.
  CallAfter([this] {
    // Fetched again because the toolbar may have been removed before this deferred call runs.
    wxToolBar* bar = GetToolBar();
    if (!bar) return;
    bar->DeleteTool(Id::kLogoutLink);
    // With the badge gone, the next login finds none and builds badge, space and link anew.
    bar->DeleteTool(Id::kLoginBadge);
    // Finds the space by comparing pointers, as it cannot be deleted by id. The loop does not run
    // when there is none.
    for (size_t pos = 0; login_space_ && pos < bar->GetToolsCount(); ++pos) {
      if (bar->GetToolByPos(static_cast<int>(pos)) == login_space_) {
        bar->DeleteToolByPos(pos);
        break;
      }
    }
    // The tool is deleted, so the pointer must not outlive it.
    login_space_ = nullptr;
    bar->Realize();
  });
}

void VelquinFrame::OnCloseWindowAfterLogin(wxCloseEvent& event) {
  Configuration::Instance()->UserAutoLogin = false;
  // Passes the close on to OnCloseDuringJob and the base frame; without it the window would not
  // close after a login.
  event.Skip();
}

}  // namespace velquin
