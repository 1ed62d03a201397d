/*
 * Carries a button's common settings between its record and the controls, and turns edits into
 * events for the dialog. TransferCommonToWindow fills the controls; the handlers then filter
 * offsets, measure the normal image and queue notifications, and TransferCommonFromWindow collects
 * the result. The hint's font and colours and the image size have no controls of their own here,
 * so members hold them between the transfers. Control pointers start out null and are tested
 * before use, which lets a derived panel leave controls out.
 */
#include "publishdialogs/propertypanels/ctrl_btn_property_panel_base.h"

#include <wx/bmpbuttn.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/textctrl.h>

#include "publishdatamodel/control_buttons.h"
#include "publishdialogs/controlbuttons/anchor_selector.h"
#include "publishdialogs/controlbuttons/control_button_events.h"
#include "publishdialogs/controlbuttons/hint_set_dlg.h"
#include "publishdialogs/model/control_button_rules.h"
#include "velquin/app/ui_prompts.h"
#include "vqwidgets/guard.h"

namespace Ids = CtrlBtnIds;
namespace PD = VQ::PublishDialogs;

wxIMPLEMENT_ABSTRACT_CLASS(CtrlBtnPropertyPanelBase, wxPanel);

// The handlers are virtual, so an entry here reaches a derived panel's override without a new
// entry in that panel's table. Of the image fields only the normal one is watched for text
// changes, since it alone gives the button its size.
wxBEGIN_EVENT_TABLE(CtrlBtnPropertyPanelBase, wxPanel)
  EVT_BUTTON(Ids::kBrowseNormal, CtrlBtnPropertyPanelBase::OnBrowseNormalImage)
  EVT_BUTTON(Ids::kBrowseOver, CtrlBtnPropertyPanelBase::OnBrowseOverImage)
  EVT_BUTTON(Ids::kBrowseDown, CtrlBtnPropertyPanelBase::OnBrowseDownImage)
  EVT_BUTTON(Ids::kHintStyle, CtrlBtnPropertyPanelBase::OnHintSettings)
  EVT_TEXT(Ids::kPosX, CtrlBtnPropertyPanelBase::OnPosXText)
  EVT_TEXT(Ids::kPosY, CtrlBtnPropertyPanelBase::OnPosYText)
  EVT_TEXT(Ids::kNormalImage, CtrlBtnPropertyPanelBase::OnNormalImageText)
  EVT_VQ_TICTACTOE_SELECTED(Ids::kAnchor, CtrlBtnPropertyPanelBase::OnAnchorSelected)
wxEND_EVENT_TABLE()

namespace {

wxString IntText(int value) { return wxString::Format("%d", value); }

int ReadField(const wxTextCtrl* field) { return PD::ReadNumberText(field->GetValue()); }

// The size of the picture in `path`, when the file exists and loads as an image of any
// supported type. Quietly: the field is measured on every keystroke.
bool LoadPictureSize(const wxString& path, wxSize& size) {
  if (path.empty() || !wxFileExists(path)) return false;
  wxLogNull quiet;
  wxImage image;
  if (!image.LoadFile(path, wxBITMAP_TYPE_ANY) || !image.IsOk()) return false;
  // Written only after a successful load; on failure the caller's value stays as it was.
  size = image.GetSize();
  return true;
}

}  // namespace

// Creates no window: Create and then CreateControls must follow before the panel can be used.
CtrlBtnPropertyPanelBase::CtrlBtnPropertyPanelBase(int component_index)
    : componentIndex(component_index) {}

CtrlBtnPropertyPanelBase::~CtrlBtnPropertyPanelBase() = default;

bool CtrlBtnPropertyPanelBase::Create(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                      const wxSize& size, long style, const wxString& name) {
  return wxPanel::Create(parent, id, position, size, style, name);
}

// The offsets and the cell are handled separately, so a panel that has only the selector still
// takes its cell. The two fields go together: with one missing, neither is set.
void CtrlBtnPropertyPanelBase::SetButtonPos(const wxPoint& offset, int anchor_index) {
  if (posXText && posYText) {
    posXText->ChangeValue(IntText(offset.x));
    posYText->ChangeValue(IntText(offset.y));
  }
  if (anchorSelector && anchor_index != -1) {
    anchorSelector->SetSelection(anchor_index);
    anchorSelector->Refresh();
  }
}

wxPoint CtrlBtnPropertyPanelBase::GetButtonPos() const {
  if (!posXText || !posYText) return {0, 0};
  return {ReadField(posXText), ReadField(posYText)};
}

int CtrlBtnPropertyPanelBase::GetAnchorIndex() const {
  return anchorSelector ? anchorSelector->GetSelection() : -1;
}

