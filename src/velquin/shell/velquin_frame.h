#pragma once
// The single top-level window: the document-parent frame with the menu bar, tool bar and
// status bar. It handles the frame-level commands (new projects, layout conversion,
// languages, help, web pages, bug report, sibling tools), shows the status texts and the
// login badge that documents, panels and the sharing code send it, and passes every other
// command to the document manager and through it to the active view and document.
// GUI thread only.
#include <wx/bitmap.h>
#include <wx/docview.h>

#include <memory>

#include "velquin/app/language_subject.h"

class vqEventLoginDone;
class vqSetStatusBarTextEvent;
class wxHyperlinkEvent;
class wxToolBarToolBase;

namespace VQ::Widgets {
class vqProgressDialog;
}

namespace velquin {

class VelquinDocManager;
class WindowManagerClose;

class VelquinFrame : public wxDocParentFrame, public Observer {
 public:
  VelquinFrame(VelquinDocManager* manager, wxFrame* parent, wxWindowID id, const wxString& title,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxDEFAULT_FRAME_STYLE, const wxString& name = "Main Frame");
  ~VelquinFrame() override;

  // Menu bar, tool bar, status bar, icon, minimum size and size.
  void InitControls();
  void DynamicLang() override;

  // The badge of a nickname: max(width of its first character + 2, 25) by 25 pixels.
  static wxBitmap DrawLoginBadge(const wxString& nickname);
  // The 10-pixel status-bar gap added to a text's width (0 for an empty text).
  int StatusFieldWidth(const wxString& text) const;

 private:
  void CreateMenus();
  void CreateTools();
  // Checks the language item whose label is the setting Language (none when no label is).
  void SyncLanguageItems();

  void OnImportSourceImages(wxCommandEvent& event);
  void OnImportPanoramicImage(wxCommandEvent& event);
  // Photos dropped on the window go into the stitch project's import, a new one when none is
  // open.
  void OnDropFiles(wxDropFilesEvent& event);
  void OnExcuteBatchPro(wxCommandEvent& event);
  void OnExcuteHdr(wxCommandEvent& event);
  void OnAdvancedSettings(wxCommandEvent& event);
  void OnStandardization(wxCommandEvent& event);
  void OnSystemLanguage(wxCommandEvent& event);
  void OnSelectLanguage(wxCommandEvent& event);
  void OnHelp(wxCommandEvent& event);
  void OnWebSite(wxCommandEvent& event);
  void OnCheckForUpdate(wxCommandEvent& event);
  void OnBugReport(wxCommandEvent& event);
  void OnWebLink(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);
  void OnStatusBarText(vqSetStatusBarTextEvent& event);
  void OnLoginStatus(vqEventLoginDone& event);
  void OnLogoutLink(wxHyperlinkEvent& event);
  void OnCloseWindowAfterLogin(wxCloseEvent& event);
  // A close the user asks for while a job's progress window is up: the question whether to
  // cancel the job (what is running named), and the frame stays.
  void OnCloseDuringJob(wxCloseEvent& event);
  VQ::Widgets::vqProgressDialog* RunningJob() const;

  // Switches to `language` and relabels every window; false (nothing changed) when refused.
  bool SwitchLanguage(int language, const wxString& description);
  void LaunchSibling(const wxString& base_name);
  void OpenWebAddress(const wxString& address);

  VelquinDocManager* manager_;
  wxToolBarToolBase* login_space_ = nullptr;  // the stretchable space before the badge
  bool close_handler_bound_ = false;
  std::unique_ptr<WindowManagerClose> window_manager_close_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace velquin
