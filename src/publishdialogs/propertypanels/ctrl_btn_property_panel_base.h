#pragma once
// CtrlBtnPropertyPanelBase: the base of the property panels of the control-button dialog, one
// per viewer component. The derived panel builds the controls (CreateControls) and stores the
// shared ones in the members below, with the ids of CtrlBtnIds; the base answers their events:
// - the X and Y offset fields keep only offsets ("0", "-12", a lone "-" being typed) and report
//   every change as vqEVT_CONTROLBUTTON_POS; choosing an anchor cell reports
//   vqEVT_CONTROLBUTTON_ANCHOR (both vqControlButtonPosEvent: offset, cell, component);
// - a normal image that loads is measured and reported as vqEVT_CONTROLBUTTON_IMAGE (integer =
//   component, string = path); one that does not load changes nothing;
// - browsing for the normal image also fills the over and down fields with the images numbered
//   n + 1 and n + 2 beside it (print1.png: print2.png, print3.png), when they exist;
// - the hint style button opens vqkHintSetDlg on the hint's font and colours.
// All events are queued to the panel itself and climb to the dialog. A control a panel does
// not build (the tool bar has no offset fields) takes its behaviour with it.
//
// The button panels move the fields every button has between the controls and their
// ControlButton record with TransferCommonToWindow / TransferCommonFromWindow, at the start of
// their own transfers. The record belongs to the dialog's working copy; it is written only
// by TransferCommonFromWindow.
//
// File choosers go through velquin::UiPrompts. GUI thread only.
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/panel.h>

#include "publishdialogs/controlbuttons/control_button_ids.h"

class ControlButton;
class wxBitmapButton;
class wxSizer;
class wxStaticLine;
class wxTextCtrl;
class wxTicTacToeMIDletCtrl;

class CtrlBtnPropertyPanelBase : public wxPanel {
 public:
  explicit CtrlBtnPropertyPanelBase(int component_index);
  ~CtrlBtnPropertyPanelBase() override;

