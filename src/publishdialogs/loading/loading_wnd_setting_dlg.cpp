/*
 * Builds the loading-window settings dialog and keeps its preview in step with the controls.
 * TransferDataToWindow copies the settings into the controls and draws; edits then reach the
 * preview through event handlers, and TransferDataFromWindow writes the settings back. Drawing
 * methods share one background bitmap and one progress bitmap, which the standard or custom bar
 * fills and style None clears. They replace a bitmap, then call Refresh, and RenderPreview paints
 * what they left. CreateControls has to run before any of this, since it sets the control
 * pointers.
 */
#include "publishdialogs/loading/loading_wnd_setting_dlg.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>

#include "publishdialogs/model/control_button_rules.h"
#include "publishdialogs/model/loading_window_rules.h"
#include "velquin/app/ui_prompts.h"
#include "vqwidgets/guard.h"
#include "vqwidgets/images/named_images.h"

namespace PD = VQ::PublishDialogs;
namespace W = VQ::Widgets;

// Ids that share a handler are told apart there by event.GetId(). Paint, key and focus events do
// not travel up to the dialog, so CreateControls binds those on the controls themselves.
wxBEGIN_EVENT_TABLE(LoadingWndSettingDlg, wxDialog)
  EVT_BUTTON(LoadingWndSettingDlg::kBrowseBackgroundId, LoadingWndSettingDlg::OnBrowse)
  EVT_BUTTON(LoadingWndSettingDlg::kBrowseCustomBarId, LoadingWndSettingDlg::OnBrowse)
  EVT_TEXT(LoadingWndSettingDlg::kBackgroundImageId, LoadingWndSettingDlg::OnPathText)
  EVT_TEXT(LoadingWndSettingDlg::kCustomBarId, LoadingWndSettingDlg::OnPathText)
  EVT_TEXT(LoadingWndSettingDlg::kPosXId, LoadingWndSettingDlg::OnNumberText)
  EVT_TEXT(LoadingWndSettingDlg::kPosYId, LoadingWndSettingDlg::OnNumberText)
  EVT_TEXT(LoadingWndSettingDlg::kWidthId, LoadingWndSettingDlg::OnNumberText)
  EVT_TEXT(LoadingWndSettingDlg::kHeightId, LoadingWndSettingDlg::OnNumberText)
  EVT_CHOICE(LoadingWndSettingDlg::kStyleId, LoadingWndSettingDlg::OnStyleChoice)
  EVT_CHECKBOX(LoadingWndSettingDlg::kDisplayProgressId,
               LoadingWndSettingDlg::OnDisplayProgressCheck)
  EVT_COLOURPICKER_CHANGED(LoadingWndSettingDlg::kBackgroundColourId,
                           LoadingWndSettingDlg::OnColourChanged)
  EVT_COLOURPICKER_CHANGED(LoadingWndSettingDlg::kContainerColourId,
                           LoadingWndSettingDlg::OnColourChanged)
  EVT_COLOURPICKER_CHANGED(LoadingWndSettingDlg::kBarColourId,
                           LoadingWndSettingDlg::OnColourChanged)
wxEND_EVENT_TABLE()

namespace {

wxString IntText(int value) { return wxString::Format("%d", value); }

// A picture of any supported type, or an invalid one; quietly (the path is typed or stored).
wxBitmap LoadPicture(const wxString& path, wxBitmapType type = wxBITMAP_TYPE_ANY) {
  if (path.empty()) return wxNullBitmap;
  wxLogNull quiet;
  wxImage image;
  if (!image.LoadFile(path, type) || !image.IsOk()) return wxNullBitmap;
  return wxBitmap(image);
}

// The dash period of a 1-pixel short-dash pen in a graphics context (9 on, 6 off).
constexpr double kShortDashPeriod = 15.0;

// A dashed outline: whole while it fits the drawn area, else only its visible edges.
void StrokeOutline(wxGraphicsContext& gc, const PD::DoubleRect& r, const PD::IntRect& area) {
  if (PD::OutlineInside(r, area)) {
    gc.DrawRectangle(r.x, r.y, r.width, r.height);
    return;
  }
  for (const PD::OutlineSegment& s : PD::VisibleOutline(r, area, kShortDashPeriod)) {
    gc.StrokeLine(s.x0, s.y0, s.x1, s.y1);
  }
}

// A picture of w x h pixels, every pixel fully transparent.
wxBitmap TransparentPicture(int width, int height) {
  wxImage image(width, height, true);
  image.InitAlpha();
  // InitAlpha makes an image without a mask opaque, so the alpha bytes must be cleared afterwards.
  // The cast precedes the multiplication, which therefore runs in size_t; a 600 x 400 picture has
  // 240000 alpha bytes.
  std::fill_n(image.GetAlpha(), static_cast<std::size_t>(width) * height, 0);
  return wxBitmap(image, 32);
}

}  // namespace

