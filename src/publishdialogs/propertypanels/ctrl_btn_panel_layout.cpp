// The building blocks with which the button panels lay out their controls.
#include <wx/bmpbuttn.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "publishdialogs/controlbuttons/anchor_selector.h"
#include "publishdialogs/propertypanels/ctrl_btn_property_panel_base.h"
#include "vqwidgets/images/named_images.h"

namespace Ids = CtrlBtnIds;
namespace W = VQ::Widgets;

namespace {

wxStaticText* Label(wxWindow* parent, const wxString& text, long style = 0) {
  return new wxStaticText(parent, Ids::kStatic, text, wxDefaultPosition, wxDefaultSize, style);
}

wxTextCtrl* OffsetField(wxWindow* parent, int id) {
  return new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(50, -1),
                        wxTE_PROCESS_ENTER);
}

}  // namespace

wxSizer* CtrlBtnPropertyPanelBase::CreatePositionColumn(const wxString& heading_picture,
                                                        const wxString& name) {
  auto* column = new wxBoxSizer(wxVERTICAL);

  auto* heading = new wxBoxSizer(wxHORIZONTAL);
  column->Add(heading, wxSizerFlags(0).Left().Border(wxALL, 5));
  heading->Add(new wxStaticBitmap(this, Ids::kStatic, W::NamedBitmap(heading_picture)),
               wxSizerFlags(0).CentreVertical().Border(wxALL, 5));
  auto* names = new wxBoxSizer(wxVERTICAL);
  heading->Add(names, wxSizerFlags(0).CentreVertical().Border(wxALL, 5));
  names->Add(Label(this, _("Component:"), wxALIGN_RIGHT), wxSizerFlags(0).Right());
  names->Add(Label(this, name), wxSizerFlags(0).Left());

  auto* position = new wxBoxSizer(wxHORIZONTAL);
  column->Add(position, wxSizerFlags(0).Left().Border(wxALL, 5));
  auto* fields = new wxFlexGridSizer(2, 2, 5, 5);
  position->Add(fields, wxSizerFlags(0).CentreVertical().Border(wxALL, 5));
  posXText = OffsetField(this, Ids::kPosX);
  posYText = OffsetField(this, Ids::kPosY);
  fields->Add(Label(this, _("X:")), wxSizerFlags(0).CentreVertical());
  fields->Add(posXText, wxSizerFlags(0).CentreVertical());
  fields->Add(Label(this, _("Y:")), wxSizerFlags(0).CentreVertical());
  fields->Add(posYText, wxSizerFlags(0).CentreVertical());
  anchorSelector = new wxTicTacToeMIDletCtrl(this, Ids::kAnchor);
  position->Add(anchorSelector, wxSizerFlags(0).CentreVertical().Border(wxALL, 5));
  return column;
}

wxStaticLine* CtrlBtnPropertyPanelBase::CreateSeparator() {
  const wxWindow* parent = GetParent();
  const wxWindow* measured = parent && parent->GetParent() ? parent->GetParent() : parent;
  const int height = measured ? measured->GetClientSize().y : -1;
  return new wxStaticLine(this, Ids::kStatic, wxDefaultPosition,
                          wxSize(1, height > 0 ? height : -1), wxLI_VERTICAL);
}

CtrlBtnPropertyPanelBase::ImageRow CtrlBtnPropertyPanelBase::CreateImageRow(
    int picture_id, const wxString& picture, int path_id, int browse_id) {
  ImageRow row;
  row.picture = new wxStaticBitmap(this, picture_id, W::NamedBitmap(picture));
  row.path = new wxTextCtrl(this, path_id, wxEmptyString);
  row.browse = new wxBitmapButton(this, browse_id, W::NamedBitmap(W::kImageBrowseFolder));
  return row;
}

CtrlBtnPropertyPanelBase::ImageRow CtrlBtnPropertyPanelBase::CreateNormalRow() {
  ImageRow row = CreateImageRow(Ids::kNormalPicture, W::kImageStateNormal, Ids::kNormalImage,
                                Ids::kBrowseNormal);
  normalImageText = row.path;
  browseNormalButton = row.browse;
  return row;
}

CtrlBtnPropertyPanelBase::ImageRow CtrlBtnPropertyPanelBase::CreateOverRow() {
  ImageRow row = CreateImageRow(Ids::kOverPicture, W::kImageStateOver, Ids::kOverImage,
                                Ids::kBrowseOver);
  overImageText = row.path;
  browseOverButton = row.browse;
  return row;
}

CtrlBtnPropertyPanelBase::ImageRow CtrlBtnPropertyPanelBase::CreateDownRow() {
  ImageRow row = CreateImageRow(Ids::kDownPicture, W::kImageStateDown, Ids::kDownImage,
                                Ids::kBrowseDown);
  downImageText = row.path;
  browseDownButton = row.browse;
  return row;
}

wxTextCtrl* CtrlBtnPropertyPanelBase::CreateHintText(int id) {
  return new wxTextCtrl(this, id, wxEmptyString);
}

wxBitmapButton* CtrlBtnPropertyPanelBase::CreateHintStyleButton(int id) {
  auto* button = new wxBitmapButton(this, id, W::NamedBitmap(W::kImageHintStyle));
  button->SetToolTip(_("Set Font"));
  return button;
}

void CtrlBtnPropertyPanelBase::LayOutStandardPanel(const wxString& heading_picture,
                                                   const wxString& name,
                                                   const ExtraCells& extra) {
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  SetSizer(top);
  top->Add(CreatePositionColumn(heading_picture, name), wxSizerFlags(0).Top());
  top->Add(CreateSeparator(), wxSizerFlags(0).Expand().Border(wxLEFT | wxRIGHT, 5));

  auto* grid = new wxFlexGridSizer(3, 7, 0, 0);
  top->Add(grid, wxSizerFlags(0).Top().Border(wxALL, 10));
  const wxSizerFlags cell = wxSizerFlags(0).Centre().Border(wxALL, 5);
  // The panel's own controls are created before the grid: tab through them in grid order.
  wxWindow* previous = anchorSelector;
  auto add = [&](wxWindow* window) {
    if (!window) {
      grid->Add(5, 5, 0, wxALIGN_CENTER | wxALL, 5);
      return;
    }
    grid->Add(window, cell);
    if (previous) window->MoveAfterInTabOrder(previous);
    previous = window;
  };

  const ImageRow normal = CreateNormalRow();
  hintText = CreateHintText(Ids::kHintText);
  hintStyleButton = CreateHintStyleButton(Ids::kHintStyle);
  add(Label(this, _("Image:")));
  add(normal.picture);
  add(normal.path);
  add(normal.browse);
  add(Label(this, _("Hint")));
  add(hintText);
  add(hintStyleButton);
  const ImageRow over = CreateOverRow();
  add(nullptr);
  add(over.picture);
  add(over.path);
  add(over.browse);
  for (wxWindow* window : extra.row2) add(window);
  const ImageRow down = CreateDownRow();
  add(nullptr);
  add(down.picture);
  add(down.path);
  add(down.browse);
  for (wxWindow* window : extra.row3) add(window);
  Fit();
}