  // Creates the panel window (not its controls: CreateControls builds them).
  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY,
              const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxTAB_TRAVERSAL, const wxString& name = CtrlBtnIds::kPanelName);

  // Sets the offset fields without text events, and the anchor cell unless `anchor_index` is
  // -1, without the selector's event.
  virtual void SetButtonPos(const wxPoint& offset, int anchor_index);
  // The offset fields' numbers; (0, 0) without them.
  virtual wxPoint GetButtonPos() const;
  // The selected cell; -1 without a selector.
  virtual int GetAnchorIndex() const;
  virtual void CreateControls() = 0;
  virtual void OnBrowseNormalImage(wxCommandEvent& event);
  virtual void OnBrowseOverImage(wxCommandEvent& event);
  virtual void OnBrowseDownImage(wxCommandEvent& event);
  virtual void OnNormalImageText(wxCommandEvent& event);
  virtual void OnPosXText(wxCommandEvent& event);
  virtual void OnPosYText(wxCommandEvent& event);
  virtual void OnAnchorSelected(wxCommandEvent& event);
  virtual void OnHintSettings(wxCommandEvent& event);

  // Queues a vqControlButtonPosEvent of `type` (offset, selected cell, component) to the panel;
  // nothing without both offset fields and the selector.
  void SendPosEvent(wxEventType type);
  void TransferCommonToWindow(const ControlButton& record);
  void TransferCommonFromWindow(ControlButton& record) const;
  // How a button panel's transfers start: the common transfer on its bound record, or without
  // one only the message "Init <word> property error : #0001" ("Get ..." on the way back).
  // True when the panel's own fields follow.
  bool StartTransferToWindow(const ControlButton* record, const char* word);
  bool StartTransferFromWindow(ControlButton* record, const char* word) const;

  int GetComponentIndex() const { return componentIndex; }
  // The size of the last normal image that loaded (0 x 0 before the first).
  wxSize GetImageSize() const { return {imageWidth, imageHeight}; }

 protected:
  // ---- Building blocks of the button panels' CreateControls ----
  // The left column: the 32 x 32 heading picture beside "Component:" over the component's
  // name, above "X:"/"Y:" with the offset fields and the anchor selector beside them. Creates
  // and stores posXText, posYText and anchorSelector.
  wxSizer* CreatePositionColumn(const wxString& heading_picture, const wxString& name);
  // The vertical separator, as high as the client area of the panel's grandparent (the fold
  // panel bar in the dialog) or of its parent.
  wxStaticLine* CreateSeparator();
  // One state image row's controls: the 16 x 16 state picture, the path field and its browse
  // button with the folder picture.
  struct ImageRow {
    wxWindow* picture;
    wxTextCtrl* path;
    wxBitmapButton* browse;
  };
  ImageRow CreateImageRow(int picture_id, const wxString& picture, int path_id, int browse_id);
  // The three states of a button's images, in the order of the panels' rows.
  enum ImageState { kNormalState, kOverState, kDownState };
  static constexpr ImageState kImageStates[] = {kNormalState, kOverState, kDownState};
  // The name of a state's built-in picture.
  static const char* StatePicture(ImageState state);
  // The shared row of a state, stored in the members (normalImageText, browseNormalButton...).
  ImageRow CreateStateRow(ImageState state);
  // A hint field and a hint style button ("Set Font").
  wxTextCtrl* CreateHintText(int id);
  wxBitmapButton* CreateHintStyleButton(int id);
  // The layout of the print, e-mail and help panels: the position column, the separator and a
  // 3 x 7 grid of the image rows with "Hint", the hint field and its style button in row 1;
  // `extra` fills columns 5 to 7 of rows 2 and 3 (null: a 5 x 5 spacer).
  struct ExtraCells {
    wxWindow* row2[3] = {nullptr, nullptr, nullptr};
    wxWindow* row3[3] = {nullptr, nullptr, nullptr};
  };
  void LayOutStandardPanel(const wxString& heading_picture, const wxString& name,
                           const ExtraCells& extra);

  // Lets the user choose an image for `field` (the chooser starts in the field's folder); on OK
  // the field takes the path with a text event and, with `caret_to_end`, the caret goes to its
  // end. True when chosen.
  bool BrowseImageInto(wxTextCtrl* field, bool caret_to_end = true);
  // After a normal image was chosen: the images beside it numbered n + 1 and n + 2 go into the
  // over and down fields, each only when it exists.
  static void FillSiblingFields(const wxString& normal_path, wxTextCtrl* over_field,
                                wxTextCtrl* down_field);
  // Shows the hint style dialog on the four; on OK they take its values. `on_screen` centres it
  // on the screen instead of on the panel.
  void EditHintStyle(wxFont& font, wxColour& text_colour, wxColour& border_colour,
                     wxColour& background_colour, bool on_screen);

  // The chooser's texts for state images.
  static wxString ImageWildcard();

  wxTextCtrl* posXText = nullptr;
  wxTextCtrl* posYText = nullptr;
  wxTicTacToeMIDletCtrl* anchorSelector = nullptr;
  wxTextCtrl* overImageText = nullptr;
  wxTextCtrl* normalImageText = nullptr;
  wxTextCtrl* downImageText = nullptr;
  wxBitmapButton* browseOverButton = nullptr;
  wxBitmapButton* browseNormalButton = nullptr;
  wxBitmapButton* browseDownButton = nullptr;
  wxTextCtrl* hintText = nullptr;
  wxBitmapButton* hintStyleButton = nullptr;
  wxFont hintFont;
  wxColour hintTextColour;
  wxColour hintBorderColour;
  wxColour hintBackgroundColour;
  int imageWidth = 0;
  int imageHeight = 0;
  int componentIndex;

 private:
  void FilterOffsetField(wxTextCtrl* field);
  bool HasCommonControls() const;

  wxDECLARE_ABSTRACT_CLASS(CtrlBtnPropertyPanelBase);
  wxDECLARE_EVENT_TABLE();
};