const wxString& LoadingWndSettingDlg::ProgressText() {
  static const wxString text = "Loading 100%";
  return text;
}

LoadingWndSettingDlg::LoadingWndSettingDlg(wxWindow* parent, const wxString& caption) {
  Create(parent, wxID_ANY, caption);
}

bool LoadingWndSettingDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                                  const wxPoint& position, const wxSize& size, long style) {
  if (!wxDialog::Create(parent, id, caption, position, size, style, "dialog")) return false;
  CreateControls();
  topSizer->SetSizeHints(this);
  Centre();
  return true;
}

// Builds the controls with placeholder values; TransferDataToWindow supplies the real ones. The
// standard and custom groups must stay direct children of topSizer, because UpdatePreview shows
// and hides them through it as whole units.
void LoadingWndSettingDlg::CreateControls() {
  topSizer = new wxBoxSizer(wxVERTICAL);
  SetSizer(topSizer);

  preview = new wxScrolledWindow;
  // The paint handler covers every pixel, double-buffered.
  preview->SetBackgroundStyle(wxBG_STYLE_PAINT);
  preview->Create(this, wxID_ANY, wxDefaultPosition, wxSize(kPreviewWidth, kPreviewHeight),
                  wxBORDER_NONE);
  preview->SetMinSize(wxSize(kPreviewWidth, kPreviewHeight));
  preview->Bind(wxEVT_PAINT, &LoadingWndSettingDlg::OnPreviewPaint, this);
  topSizer->Add(preview, wxSizerFlags(0).Centre().Border(wxALL, 5));

  const wxSizerFlags label = wxSizerFlags(0).CentreVertical().Border(wxALL, 5);
  const wxSizerFlags cell = wxSizerFlags(0).CentreVertical().Border(wxALL, 5);
  auto text = [this](const wxString& s, int width = -1) {
    return new wxStaticText(this, wxID_STATIC, s, wxDefaultPosition, wxSize(width, -1));
  };
  auto browse = [this](int id) {
    auto* button = new wxBitmapButton(this, id, W::NamedBitmap(W::kImageBrowseFolder));
    button->SetBitmapDisabled(W::NamedBitmap(W::kImageBrowseFolderDisabled));
    return button;
  };
  auto number = [this](int id) {
    auto* field = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(50, -1));
    field->Bind(wxEVT_KILL_FOCUS, &LoadingWndSettingDlg::OnNumberKillFocus, this);
    return field;
  };
  constexpr int kLabelWidth = 115;

  auto* grid = new wxFlexGridSizer(0, 2, 5, 5);
  topSizer->Add(grid, wxSizerFlags(0).Border(wxALL, 5));
  grid->Add(text(_("Background Color:"), kLabelWidth), label);
  backgroundColourPicker = new wxColourPickerCtrl(this, kBackgroundColourId, *wxBLACK);
  grid->Add(backgroundColourPicker, cell);
  grid->Add(text(_("Background Image:"), kLabelWidth), label);
  auto* image_row = new wxBoxSizer(wxHORIZONTAL);
  backgroundImageText = new wxTextCtrl(this, kBackgroundImageId, wxEmptyString, wxDefaultPosition,
                                       wxDefaultSize, wxTE_READONLY);
  backgroundImageText->Bind(wxEVT_KEY_DOWN, &LoadingWndSettingDlg::OnBackgroundImageKeyDown, this);
  image_row->Add(backgroundImageText, cell);
  browseBackgroundButton = browse(kBrowseBackgroundId);
  image_row->Add(browseBackgroundButton, cell);
  grid->Add(image_row);
  grid->Add(text(_("ProgressBar Style:"), kLabelWidth), label);
  auto* style_row = new wxBoxSizer(wxHORIZONTAL);
  // The order is part of the data: the selected index is stored as ProgressBarType, so 0 is None,
  // 1 Standard and 2 Custom, and UpdatePreview switches on the same numbers.
  const wxString styles[] = {_("None"), _("Standard"), _("Custom")};
  styleChoice = new wxChoice(this, kStyleId, wxDefaultPosition, wxDefaultSize, 3, styles);
  style_row->Add(styleChoice, cell);
  style_row->Add(text(_("(Html5 not support SWF.)")), cell);
  grid->Add(style_row);

  auto* standard = new wxFlexGridSizer(0, 2, 5, 5);
  standardGroup = standard;
  topSizer->Add(standard, wxSizerFlags(0).Border(wxALL, 5));
  standard->Add(kLabelWidth, 5);
  displayProgressCheck = new wxCheckBox(this, kDisplayProgressId, _("Display Loading progress"));
  standard->Add(displayProgressCheck, cell);
  // A colour row: its label, its picker, then a size field and an offset field.
  auto colour_row = [&](const wxString& name, int picker_id, wxColourPickerCtrl*& picker,
                        const wxString& size_name, int size_id, wxTextCtrl*& size_field,
                        const wxString& offset_name, int offset_id, wxTextCtrl*& offset_field) {
    standard->Add(text(name, kLabelWidth), label);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    picker = new wxColourPickerCtrl(this, picker_id, *wxBLACK);
    row->Add(picker, cell);
    row->Add(text(size_name, 16), label);
    size_field = number(size_id);
    row->Add(size_field, cell);
    row->Add(text(offset_name, 16), label);
    offset_field = number(offset_id);
    row->Add(offset_field, cell);
    standard->Add(row);
  };
  // The size and offset fields describe the one standard bar, not the colour in their row: width
  // and X sit beside the container colour, height and Y beside the bar colour. Pointers go in by
  // reference, so these calls fill the class members.
  colour_row(_("Container Color:"), kContainerColourId, containerColourPicker, _("W:"), kWidthId,
             widthText, _("X:"), kPosXId, posXText);
  colour_row(_("Bar Color:"), kBarColourId, barColourPicker, _("H:"), kHeightId, heightText,
             _("Y:"), kPosYId, posYText);

  auto* custom = new wxFlexGridSizer(0, 2, 5, 5);
  customGroup = custom;
  topSizer->Add(custom, wxSizerFlags(0).Border(wxALL, 5));
  custom->Add(kLabelWidth, 5);
  auto* custom_row = new wxBoxSizer(wxHORIZONTAL);
  customBarText = new wxTextCtrl(this, kCustomBarId, wxEmptyString, wxDefaultPosition,
                                 wxDefaultSize, wxTE_READONLY);
  custom_row->Add(customBarText, cell);
  browseCustomBarButton = browse(kBrowseCustomBarId);
  custom_row->Add(browseCustomBarButton, cell);
  custom->Add(custom_row);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  topSizer->Add(buttons, wxSizerFlags(0).Right().Border(wxALL, 5));
  // wxDialog itself handles these two ids: OK validates, calls TransferDataFromWindow and closes
  // when both succeed, while Cancel closes without touching the settings.
  buttons->Add(new wxButton(this, wxID_OK, _("&OK")), cell);
  buttons->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), cell);
}