// The offset comes through the virtual GetButtonPos, so an override also changes what is reported.
// wxPostEvent queues a copy, which is why a local event object is enough; the receiver runs later,
// after the current handler has returned.
void CtrlBtnPropertyPanelBase::SendPosEvent(wxEventType type) {
  if (!posXText || !posYText || !anchorSelector) return;
  vqControlButtonPosEvent event(type, GetId(), componentIndex);
  event.SetEventObject(this);
  event.SetOffset(GetButtonPos());
  event.SetAnchorIndex(anchorSelector->GetSelection());
  wxPostEvent(GetEventHandler(), event);
}

// All or nothing: a panel lacking one of these seven controls gets no common transfer in either
// direction. The browse and hint style buttons are not needed, as they hold no data.
bool CtrlBtnPropertyPanelBase::HasCommonControls() const {
  return posXText && posYText && anchorSelector && overImageText && normalImageText &&
         downImageText && hintText;
}

void CtrlBtnPropertyPanelBase::TransferCommonToWindow(const ControlButton& record) {
  if (!HasCommonControls()) return;
  // The selector and the offsets are set without events, so loading a record does not report a
  // position change.
  anchorSelector->SetSelection(record.ButtonAnchorIndex);
  anchorSelector->Refresh();
  posXText->ChangeValue(IntText(record.ButtonPosX));
  posYText->ChangeValue(IntText(record.ButtonPosY));
  // With text events: the normal image is measured and announced to the dialog at once.
  normalImageText->SetValue(record.DefaultImagePath.Normal);
  overImageText->SetValue(record.DefaultImagePath.Over);
  downImageText->SetValue(record.DefaultImagePath.Down);
  hintText->SetValue(record.Hint.Text);
  // The hint's look is kept in members for the style dialog to edit, and goes back to the record
  // with the rest.
  hintFont = record.Hint.Font;
  hintTextColour = record.Hint.TextColor;
  hintBorderColour = record.Hint.BorderColor;
  hintBackgroundColour = record.Hint.BackgroundColor;
}

void CtrlBtnPropertyPanelBase::TransferCommonFromWindow(ControlButton& record) const {
  if (!HasCommonControls()) return;
  record.ButtonPosX = ReadField(posXText);
  record.ButtonPosY = ReadField(posYText);
  // The size comes from the last normal image that loaded, not from the path stored below: if 32 x
  // 32 was measured and the text is then edited to a path that does not load, 32 x 32 is still
  // written.
  record.ButtonWidth = imageWidth;
  record.ButtonHeight = imageHeight;
  record.ButtonAnchorIndex = anchorSelector->GetSelection();
  record.DefaultImagePath.Normal = normalImageText->GetValue();
  record.DefaultImagePath.Over = overImageText->GetValue();
  record.DefaultImagePath.Down = downImageText->GetValue();
  record.Hint.Text = hintText->GetValue();
  record.Hint.Font = hintFont;
  record.Hint.TextColor = hintTextColour;
  record.Hint.BorderColor = hintBorderColour;
  record.Hint.BackgroundColor = hintBackgroundColour;
}

// The result doubles as the null test: callers may use the record for their own fields only after
// true. `word` goes into the log message alone.
bool CtrlBtnPropertyPanelBase::StartTransferToWindow(const ControlButton* record,
                                                     const char* word) {
  if (!record) {
    wxLogMessage("Init %s property error : #0001", word);
    return false;
  }
  TransferCommonToWindow(*record);
  return true;
}

bool CtrlBtnPropertyPanelBase::StartTransferFromWindow(ControlButton* record,
                                                       const char* word) const {
  if (!record) {
    wxLogMessage("Get %s property error : #0001", word);
    return false;
  }
  TransferCommonFromWindow(*record);
  return true;
}

wxString CtrlBtnPropertyPanelBase::ImageWildcard() {
  // Text before the bar is shown to the user and may be translated; the patterns after it are read
  // by the chooser and must stay as they are.
  return _("Image Files ( *.jpg;*.gif;*.png)") + "|*.jpg;*.gif;*.png";
}

bool CtrlBtnPropertyPanelBase::BrowseImageInto(wxTextCtrl* field, bool caret_to_end) {
  if (!field) return false;
  int filter = 0;
  const wxString chosen = velquin::UiPrompts::Get().SelectFile(
      this, _("Open"), PD::StartFolderOf(field->GetValue()), ImageWildcard(), filter);
  // An empty path means that nothing was chosen; the field keeps its text and no event is sent.
  if (chosen.empty()) return false;
  // SetValue raises a text event, so for the normal image the measuring in OnNormalImageText has
  // already run when this returns.
  field->SetValue(chosen);
  if (caret_to_end) field->SetInsertionPointEnd();
  return true;
}

void CtrlBtnPropertyPanelBase::FillSiblingFields(const wxString& normal_path,
                                                 wxTextCtrl* over_field, wxTextCtrl* down_field) {
  const PD::SiblingImages siblings = PD::FillSiblingImages(normal_path);
  auto fill = [](const wxString& path, wxTextCtrl* field) {
    // Without a sibling image the field keeps its present text; it is not cleared.
    if (path.empty() || !field) return;
    field->SetValue(path);
    field->SetInsertionPointEnd();
  };
  fill(siblings.over, over_field);
  fill(siblings.down, down_field);
}

