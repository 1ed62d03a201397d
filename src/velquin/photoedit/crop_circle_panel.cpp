/*
 * Edits a photo's image circle on one notebook page and the mask brush on the other, sending each
 * change as an event through the panel's own handler chain. The three text boxes are the working
 * copy of the circle: arrows, Enter and leaving a box all start from ReadFields, and the result
 * goes out through SendCircle as a preview or a commit. Reset bypasses the boxes and sends a
 * circle searched for in the photo file. The selected index is asked for anew each time, with -1
 * meaning no selection. The crop page comes and goes with the lens type, so code must find pages
 * by window and not by position.
 */
#include "velquin/photoedit/crop_circle_panel.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valtext.h>

#include "velquin/events/vq_events.h"
#include "velquin/photoedit/model/photo_circle.h"
#include "velquin/photoedit/panel_messages.h"
#include "velquin/photoedit/photo_edit_ids.h"
#include "vqwidgets/controls/custom_button.h"
#include "vqwidgets/images/named_images.h"

namespace Ids = velquin::CropCircleIds;
namespace W = VQ::Widgets;
using velquin::CircleArrow;
using velquin::CircleFields;

namespace {

// Names of the normal and the disabled bitmap of one arrow button, resolved through NamedBitmap
// when the button is made.
struct ArrowLook {
  const char* picture;
  const char* disabled;
};
// In id order: up, left, right, down, decrease, increase.
const ArrowLook kArrowLooks[6] = {
    {W::kImageCropCenterUp, W::kImageCropCenterUpDisabled},
    {W::kImageCropCenterLeft, W::kImageCropCenterLeftDisabled},
    {W::kImageCropCenterRight, W::kImageCropCenterRightDisabled},
    {W::kImageCropCenterDown, W::kImageCropCenterDownDisabled},
    {W::kImageCropRadiusDecrease, W::kImageCropRadiusDecreaseDisabled},
    {W::kImageCropRadiusIncrease, W::kImageCropRadiusIncreaseDisabled},
};

// Used both when the buttons are made and by DynamicLang, so the two cannot drift apart. The
// default case serves the increase button, the last of the six ids.
wxString ArrowTip(int id) {
  switch (id) {
    case Ids::kCenterUp: return _("Center Up");
    case Ids::kCenterLeft: return _("Center Left");
    case Ids::kCenterRight: return _("Center Right");
    case Ids::kCenterDown: return _("Center Down");
    case Ids::kDecreaseRadius: return _("Decrease radius");
    default: return _("Increase radius");
  }
}

// Types 0 and 1 are the circular and drum entries of the lens panel's choice; for the others
// ShowSelectedImageCircle takes the crop page away.
bool HasCircle(int lens_type) { return lens_type == 0 || lens_type == 1; }

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CropCirclePanel, wxPanel);