// Text goes in through ChangeValue, which sends no text event, so the handlers stay quiet while
// the controls are half filled and the background picture needs an explicit load. UpdatePreview
// comes last because DrawStandardBar reads the fields and pickers, not the settings.
bool LoadingWndSettingDlg::TransferDataToWindow() {
  if (!wxDialog::TransferDataToWindow()) return false;
  backgroundColourPicker->SetColour(settings.BackgroundColor);
  backgroundImageText->ChangeValue(settings.BackgroundImgPath);
  LoadBackgroundPicture();
  // A stored style outside the choice selects nothing (and draws no preview).
  const bool known_style = settings.ProgressBarType >= 0 && settings.ProgressBarType <= 2;
  styleChoice->SetSelection(known_style ? settings.ProgressBarType : wxNOT_FOUND);
  displayProgressCheck->SetValue(settings.IsDisplayProgress);
  containerColourPicker->SetColour(settings.ProgressBarContainerColor);
  barColourPicker->SetColour(settings.ProgressBarForeColor);
  posXText->ChangeValue(IntText(settings.StandardProBarPosX));
  posYText->ChangeValue(IntText(settings.StandardProBarPosY));
  widthText->ChangeValue(IntText(settings.StandardProBarWidth));
  heightText->ChangeValue(IntText(settings.StandardProBarHeight));
  customBarText->ChangeValue(settings.CustomProBarFilePath);
  return UpdatePreview(settings.ProgressBarType);
}

