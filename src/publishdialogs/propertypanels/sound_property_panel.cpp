#include "publishdialogs/propertypanels/sound_property_panel.h"

#include <wx/bmpbuttn.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "publishdatamodel/control_buttons.h"
#include "vqwidgets/guard.h"
#include "vqwidgets/images/named_images.h"

namespace Ids = CtrlBtnIds;
namespace W = VQ::Widgets;

wxIMPLEMENT_DYNAMIC_CLASS(PlaySoundPropertyPanel, CtrlBtnPropertyPanelBase);

wxBEGIN_EVENT_TABLE(PlaySoundPropertyPanel, CtrlBtnPropertyPanelBase)
  EVT_BUTTON(Ids::kBrowseClickedNormal, PlaySoundPropertyPanel::OnBrowseClickedNormalImage)
  EVT_BUTTON(Ids::kBrowseClickedOver, PlaySoundPropertyPanel::OnBrowseClickedOverImage)
  EVT_BUTTON(Ids::kBrowseClickedDown, PlaySoundPropertyPanel::OnBrowseClickedDownImage)
  EVT_BUTTON(Ids::kClickedHintStyle, PlaySoundPropertyPanel::OnClickedHintStyle)
wxEND_EVENT_TABLE()

PlaySoundPropertyPanel::PlaySoundPropertyPanel(wxWindow* parent)
    : CtrlBtnPropertyPanelBase(Ids::kSoundComponent) {
  if (!parent) return;
  Create(parent);
  CreateControls();
}

PlaySoundPropertyPanel::~PlaySoundPropertyPanel() = default;

void PlaySoundPropertyPanel::CreateControls() {
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  SetSizer(top);
  top->Add(CreatePositionColumn(W::kImageHeadingSound, _("Play Sound")), wxSizerFlags(0).Top());
  top->Add(CreateSeparator(), wxSizerFlags(0).Expand().Border(wxLEFT | wxRIGHT, 5));

  auto* grid = new wxFlexGridSizer(4, 9, 0, 0);
  top->Add(grid, wxSizerFlags(0).Top().Border(wxALL, 5));
  // Pictures and buttons with a border, labels and fields without.
  auto framed = [grid](wxWindow* window) {
    grid->Add(window, wxSizerFlags(0).CentreVertical().Border(wxALL, 5));
  };
  auto plain = [grid](wxWindow* window) { grid->Add(window, wxSizerFlags(0).CentreVertical()); };
  auto spacer = [grid](int width) { grid->Add(width, 5); };
  auto label = [this](const wxString& text) {
    return new wxStaticText(this, Ids::kStatic, text);
  };

  // The clicked state's rows beside the initial state's.
  struct Clicked {
    int picture_id, path_id, browse_id;
    wxTextCtrl* PlaySoundPropertyPanel::*path;
    wxBitmapButton* PlaySoundPropertyPanel::*browse;
  };
  static const Clicked kClicked[] = {
      {Ids::kClickedNormalPicture, Ids::kClickedNormalImage, Ids::kBrowseClickedNormal,
       &PlaySoundPropertyPanel::clickedNormalImageText,
       &PlaySoundPropertyPanel::browseClickedNormalButton},
      {Ids::kClickedOverPicture, Ids::kClickedOverImage, Ids::kBrowseClickedOver,
       &PlaySoundPropertyPanel::clickedOverImageText,
       &PlaySoundPropertyPanel::browseClickedOverButton},
      {Ids::kClickedDownPicture, Ids::kClickedDownImage, Ids::kBrowseClickedDown,
       &PlaySoundPropertyPanel::clickedDownImageText,
       &PlaySoundPropertyPanel::browseClickedDownButton},
  };
  for (ImageState state : kImageStates) {
    const ImageRow initial = CreateStateRow(state);
    const Clicked& ids = kClicked[state];
    const ImageRow clicked =
        CreateImageRow(ids.picture_id, StatePicture(state), ids.path_id, ids.browse_id);
    this->*ids.path = clicked.path;
    this->*ids.browse = clicked.browse;
    // Two-line labels on the first row, spacers below them.
    auto add_half = [&](const wxString& heading, const ImageRow& row) {
      if (state == kNormalState) {
        plain(label(heading));
      } else {
        spacer(state == kOverState ? 10 : 5);
      }
      framed(row.picture);
      plain(row.path);
      framed(row.browse);
    };
    add_half(_("Initial\nImage:"), initial);
    spacer(10);
    add_half(_("Clicked\nImage:"), clicked);
  }

  hintText = CreateHintText(Ids::kHintText);
  hintStyleButton = CreateHintStyleButton(Ids::kHintStyle);
  clickedHintText = CreateHintText(Ids::kClickedHintText);
  clickedHintStyleButton = CreateHintStyleButton(Ids::kClickedHintStyle);
  plain(label(_("Hint")));
  spacer(5);
  plain(hintText);
  framed(hintStyleButton);
  spacer(10);
  plain(label(_("Hint")));
  spacer(5);
  plain(clickedHintText);
  framed(clickedHintStyleButton);
  Fit();
}