// Command events climb from the controls through their page and the notebook to this table. The
// spin event is bound with EVT_COMMAND because its class derives from wxCommandEvent, which lets
// OnBrushChanged serve the spin and the three brush buttons alike.
wxBEGIN_EVENT_TABLE(CropCirclePanel, wxPanel)
  EVT_VQ_CUSTOMBUTTON_CLICKED(Ids::kCenterUp, CropCirclePanel::OnCenterUp)
  EVT_VQ_CUSTOMBUTTON_CLICKED(Ids::kCenterLeft, CropCirclePanel::OnCenterLeft)
  EVT_VQ_CUSTOMBUTTON_CLICKED(Ids::kCenterRight, CropCirclePanel::OnCenterRight)
  EVT_VQ_CUSTOMBUTTON_CLICKED(Ids::kCenterDown, CropCirclePanel::OnCenterDown)
  EVT_VQ_CUSTOMBUTTON_CLICKED(Ids::kDecreaseRadius, CropCirclePanel::OnDecreaseRadius)
  EVT_VQ_CUSTOMBUTTON_CLICKED(Ids::kIncreaseRadius, CropCirclePanel::OnIncreaseRadius)
  EVT_TEXT_ENTER(Ids::kCenterX, CropCirclePanel::OnFieldEnter)
  EVT_TEXT_ENTER(Ids::kCenterY, CropCirclePanel::OnFieldEnter)
  EVT_TEXT_ENTER(Ids::kRadius, CropCirclePanel::OnFieldEnter)
  EVT_CHECKBOX(Ids::kApplyToAll, CropCirclePanel::OnApplyToAll)
  EVT_BUTTON(Ids::kReset, CropCirclePanel::OnReset)
  EVT_VQ_CUSTOMBUTTON_PRESSED(Ids::kHideBrush, CropCirclePanel::OnBrushChanged)
  EVT_VQ_CUSTOMBUTTON_PRESSED(Ids::kShowBrush, CropCirclePanel::OnBrushChanged)
  EVT_VQ_CUSTOMBUTTON_PRESSED(Ids::kEraser, CropCirclePanel::OnBrushChanged)
  EVT_COMMAND(Ids::kPencilSize, wxEVT_SPINCTRL, CropCirclePanel::OnBrushChanged)
  EVT_BUTTON(Ids::kUnmask, CropCirclePanel::OnUnmask)
  EVT_BUTTON(Ids::kExportMask, CropCirclePanel::OnExportMask)
  EVT_BUTTON(Ids::kImportMask, CropCirclePanel::OnImportMask)
  EVT_NOTEBOOK_PAGE_CHANGED(Ids::kNotebook, CropCirclePanel::OnPageChanged)
wxEND_EVENT_TABLE()

CropCirclePanel::CropCirclePanel() { Init(); }

CropCirclePanel::CropCirclePanel(wxWindow* parent) {
  Init();
  Create(parent);
}

CropCirclePanel::~CropCirclePanel() {
  // The Exists check keeps a panel that is destroyed late from calling Instance when there is no
  // subject left.
  if (LanguageSubject::Exists()) LanguageSubject::Instance()->Detach(this);
}

// Nulls the pointers so that a default-constructed panel has defined members until Create builds
// the controls. The other methods do not test for null, so they may run only after Create.
void CropCirclePanel::Init() {
  for (auto*& arrow : arrows_) arrow = nullptr;
  y_field_ = x_field_ = radius_field_ = nullptr;
  x_label_ = y_label_ = radius_label_ = nullptr;
  apply_ = nullptr;
  reset_ = nullptr;
  hide_brush_ = show_brush_ = eraser_ = nullptr;
  unmask_ = export_ = import_ = nullptr;
  pencil_label_ = nullptr;
  pencil_size_ = nullptr;
  notebook_ = nullptr;
  crop_page_ = mask_page_ = nullptr;
}

bool CropCirclePanel::Create(wxWindow* parent) {
  wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                  wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
  CreateControls();
  // Comes after CreateControls because DynamicLang reaches into every page and button.
  LanguageSubject::Instance()->Attach(this);
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  return true;
}