bool LoadingWndSettingDlg::TransferDataFromWindow() {
  if (!wxDialog::TransferDataFromWindow()) return false;
  settings.BackgroundColor = backgroundColourPicker->GetColour();
  settings.BackgroundImgPath = backgroundImageText->GetValue();
  const int style = styleChoice->GetSelection();
  // With nothing selected the stored type is kept: a stored 7 shows as wxNOT_FOUND in the choice
  // and stays 7 here, where a plain assignment would write -1.
  if (style != wxNOT_FOUND) settings.ProgressBarType = style;
  settings.IsDisplayProgress = displayProgressCheck->GetValue();
  settings.ProgressBarContainerColor = containerColourPicker->GetColour();
  settings.ProgressBarForeColor = barColourPicker->GetColour();
  settings.StandardProBarPosX = FieldNumber(posXText);
  settings.StandardProBarPosY = FieldNumber(posYText);
  settings.StandardProBarWidth = FieldNumber(widthText);
  settings.StandardProBarHeight = FieldNumber(heightText);
  settings.CustomProBarFilePath = customBarText->GetValue();
  return true;
}

// Preview and saved settings read numbers through this one function, so the bar is drawn from the
// same numbers that OK stores.
int LoadingWndSettingDlg::FieldNumber(const wxTextCtrl* field) const {
  return PD::ReadNumberText(field->GetValue());
}

bool LoadingWndSettingDlg::IsStandardGroupShown() const {
  return topSizer && topSizer->IsShown(standardGroup);
}

bool LoadingWndSettingDlg::IsCustomGroupShown() const {
  return topSizer && topSizer->IsShown(customGroup);
}

// Each accepted style replaces or clears progressPicture, so a picture from the previous style
// cannot stay on the preview. The choice control is not changed here, yet RenderPreview consults
// it for the text, so callers keep it equal to the argument. Another style returns before the
// layout step and changes nothing.
bool LoadingWndSettingDlg::UpdatePreview(int style) {
  switch (style) {
    case 0:
      topSizer->Show(standardGroup, false);
      topSizer->Show(customGroup, false);
      progressPicture = wxNullBitmap;
      preview->Refresh();
      break;
    case 1:
      topSizer->Show(standardGroup, true);
      topSizer->Show(customGroup, false);
      DrawStandardBar();
      break;
    case 2:
      topSizer->Show(standardGroup, false);
      topSizer->Show(customGroup, true);
      LoadCustomBarPreview();
      break;
    default:
      return false;
  }
  Layout();
  topSizer->SetSizeHints(this);
  return true;
}

