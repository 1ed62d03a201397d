#pragma once
// Asks for the panorama's name and description (and, outside the maker's service, marks,
// telephone and address) before an upload to the maker's service; greets the signed-in user
// and offers to log out (the apply result). It closes itself with the cancel result once its
// owner reports a cancel request.
// GUI thread only.
#include <wx/arrstr.h>
#include <wx/dialog.h>

class wxButton;
class wxHyperlinkCtrl;
class wxHyperlinkEvent;
class wxIdleEvent;
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;
class ClsProcessData;

class UploadPanoInfoDlg : public wxDialog {
 public:
  static constexpr int kWindowId = 6000;
  static constexpr int kLogoutId = 6001;
  static constexpr int kNameId = 6002;
  static constexpr int kDescriptionId = 6003;
  static constexpr int kMarkId = 6004;
  static constexpr int kTelephoneId = 6005;
  static constexpr int kAddressId = 6006;
  static constexpr long kStyle = wxRESIZE_BORDER | wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;

  UploadPanoInfoDlg(int serviceKind, wxWindow* parent, wxWindowID id, const wxString& caption,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300));
  bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
              const wxSize& size, long style);
  void CreateControls();

  void SetNickname(const wxString& nickname);
  void SetUploader(ClsProcessData* owner) { uploader = owner; }
  // Name, description, marks, telephone, address.
  const wxArrayString& GetValues() const { return values; }

  bool TransferDataFromWindow() override;
  bool Validate() override;
  virtual void OnCancel(wxCommandEvent& event);

  wxTextCtrl* GetNameField() const { return nameField; }
  wxTextCtrl* GetTelephoneField() const { return telephoneField; }
  wxStaticText* GetWelcome() const { return welcome; }

 private:
  void OnLogout(wxHyperlinkEvent& event);
  void OnIdle(wxIdleEvent& event);

  wxStaticText* welcome = nullptr;
  wxStaticText* nameLabel = nullptr;
  wxStaticText* descriptionLabel = nullptr;
  wxStaticText* markLabel = nullptr;
  wxStaticText* marksNote = nullptr;
  wxStaticText* telephoneLabel = nullptr;
  wxStaticText* addressLabel = nullptr;
  wxHyperlinkCtrl* logoutLink = nullptr;
  wxStaticBoxSizer* infoBox = nullptr;
  wxTextCtrl* markField = nullptr;
  wxTextCtrl* telephoneField = nullptr;
  wxTextCtrl* addressField = nullptr;
  wxTextCtrl* nameField = nullptr;
  wxTextCtrl* descriptionField = nullptr;
  wxButton* shareButton = nullptr;
  wxButton* cancelButton = nullptr;
  wxString nickname;
  ClsProcessData* uploader = nullptr;
  wxArrayString values;
  int serviceKind;
};
