#pragma once
// vqkHintSetDlg: the small modal dialog that sets the look of a control button's hint in the
// published viewer: font face, point size, bold, italic, and the colours of its text, border
// and background. It only edits the values handed to it; callers load it with SetHintStyle,
// show it modally and read it with GetHintStyle only when it ends with OK.
// A face or size it does not offer leaves its choice empty; OK then gives an empty face name
// (which the font system reads as its default face) and 8 points.
// GUI thread only.
#include <wx/colour.h>
#include <wx/dialog.h>
#include <wx/font.h>

#include <vector>

#include "publishdialogs/controlbuttons/control_button_ids.h"

class wxChoice;
class wxColourPickerCtrl;
class wxCustomToggleCtrl;

namespace VQ::PublishDialogs {

// What the dialog's controls show for a hint font, and the font they give back.
struct HintControls {
  int face_entry = -1;  // -1: none selected
  int size_entry = -1;
  bool bold = false;    // exactly a bold weight
  bool italic = false;  // exactly an italic style (a slanted font is not)
};
HintControls HintControlsOf(const wxFont& font, const std::vector<wxString>& faces);
// `font` with the face, size, weight and style of the controls; its other attributes
// (underline, family) stay. An invalid font starts from a default one.
wxFont HintFontOf(const HintControls& controls, const std::vector<wxString>& faces,
                  const wxFont& font);

}  // namespace VQ::PublishDialogs

class vqkHintSetDlg : public wxDialog {
 public:
  // Any id, position, size or style given is not used.
  vqkHintSetDlg(wxWindow* parent, const wxString& title,
                const wxString& name = CtrlBtnIds::kDialogName);

  void CreateControls();
  // Loads the controls; true.
  virtual bool SetHintStyle(const wxFont& font, const wxColour& text_colour,
                            const wxColour& border_colour, const wxColour& background_colour);
  // Writes the controls' values into the four; true.
  bool GetHintStyle(wxFont& font, wxColour& text_colour, wxColour& border_colour,
                    wxColour& background_colour) const;

  wxChoice* GetFaceChoice() const { return faceChoice; }
  wxChoice* GetSizeChoice() const { return sizeChoice; }
  wxCustomToggleCtrl* GetBoldToggle() const { return boldToggle; }
  wxCustomToggleCtrl* GetItalicToggle() const { return italicToggle; }
  wxColourPickerCtrl* GetTextColourPicker() const { return textColourPicker; }
  wxColourPickerCtrl* GetBorderColourPicker() const { return borderColourPicker; }
  wxColourPickerCtrl* GetBackgroundColourPicker() const { return backgroundColourPicker; }

 private:
  VQ::PublishDialogs::HintControls ShownControls() const;

  wxChoice* faceChoice = nullptr;
  wxChoice* sizeChoice = nullptr;
  wxColourPickerCtrl* textColourPicker = nullptr;
  wxCustomToggleCtrl* boldToggle = nullptr;
  wxCustomToggleCtrl* italicToggle = nullptr;
  wxColourPickerCtrl* borderColourPicker = nullptr;
  wxColourPickerCtrl* backgroundColourPicker = nullptr;
  std::vector<wxString> faces_;  // the face choice's entries
};