// Renders the standard bar into progressPicture from what the controls hold now. Container, bar
// and marker are laid out in preview coordinates, but the bitmap covers just bar.drawn, so a typed
// width of 9999 does not make a bitmap 9999 pixels wide. The chosen style is not checked and the
// shared picture is overwritten, so call it for style 1.
void LoadingWndSettingDlg::DrawStandardBar() {
  const wxSize area = preview->GetClientSize();
  const wxSize text = preview->GetTextExtent(ProgressText());
  const PD::StandardBarLayout bar =
      PD::LayOutStandardBar(FieldNumber(posXText), FieldNumber(posYText), FieldNumber(widthText),
                            FieldNumber(heightText), {area.x, area.y}, text.y);
  // A bitmap needs a positive width and height, so an empty area ends here, with the old picture
  // dropped.
  if (!bar.visible || bar.drawn.IsEmpty()) {
    progressPicture = wxNullBitmap;
    preview->Refresh();
    return;
  }
  wxBitmap picture = TransparentPicture(bar.drawn.width, bar.drawn.height);
  {
    // The inner block ends the drawing before the bitmap is used: gc is destroyed first, then dc,
    // which releases the picture; it must not stay selected when it is drawn elsewhere.
    wxMemoryDC dc(picture);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (gc) {
      gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
      // Shapes are laid out in preview coordinates; the picture starts at the drawn corner.
      gc->Translate(-bar.drawn.x, -bar.drawn.y);
      wxPen pen(*wxBLACK, 1, wxPENSTYLE_SHORT_DASH);
      // Fill and outline are separate passes, since the outline may have to be cut to the drawn
      // area. Later shapes cover earlier ones: container, its outline, bar, then the red marker.
      gc->SetPen(*wxTRANSPARENT_PEN);
      gc->SetBrush(wxBrush(containerColourPicker->GetColour()));
      gc->DrawRectangle(bar.container.x, bar.container.y, bar.container.width,
                        bar.container.height);
      gc->SetBrush(*wxTRANSPARENT_BRUSH);
      gc->SetPen(pen);
      StrokeOutline(*gc, bar.container, bar.drawn);
      gc->SetPen(*wxTRANSPARENT_PEN);
      gc->SetBrush(wxBrush(barColourPicker->GetColour()));
      gc->DrawRectangle(bar.bar.x, bar.bar.y, bar.bar.width, bar.bar.height);
      gc->SetBrush(*wxTRANSPARENT_BRUSH);
      pen.SetColour(*wxRED);
      gc->SetPen(pen);
      const PD::IntRect& m = bar.marker;
      StrokeOutline(*gc, {double(m.x), double(m.y), double(m.width), double(m.height)},
                    bar.drawn);
    }
  }
  progressPicture = picture;
  // The offset taken off by Translate comes back here: with drawn at (50, 180), a shape at (60,
  // 190) is painted at (10, 10) of the picture and appears at (60, 190) again.
  progressPicturePos = wxPoint(bar.drawn.x, bar.drawn.y);
  progressTextPos = wxPoint(bar.text.x, bar.text.y);
  preview->Refresh();
}

// The file is read as PNG only. customPreviewPath is kept even when the load fails; the picture is
// then invalid, RenderPreview skips it, and its position no longer matters.
void LoadingWndSettingDlg::LoadCustomBarPreview() {
  customPreviewPath = PD::CustomBarPreviewPath(customBarText->GetValue(), GetLoadingResourceDir());
  progressPicture = LoadPicture(customPreviewPath, wxBITMAP_TYPE_PNG);
  if (progressPicture.IsOk()) {
    const wxSize area = preview->GetClientSize();
    const PD::IntPoint at = PD::CentredIn({area.x, area.y},
                                          {progressPicture.GetWidth(), progressPicture.GetHeight()});
    progressPicturePos = wxPoint(at.x, at.y);
  }
  preview->Refresh();
}

void LoadingWndSettingDlg::LoadBackgroundPicture() {
  backgroundPicture = LoadPicture(backgroundImageText->GetValue());
  preview->Refresh();
}

// Paints from back to front: colour, background picture, progress picture, text. The background
// picture is placed for the size passed in, while the progress picture and text use positions
// stored when they were last computed.
void LoadingWndSettingDlg::RenderPreview(wxDC& dc, const wxSize& size) {
  dc.SetBackground(wxBrush(backgroundColourPicker->GetColour()));
  dc.Clear();
  if (backgroundPicture.IsOk()) {
    const PD::IntPoint at = PD::CentredIn(
        {size.x, size.y}, {backgroundPicture.GetWidth(), backgroundPicture.GetHeight()});
    dc.DrawBitmap(backgroundPicture, at.x, at.y, true);
  }
  if (progressPicture.IsOk()) dc.DrawBitmap(progressPicture, progressPicturePos, true);
  if (styleChoice->GetSelection() == 1 && displayProgressCheck->GetValue()) {
    // DrawStandardBar measured the text in the preview's font, so it is drawn in that font too.
    dc.SetFont(preview->GetFont());
    dc.DrawText(ProgressText(), progressTextPos);
  }
}

