#pragma once
// The manual update check (the main frame's command 6249): a small modal dialog that posts the
// local version to the maker's update server through a vqHttpCallbackRelay, so it stays
// responsive while it waits, shows the answer and, for a newer version, offers its page
// ("Learn more") and to ignore that version for good (the setting IgnoreVersion).
// GUI thread only.
#include <wx/dialog.h>
#include <wx/string.h>

#include <memory>

class vqHttpCallbackRelay;
class vqHttpProtoResponseEvent;
class wxAnimationCtrl;
class wxButton;
class wxStaticBoxSizer;
class wxTextCtrl;

namespace velquin {

class CheckForUpdateDialog : public wxDialog {
 public:
  static constexpr int kFirstButtonId = 32586;
  static constexpr int kIgnoreButtonId = 32587;

  // Needed by the class-name factory; the dialog then has no window.
  CheckForUpdateDialog();
  // Never has a parent.
  CheckForUpdateDialog(const wxString& product, const wxString& local_version,
                       const wxString& title);
  // A request still pending is detached first: its reply reaches nothing.
  ~CheckForUpdateDialog() override;

  // The opening state: check mode, the first button reading "check", no info text, the ignore
  // button hidden, the focus on the first button.
  void PrepareCheck(const wxString& ignored_version);

  bool IsCheckMode() const { return check_mode_; }
  bool IsIgnored() const { return ignored_; }
  const wxString& GetServerVersion() const { return server_version_; }
  const wxString& GetLink() const { return link_; }
  bool HasPendingRequest() const { return static_cast<bool>(relay_); }
  vqHttpCallbackRelay* GetRelay() const { return relay_.get(); }

  wxButton* GetFirstButton() const { return first_; }
  wxButton* GetIgnoreButton() const { return ignore_; }
  wxTextCtrl* GetInfoText() const { return info_; }
  wxAnimationCtrl* GetBusyAnimation() const { return busy_; }

 private:
  void CreateControls();
  void OnFirstButton(wxCommandEvent& event);
  void OnIgnore(wxCommandEvent& event);
  void OnResponse(vqHttpProtoResponseEvent& event);
  // Stops and hides the animation and shows the info text.
  void ShowInfo(const wxString& text);

  bool check_mode_ = true;
  wxButton* first_ = nullptr;
  wxButton* ignore_ = nullptr;
  wxSizer* top_ = nullptr;
  wxAnimationCtrl* busy_ = nullptr;
  wxString product_;
  wxString local_version_;
  wxString server_version_;
  wxString ignored_version_;
  bool ignored_ = false;
  wxTextCtrl* info_ = nullptr;
  wxStaticBoxSizer* group_ = nullptr;
  wxString link_;
  std::unique_ptr<vqHttpCallbackRelay> relay_;
  bool sockets_initialised_ = false;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(CheckForUpdateDialog);
  wxDECLARE_EVENT_TABLE();
};

// The whole check as command 6249 runs it: the dialog centred on the screen, shown modally,
// and the server's version stored as IgnoreVersion when the user chose to ignore it (or it
// already was).
void RunUpdateCheck();

}  // namespace velquin