void CtrlBtnPropertyPanelBase::EditHintStyle(wxFont& font, wxColour& text_colour,
                                             wxColour& border_colour,
                                             wxColour& background_colour, bool on_screen) {
  vqkHintSetDlg dialog(this, _("Hint Settings"));
  if (on_screen) dialog.CentreOnScreen();
  dialog.SetHintStyle(font, text_colour, border_colour, background_colour);
  // Any result but OK leaves the caller's four values untouched, since they are written only by
  // GetHintStyle below.
  if (dialog.ShowModal() != wxID_OK) return;
  dialog.GetHintStyle(font, text_colour, border_colour, background_colour);
}

void CtrlBtnPropertyPanelBase::OnBrowseNormalImage(wxCommandEvent&) {
  VQ::Widgets::Guarded("CtrlBtnPropertyPanelBase::OnBrowseNormalImage", [&] {
    // The siblings are filled in only after a choice in the chooser. Typing a path does not come
    // this way and so leaves the over and down fields alone.
    if (BrowseImageInto(normalImageText)) {
      FillSiblingFields(normalImageText->GetValue(), overImageText, downImageText);
    }
  });
}

void CtrlBtnPropertyPanelBase::OnBrowseOverImage(wxCommandEvent&) {
  VQ::Widgets::Guarded("CtrlBtnPropertyPanelBase::OnBrowseOverImage",
                       [&] { BrowseImageInto(overImageText); });
}

void CtrlBtnPropertyPanelBase::OnBrowseDownImage(wxCommandEvent&) {
  VQ::Widgets::Guarded("CtrlBtnPropertyPanelBase::OnBrowseDownImage",
                       [&] { BrowseImageInto(downImageText); });
}

// Runs for typed text, for a chosen file and for a record being loaded. Half-typed paths normally
// name no file and end at the load test, keeping the last good size and sending nothing.
void CtrlBtnPropertyPanelBase::OnNormalImageText(wxCommandEvent&) {
  VQ::Widgets::Guarded("CtrlBtnPropertyPanelBase::OnNormalImageText", [&] {
    if (!normalImageText) return;
    const wxString path = normalImageText->GetValue();
    wxSize size;
    if (!LoadPictureSize(path, size)) return;
    // Stored before the event is queued, so a receiver that asks GetImageSize finds a size already
    // updated.
    imageWidth = size.x;
    imageHeight = size.y;
    wxCommandEvent changed(vqEVT_CONTROLBUTTON_IMAGE, GetId());
    changed.SetEventObject(this);
    changed.SetInt(componentIndex);
    changed.SetString(path);
    wxPostEvent(GetEventHandler(), changed);
  });
}

// Cleans the text after the edit, then reports the position, even when the filter has put back the
// earlier text.
void CtrlBtnPropertyPanelBase::FilterOffsetField(wxTextCtrl* field) {
  if (!field) return;
  const PD::FilteredText kept = PD::FilterOffsetText(field->GetValue(), field->GetInsertionPoint());
  // ChangeValue raises no text event; SetValue would call this handler again from within itself.
  if (kept.text != field->GetValue()) field->ChangeValue(kept.text);
  // Replacing the text moves the caret, so it is set afterwards, to the place the filter worked
  // out for the kept text.
  field->SetInsertionPoint(kept.caret);
  SendPosEvent(vqEVT_CONTROLBUTTON_POS);
}

void CtrlBtnPropertyPanelBase::OnPosXText(wxCommandEvent&) {
  VQ::Widgets::Guarded("CtrlBtnPropertyPanelBase::OnPosXText",
                       [&] { FilterOffsetField(posXText); });
}

void CtrlBtnPropertyPanelBase::OnPosYText(wxCommandEvent&) {
  VQ::Widgets::Guarded("CtrlBtnPropertyPanelBase::OnPosYText",
                       [&] { FilterOffsetField(posYText); });
}

void CtrlBtnPropertyPanelBase::OnAnchorSelected(wxCommandEvent&) {
  // The same event class as for the offsets under another type, so the receiver gets the current
  // offset along with the new cell.
  SendPosEvent(vqEVT_CONTROLBUTTON_ANCHOR);
}

void CtrlBtnPropertyPanelBase::OnHintSettings(wxCommandEvent&) {
  VQ::Widgets::Guarded("CtrlBtnPropertyPanelBase::OnHintSettings", [&] {
    // Edits the members in place. No event is sent, and the record sees the new style only at the
    // next TransferCommonFromWindow.
    EditHintStyle(hintFont, hintTextColour, hintBorderColour, hintBackgroundColour, false);
  });
}
