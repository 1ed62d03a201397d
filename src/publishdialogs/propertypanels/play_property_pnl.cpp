#include "publishdialogs/propertypanels/play_property_pnl.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "publishdialogs/controlbuttons/control_button_ids.h"
#include "vqwidgets/images/named_images.h"

wxBEGIN_EVENT_TABLE(playPropertyPnl, wxPanel)
wxEND_EVENT_TABLE()

namespace {

wxString SizeText(long value) { return wxString::Format("%ld", value); }

}  // namespace

playPropertyPnl::playPropertyPnl(int width, int height, wxWindow* parent)
    : viewerWidth(width), viewerHeight(height) {
  if (!parent) return;
  Create(parent);
  CreateControls();
}

bool playPropertyPnl::Create(wxWindow* parent, wxWindowID id, const wxPoint& position,
                             const wxSize& size, long style, const wxString& name) {
  return wxPanel::Create(parent, id, position, size, style, name);
}

void playPropertyPnl::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);

  auto* heading = new wxBoxSizer(wxHORIZONTAL);
  top->Add(heading, wxSizerFlags(0).Border(wxALL, 5));
  heading->Add(new wxStaticBitmap(this, kPictureId,
                                  VQ::Widgets::NamedBitmap(VQ::Widgets::kImageHeadingViewer)),
               wxSizerFlags(0).Centre().Border(wxALL, 10));
  auto* names = new wxBoxSizer(wxVERTICAL);
  heading->Add(names, wxSizerFlags(0).CentreVertical());
  names->Add(new wxStaticText(this, CtrlBtnIds::kStatic, _("Component:")));
  names->Add(new wxStaticText(this, CtrlBtnIds::kStatic, _("Scene Viewer")),
             wxSizerFlags(0).CentreHorizontal());

  top->Add(new wxStaticLine(this, CtrlBtnIds::kStatic), wxSizerFlags(0).Expand().Border(
                                                            wxLEFT | wxRIGHT, 5));

  auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
  top->Add(grid, wxSizerFlags(0).CentreHorizontal().Border(wxALL, 5));
  auto field = [this](int id, long value) {
    auto* text = new wxTextCtrl(this, id, SizeText(value), wxDefaultPosition, wxDefaultSize,
                                wxTE_READONLY);
    text->Disable();
    return text;
  };
  grid->Add(new wxStaticText(this, CtrlBtnIds::kStatic, _("Width:")),
            wxSizerFlags(0).CentreVertical().Border(wxALL, 5));
  widthText = field(kWidthId, viewerWidth);
  grid->Add(widthText, wxSizerFlags(0).CentreVertical().Border(wxALL, 5));
  grid->Add(new wxStaticText(this, CtrlBtnIds::kStatic, _("Height:")),
            wxSizerFlags(0).CentreVertical().Border(wxALL, 5));
  heightText = field(kHeightId, viewerHeight);
  grid->Add(heightText, wxSizerFlags(0).CentreVertical().Border(wxALL, 5));

  top->Fit(this);
  top->SetSizeHints(this);
}

void playPropertyPnl::SetViewerSize(const wxSize& size) {
  viewerWidth = size.x;
  viewerHeight = size.y;
  if (widthText && heightText) {
    widthText->ChangeValue(SizeText(viewerWidth));
    heightText->ChangeValue(SizeText(viewerHeight));
  }
}