bool PlaySoundPropertyPanel::TransferDataToWindow() {
  if (!StartTransferToWindow(controlButton, "playsound")) return true;
  const ControlBtnSound& record = *controlButton;
  if (clickedNormalImageText) clickedNormalImageText->SetValue(record.SwitchedImagePath.Normal);
  if (clickedOverImageText) clickedOverImageText->SetValue(record.SwitchedImagePath.Over);
  if (clickedDownImageText) clickedDownImageText->SetValue(record.SwitchedImagePath.Down);
  if (clickedHintText) clickedHintText->SetValue(record.SwitchedHint.Text);
  clickedHintFont = record.SwitchedHint.Font;
  clickedHintTextColour = record.SwitchedHint.TextColor;
  clickedHintBorderColour = record.SwitchedHint.BorderColor;
  clickedHintBackgroundColour = record.SwitchedHint.BackgroundColor;
  return true;
}

bool PlaySoundPropertyPanel::TransferDataFromWindow() {
  if (!StartTransferFromWindow(controlButton, "playsound")) return true;
  ControlBtnSound& record = *controlButton;
  if (clickedNormalImageText) record.SwitchedImagePath.Normal = clickedNormalImageText->GetValue();
  if (clickedOverImageText) record.SwitchedImagePath.Over = clickedOverImageText->GetValue();
  if (clickedDownImageText) record.SwitchedImagePath.Down = clickedDownImageText->GetValue();
  if (clickedHintText) record.SwitchedHint.Text = clickedHintText->GetValue();
  record.SwitchedHint.Font = clickedHintFont;
  record.SwitchedHint.TextColor = clickedHintTextColour;
  record.SwitchedHint.BorderColor = clickedHintBorderColour;
  record.SwitchedHint.BackgroundColor = clickedHintBackgroundColour;
  return true;
}

void PlaySoundPropertyPanel::OnBrowseClickedNormalImage(wxCommandEvent&) {
  VQ::Widgets::Guarded("PlaySoundPropertyPanel::OnBrowseClickedNormalImage", [&] {
    if (BrowseImageInto(clickedNormalImageText)) {
      FillSiblingFields(clickedNormalImageText->GetValue(), clickedOverImageText,
                        clickedDownImageText);
    }
  });
}

void PlaySoundPropertyPanel::OnBrowseClickedOverImage(wxCommandEvent&) {
  VQ::Widgets::Guarded("PlaySoundPropertyPanel::OnBrowseClickedOverImage",
                       [&] { BrowseImageInto(clickedOverImageText); });
}

void PlaySoundPropertyPanel::OnBrowseClickedDownImage(wxCommandEvent&) {
  VQ::Widgets::Guarded("PlaySoundPropertyPanel::OnBrowseClickedDownImage",
                       [&] { BrowseImageInto(clickedDownImageText); });
}

void PlaySoundPropertyPanel::OnClickedHintStyle(wxCommandEvent&) {
  VQ::Widgets::Guarded("PlaySoundPropertyPanel::OnClickedHintStyle", [&] {
    EditHintStyle(clickedHintFont, clickedHintTextColour, clickedHintBorderColour,
                  clickedHintBackgroundColour, true);
  });
}