void LoadingWndSettingDlg::OnPreviewPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(preview);
  preview->DoPrepareDC(dc);
  RenderPreview(dc, preview->GetClientSize());
}

// Cleans the field on every change, then redraws. Only the X and Y offsets are passed as signed.
// ChangeValue sends no text event, so writing the cleaned text does not call this handler again.
// While a field is empty the last picture stays, so clearing it to type a new number causes no
// redraw.
void LoadingWndSettingDlg::OnNumberText(wxCommandEvent& event) {
  W::Guarded("LoadingWndSettingDlg::OnNumberText", [&] {
    auto* field = wxDynamicCast(event.GetEventObject(), wxTextCtrl);
    if (!field) return;
    const bool signed_field = event.GetId() == kPosXId || event.GetId() == kPosYId;
    const wxString kept = PD::FilterLoadingNumber(field->GetValue(), signed_field);
    if (kept != field->GetValue()) field->ChangeValue(kept);
    field->SetInsertionPointEnd();
    if (!kept.empty()) DrawStandardBar();
  });
}

void LoadingWndSettingDlg::OnNumberKillFocus(wxFocusEvent& event) {
  auto* field = wxDynamicCast(event.GetEventObject(), wxTextCtrl);
  if (field) {
    const wxString left = PD::LoadingNumberOnLeave(field->GetValue());
    // SetValue, unlike ChangeValue, sends a text event, so OnNumberText runs and the preview
    // follows the corrected number.
    if (left != field->GetValue()) field->SetValue(left);
  }
  event.Skip();
}

// Runs when browsing or clearing sets a path with SetValue. The background shows under every style
// and is reloaded each time; the custom bar's picture is loaded only under style 2, as
// progressPicture would otherwise belong to another style.
void LoadingWndSettingDlg::OnPathText(wxCommandEvent& event) {
  W::Guarded("LoadingWndSettingDlg::OnPathText", [&] {
    if (event.GetId() == kBackgroundImageId) {
      LoadBackgroundPicture();
    } else if (styleChoice->GetSelection() == 2) {
      LoadCustomBarPreview();
    }
  });
}

void LoadingWndSettingDlg::OnBackgroundImageKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  // The field is read-only, so these keys cannot edit it and clear the whole path instead;
  // SetValue then leads to OnPathText, which drops the picture.
  if (key == WXK_DELETE || key == WXK_BACK) backgroundImageText->SetValue(wxEmptyString);
  event.Skip();
}

void LoadingWndSettingDlg::OnBrowse(wxCommandEvent& event) {
  W::Guarded("LoadingWndSettingDlg::OnBrowse", [&] {
    const bool background = event.GetId() == kBrowseBackgroundId;
    wxTextCtrl* target = background ? backgroundImageText : customBarText;
    const wxString filter = background
                                ? _("Files(*.jpg,*.jpeg,*.png,*.gif)") + "|*.jpg;*.jpeg;*.png;*.gif"
                                : _("swf files(*.swf)") + "|*.swf";
    int index = 0;
    const wxString chosen = velquin::UiPrompts::Get().SelectFile(
        this, _("Open"), PD::StartFolderOf(target->GetValue()), filter, index);
    // An empty result keeps the present path. A chosen one goes in through SetValue so that
    // OnPathText refreshes the preview.
    if (!chosen.empty()) target->SetValue(chosen);
  });
}

void LoadingWndSettingDlg::OnStyleChoice(wxCommandEvent& event) {
  W::Guarded("LoadingWndSettingDlg::OnStyleChoice", [&] { UpdatePreview(event.GetSelection()); });
}

void LoadingWndSettingDlg::OnDisplayProgressCheck(wxCommandEvent&) {
  W::Guarded("LoadingWndSettingDlg::OnDisplayProgressCheck", [&] { DrawStandardBar(); });
}

void LoadingWndSettingDlg::OnColourChanged(wxColourPickerEvent& event) {
  W::Guarded("LoadingWndSettingDlg::OnColourChanged", [&] {
    // The background colour is read at paint time, so a repaint is enough; the container and bar
    // colours are baked into progressPicture and need a new drawing.
    if (event.GetId() == kBackgroundColourId) {
      preview->Refresh();
    } else {
      DrawStandardBar();
    }
  });
}
