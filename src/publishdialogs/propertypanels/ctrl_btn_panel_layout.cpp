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

// wxTE_PROCESS_ENTER makes Enter arrive as a text-enter event of the field instead of going to the
// dialog's default button.
wxTextCtrl* OffsetField(wxWindow* parent, int id) {
  return new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(50, -1),
                        wxTE_PROCESS_ENTER);
}

}  // namespace

// The windows become children of the panel at once, but the returned sizer belongs to nobody until
// the caller adds it to another sizer or sets it on a window.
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
  // Creation order is the initial tab order: X, Y, then the anchor selector. The order of the Add
  // calls below decides only the places: the grid fills row by row, so each label must directly
  // precede its field.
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

// The height is read once, when the line is created, and serves as its initial size; a later
// change of the measured window does not reach it except through the sizer that holds the line.
wxStaticLine* CtrlBtnPropertyPanelBase::CreateSeparator() {
  const wxWindow* parent = GetParent();
  const wxWindow* measured = parent && parent->GetParent() ? parent->GetParent() : parent;
  const int height = measured ? measured->GetClientSize().y : -1;
  // A window not laid out yet may have a client height of 0; -1 then leaves the height to
  // wxWidgets instead of asking for an empty line.
  return new wxStaticLine(this, Ids::kStatic, wxDefaultPosition,
                          wxSize(1, height > 0 ? height : -1), wxLI_VERTICAL);
}

// Creates the three windows in tab order but neither places them nor stores them in members, so a
// panel can use it for additional rows with ids of its own.
CtrlBtnPropertyPanelBase::ImageRow CtrlBtnPropertyPanelBase::CreateImageRow(
    int picture_id, const wxString& picture, int path_id, int browse_id) {
  ImageRow row;
  row.picture = new wxStaticBitmap(this, picture_id, W::NamedBitmap(picture));
  row.path = new wxTextCtrl(this, path_id, wxEmptyString);
  row.browse = new wxBitmapButton(this, browse_id, W::NamedBitmap(W::kImageBrowseFolder));
  return row;
}

const char* CtrlBtnPropertyPanelBase::StatePicture(ImageState state) {
  // Indexed by the enum value, so the entries must stay in the order normal (0), over (1), down
  // (2). A new state needs an entry here and in the table of CreateStateRow.
  static constexpr const char* kPictures[] = {W::kImageStateNormal, W::kImageStateOver,
                                              W::kImageStateDown};
  return kPictures[state];
}

// Builds the row through CreateImageRow, then stores the path field and browse button in the
// members that the event handlers and the common transfers read. Calling it twice for a state
// would create a second set of windows and leave the members pointing to the newer one.
CtrlBtnPropertyPanelBase::ImageRow CtrlBtnPropertyPanelBase::CreateStateRow(ImageState state) {
  // Ties a state's control ids to the members that hold its controls. The pointers to members let
  // one function fill whichever pair belongs to the state.
  struct Shared {
    int picture_id, path_id, browse_id;
    wxTextCtrl* CtrlBtnPropertyPanelBase::*path;
    wxBitmapButton* CtrlBtnPropertyPanelBase::*browse;
  };
  static const Shared kShared[] = {
      {Ids::kNormalPicture, Ids::kNormalImage, Ids::kBrowseNormal,
       &CtrlBtnPropertyPanelBase::normalImageText, &CtrlBtnPropertyPanelBase::browseNormalButton},
      {Ids::kOverPicture, Ids::kOverImage, Ids::kBrowseOver,
       &CtrlBtnPropertyPanelBase::overImageText, &CtrlBtnPropertyPanelBase::browseOverButton},
      {Ids::kDownPicture, Ids::kDownImage, Ids::kBrowseDown,
       &CtrlBtnPropertyPanelBase::downImageText, &CtrlBtnPropertyPanelBase::browseDownButton},
  };
  // The state is the row number: kOverState is 1 and selects the ids and members of the over
  // image.
  const Shared& ids = kShared[state];
  const ImageRow row = CreateImageRow(ids.picture_id, StatePicture(state), ids.path_id,
                                      ids.browse_id);
  this->*ids.path = row.path;
  this->*ids.browse = row.browse;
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

// Places the position column, the separator and the grid side by side. Windows passed in `extra`
// must already exist as children of this panel, because the tab order can only be rearranged among
// siblings.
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
  // Puts a window into the next grid cell and behind the previous one in the tab order. Windows in
  // `extra` were created before those made here and would otherwise be reached first. A null cell
  // still needs its spacer, or all later cells would shift left; it leaves `previous` alone, so
  // the chain continues from the last real window.
  auto add = [&](wxWindow* window) {
    if (!window) {
      grid->Add(5, 5, 0, wxALIGN_CENTER | wxALL, 5);
      return;
    }
    grid->Add(window, cell);
    if (previous) window->MoveAfterInTabOrder(previous);
    previous = window;
  };

  // Each pass must add exactly seven cells to match the grid's columns: four for the image and
  // three for the hint or the extras. In row 2 these are a spacer, picture, path, browse button
  // and the three entries of extra.row2.
  for (ImageState state : kImageStates) {
    const ImageRow row = CreateStateRow(state);
    add(state == kNormalState ? Label(this, _("Image:")) : nullptr);
    add(row.picture);
    add(row.path);
    add(row.browse);
    if (state == kNormalState) {
      hintText = CreateHintText(Ids::kHintText);
      hintStyleButton = CreateHintStyleButton(Ids::kHintStyle);
      add(Label(this, _("Hint")));
      add(hintText);
      add(hintStyleButton);
    } else {
      for (wxWindow* window : state == kOverState ? extra.row2 : extra.row3) add(window);
    }
  }
  // Only now does the sizer know all its cells, so the panel can take the size they need.
  Fit();
}