void CropCirclePanel::CreateControls() {
  notebook_ = new wxNotebook(this, Ids::kNotebook, wxDefaultPosition, wxDefaultSize, 0,
                             "notebook");
  crop_page_ = new wxPanel(notebook_, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
  CreateCropPage();
  notebook_->AddPage(crop_page_, _("Crop"), true);
  mask_page_ = new wxPanel(notebook_, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
  CreateMaskPage();
  notebook_->AddPage(mask_page_, _("Mask"), false);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(notebook_, 0, wxEXPAND | wxALL, 5);
  SetSizer(top);
}

// Needs crop_page_ to exist already, as it is the parent of the controls made here; the page is
// added to the notebook afterwards.
void CropCirclePanel::CreateCropPage() {
  auto* page = new wxBoxSizer(wxVERTICAL);
  crop_page_->SetSizer(page);

  auto* row = new wxBoxSizer(wxHORIZONTAL);
  page->Add(row, 0, wxEXPAND | wxALL, 5);
  auto* grid = new wxFlexGridSizer(4, 2, 0, 0);
  grid->AddGrowableCol(1);
  row->Add(grid, 1, wxEXPAND | wxALL, 5);
  wxTextValidator digits(wxFILTER_INCLUDE_CHAR_LIST);
  digits.SetCharIncludes("0123456789");
  // Makes one digits-only box. Focus events do not climb to parent windows as command events do,
  // so the handler is bound on each box and not in the event table.
  auto field = [&](int id) {
    auto* text = new wxTextCtrl(crop_page_, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxTE_PROCESS_ENTER, digits, "text");
    // Leaving a field commits it, as Enter does, once the focus change is over.
    text->Bind(wxEVT_KILL_FOCUS, &CropCirclePanel::OnFieldKillFocus, this);
    return text;
  };
  x_label_ = new wxStaticText(crop_page_, wxID_STATIC, _("Center X:"));
  grid->Add(x_label_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  x_field_ = field(Ids::kCenterX);
  grid->Add(x_field_, 0, wxALIGN_CENTER_VERTICAL | wxEXPAND | wxBOTTOM, 5);
  y_label_ = new wxStaticText(crop_page_, wxID_STATIC, _("Center Y:"));
  grid->Add(y_label_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  y_field_ = field(Ids::kCenterY);
  grid->Add(y_field_, 0, wxALIGN_CENTER_VERTICAL | wxEXPAND | wxBOTTOM, 5);
  // Two spacers fill both cells of the third row, setting the radius apart from the centre; a
  // single one would push the radius label into the second column.
  grid->Add(5, 12);
  grid->Add(5, 12);
  radius_label_ = new wxStaticText(crop_page_, wxID_STATIC, _("Radius:"));
  grid->Add(radius_label_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  radius_field_ = field(Ids::kRadius);
  grid->Add(radius_field_, 0, wxALIGN_CENTER_VERTICAL | wxEXPAND | wxBOTTOM, 5);

  auto* pad_box = new wxBoxSizer(wxVERTICAL);
  row->Add(pad_box, 0, wxEXPAND | wxALL, 5);
  auto* pad = new wxFlexGridSizer(4, 3, 0, 0);
  pad_box->Add(pad, 1, wxEXPAND);
  // The id doubles as the index into arrows_ and kArrowLooks, so the six ids have to run from 0 to
  // 5 without a gap.
  for (int id = Ids::kCenterUp; id <= Ids::kIncreaseRadius; ++id) {
    arrows_[id] = new W::wxCustomButton(crop_page_, id, W::NamedBitmap(kArrowLooks[id].picture),
                                        wxDefaultPosition, wxDefaultSize,
                                        W::vqCB_PUSH | W::vqCB_AUTO_REPEAT, ArrowTip(id),
                                        wxDefaultValidator, W::kCustomButtonName);
    arrows_[id]->SetBitmapDisabled(W::NamedBitmap(kArrowLooks[id].disabled));
    arrows_[id]->LayoutContents();
  }
  auto cell = [&](int id) { pad->Add(arrows_[id], 0, wxALIGN_CENTER); };
  // The grid fills strictly in the order of adding, so the blank cells have to be added too. Three
  // cells a row give a cross of up, left, right and down, then decrease and increase in the fourth
  // row.
  auto empty = [&] { pad->Add(0, 0); };
  empty(), cell(Ids::kCenterUp), empty();
  cell(Ids::kCenterLeft), empty(), cell(Ids::kCenterRight);
  empty(), cell(Ids::kCenterDown), empty();
  cell(Ids::kDecreaseRadius);
  pad->Add(5, 5, 0, wxALIGN_CENTER | wxALL, 5);
  cell(Ids::kIncreaseRadius);

  auto* apply_row = new wxBoxSizer(wxHORIZONTAL);
  page->Add(apply_row, 0, wxEXPAND | wxALL, 5);
  apply_ = new wxCheckBox(crop_page_, Ids::kApplyToAll, _("Apply Center To All"),
                          wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
  // SetValue raises no checkbox event, so nothing is sent while the page is being built.
  apply_->SetValue(true);
  apply_row->Add(apply_, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM, 10);

  auto* reset_row = new wxBoxSizer(wxHORIZONTAL);
  page->Add(reset_row, 0, wxALL, 5);
  reset_ = new wxButton(crop_page_, Ids::kReset, _("Reset"), wxDefaultPosition, wxDefaultSize, 0,
                        wxDefaultValidator, "button");
  reset_row->Add(reset_, 0, wxALIGN_CENTER | wxALL, 5);

  page->Fit(crop_page_);
  page->SetSizeHints(crop_page_);
}

void CropCirclePanel::CreateMaskPage() {
  auto* page = new wxBoxSizer(wxVERTICAL);
  mask_page_->SetSizer(page);

  auto* brushes = new wxBoxSizer(wxHORIZONTAL);
  page->Add(brushes, 0, wxALL, 5);
  auto brush = [&](int id, const char* picture, const wxString& tip) {
    auto* button = new W::wxCustomButton(mask_page_, id, W::NamedBitmap(picture),
                                         wxDefaultPosition, wxSize(25, 25), 0, tip,
                                         wxDefaultValidator, W::kCustomButtonName);
    brushes->Add(button, 0, wxALIGN_CENTER | wxALL, 5);
    return button;
  };
  hide_brush_ = brush(Ids::kHideBrush, W::kImageHideMask, _("Set Invisible Area"));
  show_brush_ = brush(Ids::kShowBrush, W::kImageShowMask, _("Set Visible Area"));
  eraser_ = brush(Ids::kEraser, W::kImageEraser, _("Eraser"));

  auto* pencil = new wxBoxSizer(wxHORIZONTAL);
  page->Add(pencil, 0, wxALL, 5);
  pencil_label_ = new wxStaticText(mask_page_, wxID_ANY, _("Pencil Size:"));
  pencil->Add(pencil_label_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  pencil_size_ = new wxSpinCtrl(mask_page_, Ids::kPencilSize, "30", wxDefaultPosition,
                                wxDefaultSize, wxSP_ARROW_KEYS, 1, 100, 30, "wxSpinCtrl");
  pencil->Add(pencil_size_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

  // The crop view starts with a hide brush of the spin's size.
  hide_brush_->SetValue(true);
  // Needs the spin and all three brush buttons, so it cannot move further up. The event leaves
  // during Create, before the page is added to the notebook.
  SendBrush();

  auto* commands = new wxFlexGridSizer(3, 1, 0, 0);
  page->Add(commands, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  auto command = [&](int id, const wxString& label) {
    // One column as wide as its widest label.
    auto* button = new wxButton(mask_page_, id, label, wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "button");
    commands->Add(button, 0, wxEXPAND | wxALL, 5);
    return button;
  };
  unmask_ = command(Ids::kUnmask, _("Unmask"));
  export_ = command(Ids::kExportMask, _("Export Mask"));
  import_ = command(Ids::kImportMask, _("Import Mask"));

  page->Fit(mask_page_);
  page->SetSizeHints(mask_page_);
}

// Handlers run before this returns, which is why callers can keep the event on the stack and read
// the answer out of it straight away.
void CropCirclePanel::SendToSelf(wxEvent& event) {
  event.SetEventObject(this);
  ProcessWindowEvent(event);
}

// Searches by window, since a removed page still exists but has no position in the notebook.
bool CropCirclePanel::HasCropPage() const {
  return notebook_->FindPage(crop_page_) != wxNOT_FOUND;
}

bool CropCirclePanel::IsApplyToAll() const { return apply_->GetValue(); }

CircleFields CropCirclePanel::ReadFields() const {
  CircleFields fields;
  fields.x = velquin::ReadCircleField(x_field_->GetValue());
  fields.y = velquin::ReadCircleField(y_field_->GetValue());
  fields.radius = velquin::ReadCircleField(radius_field_->GetValue());
  return fields;
}

// ChangeValue raises no text event and marks the box as unmodified, so numbers written here are
// not committed by OnFieldKillFocus when the focus passes through. The digit filter applies to
// typing only, so a negative centre can still be shown.
void CropCirclePanel::WriteFields(const CircleFields& fields) {
  x_field_->ChangeValue(wxString::Format("%d", fields.x));
  y_field_->ChangeValue(wxString::Format("%d", fields.y));
  radius_field_->ChangeValue(wxString::Format("%d", fields.radius));
}

void CropCirclePanel::SetCenterRadius(const wxPoint& centre, int radius) {
  WriteFields(CircleFields{centre.x, centre.y, radius});
}

int CropCirclePanel::SelectedIndex() {
  vqGetCropPanelSelectEvent select;
  SendToSelf(select);
  return select.Index;
}

SourceImage CropCirclePanel::EnabledImage(int index) {
  // A negative index means no selection: no query is sent and the caller gets a
  // default-constructed image, whose empty file name makes ResetCircle stop.
  if (index < 0) return SourceImage();
  vqGetEnableImageEvent query(index);
  SendToSelf(query);
  return query.Image;
}

wxSize CropCirclePanel::GetSelectedImageSize() {
  const SourceImage image = EnabledImage(SelectedIndex());
  return wxSize(image.ShownWidth(), image.ShownHeight());
}

// The single way out for a circle. The commit flag travels as Changed and tells a finished edit
// from a preview; an index of -1 is passed on as it is.
void CropCirclePanel::SendCircle(const CircleFields& fields, int index, bool apply,
                                 bool commit) {
  vqModCenterRadiusEvent circle;
  circle.ApplyToAll = apply;
  circle.EnabledIndex = index;
  circle.Center_X = fields.x;
  circle.Center_Y = fields.y;
  circle.Radius = fields.radius;
  circle.Changed = commit;
  SendToSelf(circle);
}

// Sent while an arrow is held: it names the selected photo only and ignores the checkbox, so the
// other photos wait for the commit.
void CropCirclePanel::PreviewCenterRadius(const CircleFields& fields) {
  SendCircle(fields, SelectedIndex(), false, false);
}

void CropCirclePanel::CommitCenterRadius(const CircleFields& fields, bool apply) {
  SendCircle(fields, SelectedIndex(), apply, true);
}

// Handles one click event of a repeating arrow button. An extra long of 0 marks the release; other
// values are steps while the button is held. StepCircleArrow decides from the current boxes
// whether to preview, commit or do nothing.
void CropCirclePanel::StepArrow(CircleArrow arrow, const wxCommandEvent& event) {
  const CircleFields before = ReadFields();
  const bool released = event.GetExtraLong() == 0;
  // The photo size is queried only for a step; on release StepCircleArrow gets 0 by 0 together
  // with the released flag.
  const wxSize size = released ? wxSize(0, 0) : GetSelectedImageSize();
  const velquin::ArrowStep step =
      velquin::StepCircleArrow(arrow, before, size.x, size.y, released);
  if (step.action == velquin::ArrowStep::kCommit) {
    CommitCenterRadius(step.fields, IsApplyToAll());
  } else if (step.action == velquin::ArrowStep::kPreview) {
    // Only the numbers that changed are rewritten. If the boxes hold 100, 80, 50 and the step
    // gives 99, 80, 50, only the x box is touched.
    if (step.fields.x != before.x) x_field_->ChangeValue(wxString::Format("%d", step.fields.x));
    if (step.fields.y != before.y) y_field_->ChangeValue(wxString::Format("%d", step.fields.y));
    if (step.fields.radius != before.radius)
      radius_field_->ChangeValue(wxString::Format("%d", step.fields.radius));
    PreviewCenterRadius(step.fields);
  }
}

void CropCirclePanel::OnCenterUp(wxCommandEvent& event) { StepArrow(CircleArrow::kUp, event); }
void CropCirclePanel::OnCenterLeft(wxCommandEvent& event) { StepArrow(CircleArrow::kLeft, event); }
void CropCirclePanel::OnCenterRight(wxCommandEvent& event) {
  StepArrow(CircleArrow::kRight, event);
}
void CropCirclePanel::OnCenterDown(wxCommandEvent& event) { StepArrow(CircleArrow::kDown, event); }
void CropCirclePanel::OnDecreaseRadius(wxCommandEvent& event) {
  StepArrow(CircleArrow::kDecrease, event);
}
void CropCirclePanel::OnIncreaseRadius(wxCommandEvent& event) {
  StepArrow(CircleArrow::kIncrease, event);
}

void CropCirclePanel::OnFieldEnter(wxCommandEvent&) {
  // DiscardEdits clears the modified mark and leaves the text alone. All three are cleared because
  // the commit sends all three, so leaving a box after Enter does not commit the same circle
  // again.
  for (wxTextCtrl* field : {x_field_, y_field_, radius_field_}) field->DiscardEdits();
  CommitCenterRadius(ReadFields(), IsApplyToAll());
}

// Only a field the user has typed into commits when it is left: passing the focus through an
// untouched (or still empty) field must not send its circle to the photos.
void CropCirclePanel::OnFieldKillFocus(wxFocusEvent& event) {
  auto* field = dynamic_cast<wxTextCtrl*>(event.GetEventObject());
  // The Enter event is posted, not processed here, so OnFieldEnter runs after the focus has moved
  // and reads the boxes and the checkbox as they are then. wxPostEvent queues a copy, and from
  // crop_page_ it climbs to this panel's table, matched by the box's id.
  if (field && field->IsModified()) {
    wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
    enter.SetEventObject(field);
    wxPostEvent(crop_page_, enter);
  }
  // Lets the text control do its own focus handling, which a consumed event would suppress.
  event.Skip();
}

void CropCirclePanel::OnApplyToAll(wxCommandEvent&) {
  // Ticking the box sends the shown circle to all photos at once; clearing it sends nothing and
  // only affects later commits.
  if (IsApplyToAll()) CommitCenterRadius(ReadFields(), true);
}

void CropCirclePanel::OnReset(wxCommandEvent&) {
  // Raises no checkbox event, so OnApplyToAll does not send the old circle ahead of the new one.
  apply_->SetValue(true);
  ResetCircle();
}

// Asks for the index once and uses it for both the search and the event, so the two refer to the
// same photo. If reading the photo throws, the failure is shown and no circle is sent.
void CropCirclePanel::ResetCircle() {
  const int index = SelectedIndex();
  const SourceImage image = EnabledImage(index);
  // Without a current photo there is nothing to search and no circle to send.
  if (image.FileName.empty()) return;
  velquin::PhotoCircle circle;
  try {
    // Lives inside the try block, so the normal cursor is back before the failure message appears.
    wxBusyCursor busy;
    circle = velquin::SearchPhotoCircle8(image.FileName, image.Orientation);
  } catch (const std::exception& e) {
    velquin::ShowPhotoReadFailure(e);
    return;
  }
  // The found circle goes to every photo.
  SendCircle(CircleFields{circle.x, circle.y, circle.radius}, index, true, true);
}

void CropCirclePanel::OnBrushChanged(wxCommandEvent&) { SendBrush(); }

// Sends size and type together, whichever of them changed, so a receiver needs no earlier brush
// event to know the whole brush.
void CropCirclePanel::SendBrush() {
  vqCropPanelBrushTypeEvent brush;
  brush.Size = pencil_size_->GetValue();
  brush.Type = velquin::BrushTypeOf(hide_brush_->GetValue(), show_brush_->GetValue(),
                                    eraser_->GetValue());
  SendToSelf(brush);
}

// The three mask buttons differ only in the command number: 0 for unmask, 1 for export, 2 for
// import.
void CropCirclePanel::OnUnmask(wxCommandEvent&) { SendMaskCommand(0); }
void CropCirclePanel::OnExportMask(wxCommandEvent&) { SendMaskCommand(1); }
void CropCirclePanel::OnImportMask(wxCommandEvent&) { SendMaskCommand(2); }

void CropCirclePanel::SendMaskCommand(int command) {
  vqCropPanelMaskEvent mask;
  mask.Command = command;
  SendToSelf(mask);
}

void CropCirclePanel::OnPageChanged(wxBookCtrlEvent& event) {
  const int selection = event.GetSelection();
  if (selection == wxNOT_FOUND) return;
  vqCropPanelDragModeEvent mode;
  // Compares the page window because positions shift: with the crop page removed, the mask page is
  // at 0 and must still give mode 1.
  mode.Mode = notebook_->GetPage(static_cast<size_t>(selection)) == crop_page_ ? 0 : 1;
  SendToSelf(mode);
}

void CropCirclePanel::RefreshFromDocument() {
  vqGetEnableCountEvent count;
  SendToSelf(count);
  Enable(count.Count > 0);
  // With no enabled photo the panel is only disabled; the boxes and pages stay as they were.
  if (count.Count > 0) ShowSelectedImageCircle();
}

void CropCirclePanel::ShowSelectedImageCircle() {
  const int index = SelectedIndex();
  // Without a selection the first enabled photo decides whether the crop page is present, but its
  // circle is not written to the boxes below.
  const SourceImage image = EnabledImage(index == -1 ? 0 : index);
  if (HasCircle(image.Info.Type)) {
    crop_page_->Enable();
    // Goes back in front of the mask page without being selected, so the user stays on the current
    // page. The title is translated here, which covers a language change made while the page was
    // out.
    if (!HasCropPage()) notebook_->InsertPage(0, crop_page_, _("Crop"), false);
    if (index != -1) {
      WriteFields(CircleFields{image.Info.Center_X, image.Info.Center_Y, image.Info.Radius});
    }
  } else {
    crop_page_->Disable();
    const int page = notebook_->FindPage(crop_page_);
    // RemovePage detaches the page without destroying it, unlike DeletePage, so its controls and
    // their values survive until it is inserted again. The check makes a repeated call for such a
    // lens type harmless.
    if (page != wxNOT_FOUND) notebook_->RemovePage(static_cast<size_t>(page));
  }
}

void CropCirclePanel::DynamicLang() {
  // The crop page may be out of the notebook, and then it has no tab to rename; its labels are
  // still updated below because the window lives on.
  if (const int crop = notebook_->FindPage(crop_page_); crop != wxNOT_FOUND)
    notebook_->SetPageText(static_cast<size_t>(crop), _("Crop"));
  if (const int mask = notebook_->FindPage(mask_page_); mask != wxNOT_FOUND)
    notebook_->SetPageText(static_cast<size_t>(mask), _("Mask"));
  x_label_->SetLabel(_("Center X:"));
  y_label_->SetLabel(_("Center Y:"));
  radius_label_->SetLabel(_("Radius:"));
  for (int id = Ids::kCenterUp; id <= Ids::kIncreaseRadius; ++id)
    arrows_[id]->SetToolTip(ArrowTip(id));
  apply_->SetLabel(_("Apply Center To All"));
  reset_->SetLabel(_("Reset"));
  hide_brush_->SetToolTip(_("Set Invisible Area"));
  show_brush_->SetToolTip(_("Set Visible Area"));
  eraser_->SetToolTip(_("Eraser"));
  pencil_label_->SetLabel(_("Pencil Size:"));
  unmask_->SetLabel(_("Unmask"));
  export_->SetLabel(_("Export Mask"));
  import_->SetLabel(_("Import Mask"));
  Layout();
}
