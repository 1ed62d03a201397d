// The four pages of the publish dialog: their controls, ids, input rules and the handlers
// bound to single controls.
#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/valtext.h>

#include "publishdialogs/model/publishdlg/publish_dialog_rules.h"
#include "publishdialogs/publishdlg/publish_panorama_dlg.h"
#include "publishdialogs/publishdlg/folder_button.h"
#include "vqwidgets/controls/custom_button.h"
#include "vqwidgets/controls/hyperlink_ctrl.h"
#include "vqwidgets/controls/spin_ctrl.h"
#include "vqwidgets/images/named_images.h"

namespace W = VQ::Widgets;
using namespace PublishDlgIds;
using VQ::PublishDialogs::FolderButton;

namespace {

constexpr int kBorder = 5;

// The width at which `field` shows `widest` whole, in its own font and the theme's padding.
int WidthFor(wxControl* field, const wxString& widest) {
  // The text extent covers the glyphs alone; GetSizeFromTextSize adds the field's own borders and
  // margins, so the text is not cut off.
  return field->GetSizeFromTextSize(field->GetTextExtent(widest)).x;
}

// A character filter for typing only. The GUI library validates child windows recursively, and
// its own check would answer with a message box of its own: a refused tour name is answered by
// the dialog's Validate, and the "100%" the size fields show while scaling is no error.
class TypingFilter : public wxTextValidator {
 public:
  using wxTextValidator::wxTextValidator;
  // A control keeps a clone of the validator it is given. Without this override the clone would be
  // a plain wxTextValidator, and its message box would be back.
  wxObject* Clone() const override { return new TypingFilter(*this); }
  // Accepting everything here does not loosen the filter, which works on each typed character and
  // not in Validate.
  bool Validate(wxWindow*) override { return true; }
};

wxStaticText* Label(wxWindow* parent, const wxString& text) {
  return new wxStaticText(parent, wxID_STATIC, text);
}

// "Restore Defaults" at the bottom right of a page, after a stretching gap.
void AddRestoreButton(wxWindow* page, wxBoxSizer* column, int id) {
  column->AddStretchSpacer(1);
  column->Add(new wxButton(page, id, _("Restore Defaults")), 0, wxALIGN_RIGHT | wxALL, kBorder);
}

// A whole-number spin field: 1..`maximum`, created with `initial`; a number outside the range
// becomes `fallback`, or is clamped when `clamp`. The dialog sizes it for its maximum.
W::vqSpinCtrl* NumberSpin(wxWindow* parent, int id, int maximum, int initial, bool clamp,
                          int fallback, const wxString& tip) {
  auto* spin = new W::vqSpinCtrl(parent, id, wxString::Format("%d", initial), wxDefaultPosition,
                                 wxDefaultSize, wxSP_ARROW_KEYS, 1, maximum, initial, 1, -3);
  // For a maximum of 100 and a fallback of 3, an entry of 150 becomes 100 with `clamp` and 3
  // without it.
  spin->SetLimits(clamp, fallback);
  spin->SetToolTip(tip);
  return spin;
}

}  // namespace

void PublishPanoramaDlg::FitNumberField(wxWindow* control, wxControl* field,
                                        const wxString& widest) {
  // The field is fitted at once, so that the first layout has usable widths, and is also listed
  // for OnShow to fit again. The list holds plain pointers, so a listed control must live as long
  // as its entry.
  numberFields.push_back({control, field, widest});
  FitNumberFieldNow(numberFields.back());
}

void PublishPanoramaDlg::FitNumberFieldNow(const NumberField& f) {
  // The best size is cached, so it is dropped first; otherwise the second fitting could reuse a
  // width from before the window was shown.
  f.control->InvalidateBestSize();
  if (!f.field) {
    // A button without a label: the theme's own least width.
    f.control->SetInitialSize(wxSize(std::max(16, f.control->GetBestSize().x), -1));
    return;
  }
  // A spin field's button takes the rest of its control.
  const int extra = f.control == f.field ? 0 : f.control->GetSize().x - f.field->GetSize().x;
  // SetInitialSize also makes this the minimum size, so the sizers do not squeeze the field below
  // its widest number. The height of -1 keeps the default one, and a negative extra counts as 0.
  f.control->SetInitialSize(wxSize(WidthFor(f.field, f.widest) + std::max(extra, 0), -1));
}

void PublishPanoramaDlg::OnShow(wxShowEvent& event) {
  // Skipped before the early return, so that other handlers get the event on each showing and
  // hiding. The fitting itself runs on the first showing only.
  event.Skip();
  if (!event.IsShown() || numberFieldsFitted) return;
  // The theme's padding is known once the windows exist on the screen.
  numberFieldsFitted = true;
  for (const NumberField& f : numberFields) FitNumberFieldNow(f);
  if (generalScroll && generalScroll->GetSizer()) {
    // The virtual size set in CreateGeneralPage came from the earlier field widths. The order runs
    // from the inside out: fields, scrolled content, pages, then the dialog, as each size depends
    // on the one before.
    generalScroll->SetVirtualSize(generalScroll->GetSizer()->GetMinSize());
    generalScroll->FitInside();
  }
  for (wxPanel* page : pages) page->Layout();
  // Makes the sizer's minimum the smallest size of the dialog and resizes the dialog to fit it.
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  Layout();
}

void PublishPanoramaDlg::CreateFormatPage(wxPanel* page) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(column);

  auto* type = new wxStaticBoxSizer(wxVERTICAL, page, _("Type"));
  column->Add(type, 0, wxEXPAND | wxALL, kBorder);
  // The controls of a group are children of its static box, not of the page. `box` is pointed at
  // the next group's box further down, so the creation order matters here.
  wxWindow* box = type->GetStaticBox();
  combinedCheck = new wxCheckBox(box, kCombinedPage, _("Merge Flash VR, HTML5."));
  type->Add(combinedCheck, 0, wxALL, kBorder);
  // The box is hidden but still created, because FillFormatPage and StoreFormatPage use it: the
  // stored CombinedPage value passes through it unchanged.
  combinedCheck->Hide();
  flashCheck = new wxCheckBox(box, kFlashVr, _("Flash VR"));
  type->Add(flashCheck, 0, wxALL, kBorder);
  html5Check = new wxCheckBox(box, kHtml5, _("Html5"));
  type->Add(html5Check, 0, wxALL, kBorder);
  swfCheck = new wxCheckBox(box, kSwf, _("Standalone swf (*.swf)"));
  type->Add(swfCheck, 0, wxALL, kBorder);

  auto* output = new wxStaticBoxSizer(wxVERTICAL, page, _("Output"));
  column->Add(output, 0, wxEXPAND | wxALL, kBorder);
  box = output->GetStaticBox();
  auto* grid = new wxFlexGridSizer(4, 2, 0, 0);
  // The second column takes the spare width, so the name and path fields grow with the dialog
  // while the labels keep their size.
  grid->AddGrowableCol(1);
  output->Add(grid, 0, wxEXPAND);
  const int label_flags = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL;
  grid->Add(Label(box, _("File Name:")), 0, label_flags, kBorder);
  // The text control stores its own clone of the filter, so a local object is enough.
  TypingFilter name_chars(wxFILTER_EXCLUDE_CHAR_LIST);
  name_chars.SetCharExcludes(VQ::PublishDialogs::kFileNameExcludes);
  fileNameText = new wxTextCtrl(box, kFileName, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                0, name_chars);
  grid->Add(fileNameText, 0, wxEXPAND | wxALL, kBorder);
  grid->Add(Label(box, _("Output Path:")), 0, label_flags, kBorder);
  auto* path_row = new wxBoxSizer(wxHORIZONTAL);
  // Read-only for the user: the path changes through the folder button beside it or when the page
  // is filled.
  outputPathText = new wxTextCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                  wxSize(240, -1), wxTE_READONLY);
  path_row->Add(outputPathText, 1, wxALIGN_CENTER_VERTICAL);
  path_row->Add(FolderButton(box, kBrowseOutput), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, kBorder);
  grid->Add(path_row, 0, wxEXPAND | wxALL, kBorder);
  // An empty cell under the labels; without it the check box would slide into the first column and
  // shift the cells after it.
  grid->Add(5, 5);
  openAfterCheck = new wxCheckBox(box, wxID_ANY, _("Open output folder after published."));
  grid->Add(openAfterCheck, 0, wxALL, kBorder);
  grid->Add(5, 5);
  autorunCheck =
      new wxCheckBox(box, wxID_ANY, _("Generate files for autorun CD (autorun.inf)."));
  grid->Add(autorunCheck, 0, wxALL, kBorder);

  AddRestoreButton(page, column, kRestoreFormat);
}

void PublishPanoramaDlg::CreateGeneralPage(wxPanel* page) {
  auto* page_sizer = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(page_sizer);
  auto* scroll = new wxScrolledWindow(page, wxID_ANY, wxDefaultPosition, wxSize(420, 600),
                                      wxVSCROLL | wxNO_BORDER);
  // The scrolled window does not scroll until it has a scroll rate. The horizontal step has no
  // visible use, as the style asks for a vertical bar only.
  scroll->SetScrollRate(10, 10);
  // Kept for OnShow and UpdateLimitSlider, which fit the scrolled content again when field widths
  // or the slider column change.
  generalScroll = scroll;
  page_sizer->Add(scroll, 1, wxEXPAND);
  auto* column = new wxBoxSizer(wxVERTICAL);
  scroll->SetSizer(column);

  // Scene.
  auto* scene = new wxStaticBoxSizer(wxVERTICAL, scroll, _("Scene"));
  column->Add(scene, 0, wxEXPAND | wxALL, kBorder);
  wxWindow* box = scene->GetStaticBox();
  // Adds a labelled line to the Scene group and returns its sizer for more controls. It captures
  // `box` by reference, so it must not be used after `box` moves on to the Window Size group: its
  // labels would get the wrong parent.
  auto row = [&](const wxString& label) {
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(Label(box, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    scene->Add(sizer, 0, wxEXPAND);
    return sizer;
  };
  row(_("Loading Window:"))
      ->Add(new W::vqHyperlinkCtrl(box, kLoadingWindowLink, _("Settings...")), 0,
            wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  row(_("Control Button:"))
      ->Add(new W::vqHyperlinkCtrl(box, kControlButtonLink, _("Settings...")), 0,
            wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  wxBoxSizer* sound = row(_("Background Sound File:"));
  soundText = new wxTextCtrl(box, kSoundFile);
  sound->Add(soundText, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  // Key events do not travel up to the parent window, so the dialog's event table would not see
  // them; the handler is bound to the field itself.
  soundText->Bind(wxEVT_KEY_DOWN, &PublishPanoramaDlg::OnSoundKeyDown, this);
  sound->Add(FolderButton(box, kBrowseSound), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  loopCheck = new wxCheckBox(box, kSoundLoop, _("Loop"));
  sound->Add(loopCheck, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  wxArrayString directions;
  // The position in this list is the stored AutoPlayDirection, 0 for Left and 1 for Right, so
  // reordering the entries would change the meaning of saved settings.
  directions.Add(_("Left"));
  directions.Add(_("Right"));
  directionChoice = new wxChoice(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, directions);
  row(_("Auto play to"))->Add(directionChoice, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  // Without clamping, a number outside the range returns to the default speed: 150 becomes 3. The
  // quality field below clamps instead, so 150 becomes 100 there.
  speedSpin = NumberSpin(box, wxID_ANY, 100, 3, false, 3, _("The available range is 1~100."));
  FitNumberField(speedSpin, speedSpin->GetTextCtrl(), "100");
  row(_("Auto play Speed:"))->Add(speedSpin, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  wxArrayString modes;
  // As with the directions, the position is what gets stored: DragRotateDirection is 0 for Drag 2D
  // and 1 for Visual Mode.
  modes.Add(_("Drag 2D"));
  modes.Add(_("Visual Mode"));
  browseModeCombo = new wxComboBox(box, kBrowseMode, _("Visual Mode"), wxDefaultPosition,
                                   wxDefaultSize, modes, wxCB_DROPDOWN | wxCB_READONLY);
  row(_("Initial Browse Mode:"))
      ->Add(browseModeCombo, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  qualitySpin = NumberSpin(box, wxID_ANY, 100, 20, true, 20,
                           _("The available range is 1~100."));
  FitNumberField(qualitySpin, qualitySpin->GetTextCtrl(), "100");
  row(_("JPG Quality:"))->Add(qualitySpin, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

  // Window Size.
  auto* window_size = new wxStaticBoxSizer(wxVERTICAL, scroll, _("Window Size"));
  column->Add(window_size, 0, wxEXPAND | wxALL, kBorder);
  box = window_size->GetStaticBox();
  auto* size_grid = new wxFlexGridSizer(2, 3, 0, 0);
  window_size->Add(size_grid, 0, wxEXPAND);
  TypingFilter size_chars(wxFILTER_INCLUDE_CHAR_LIST);
  // The percent sign is not in the list, yet the fields can show "100%": the filter stops typed
  // characters, not text set from code. Whether an entry such as "1e3" is accepted is left to
  // CheckViewerSizeField.
  size_chars.SetCharIncludes("0123456789.,eE+-");
  // wxRB_GROUP starts a new group and the scale button below joins it by lacking the flag, so
  // selecting one clears the other.
  specifiedRadio = new wxRadioButton(box, kSpecifiedSize, _("Specified size"), wxDefaultPosition,
                                     wxDefaultSize, wxRB_GROUP);
  size_grid->Add(specifiedRadio, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  size_grid->Add(Label(box, _("Width:")), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL,
                 kBorder);
  widthText = new wxTextCtrl(box, kViewerWidth, wxEmptyString, wxDefaultPosition,
                             wxDefaultSize, 0, size_chars);
  // Four characters hold sizes up to 9999 and also the "100%" shown while scaling.
  widthText->SetMaxLength(4);
  FitNumberField(widthText, widthText, "8888");
  size_grid->Add(widthText, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  scaleRadio = new wxRadioButton(box, kScaleToWindow, _("Scale to Browser Window"));
  size_grid->Add(scaleRadio, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  size_grid->Add(Label(box, _("Height:")), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL,
                 kBorder);
  heightText = new wxTextCtrl(box, kViewerHeight, wxEmptyString, wxDefaultPosition,
                              wxDefaultSize, 0, size_chars);
  heightText->SetMaxLength(4);
  FitNumberField(heightText, heightText, "8888");
  size_grid->Add(heightText, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  // Focus events do not reach the parent window either, so both size fields are bound directly.
  // They share one handler, which tells them apart by id.
  widthText->Bind(wxEVT_KILL_FOCUS, &PublishPanoramaDlg::OnViewerSizeKillFocus, this);
  heightText->Bind(wxEVT_KILL_FOCUS, &PublishPanoramaDlg::OnViewerSizeKillFocus, this);

  // Viewer Parameters: the limit grid with the Preview button, and the slider beside it.
  limitGroup = new wxStaticBoxSizer(wxHORIZONTAL, scroll, _("Viewer Parameters"));
  column->Add(limitGroup, 0, wxEXPAND | wxALL, kBorder);
  box = limitGroup->GetStaticBox();
  auto* left = new wxBoxSizer(wxVERTICAL);
  limitGroup->Add(left, 0, wxALL, 0);
  auto* grid = new wxFlexGridSizer(4, 4, 0, 0);
  left->Add(grid, 0, wxALL, 0);
  // Fills the corner above the row labels, so that the three headings stand over their columns.
  grid->Add(5, 5);
  for (const wxString& header : {_("Min"), _("Ini"), _("Max")}) {
    grid->Add(Label(box, header), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
  }
  const wxString rows[3] = {_("Pan"), _("Tilt"), _("Fov")};
  for (int r = 0; r < 3; ++r) {
    grid->Add(Label(box, rows[r]), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    for (int c = 0; c < 3; ++c) {
      // Row and column give the index used for texts, toggles and ids alike: Tilt Max is row 1,
      // column 2, so index 5, field id 8028 and toggle id 8037. The id ranges must stay contiguous
      // for the handlers' subtraction to work.
      const int i = r * 3 + c;
      auto* cell = new wxBoxSizer(wxHORIZONTAL);
      // No typing filter is attached here; OnLimitText does the filtering, as it also needs the
      // earlier text and the caret.
      limitTexts[i] = new wxTextCtrl(box, kFirstLimitField + i, wxEmptyString, wxDefaultPosition,
                                     wxDefaultSize);
      FitNumberField(limitTexts[i], limitTexts[i], "-180");
      cell->Add(limitTexts[i], 0, wxALIGN_CENTER_VERTICAL);
      limitToggles[i] = new wxToggleButton(box, kFirstLimitToggle + i, wxEmptyString,
                                           wxDefaultPosition, wxSize(16, -1));
      // A null field marks a button without text, which FitNumberFieldNow sizes by the theme with
      // a minimum width of 16.
      FitNumberField(limitToggles[i], nullptr, wxString());
      cell->Add(limitToggles[i], 0, wxALIGN_CENTER_VERTICAL);
      grid->Add(cell, 0, wxALL, 2);
    }
  }
  // Indices 1, 4 and 7 are the Ini column. Leaving one of these fields adjusts the Min and Max of
  // its row, while leaving a Min or Max field does not start that step.
  limitTexts[1]->Bind(wxEVT_KILL_FOCUS, &PublishPanoramaDlg::OnPanIniKillFocus, this);
  limitTexts[4]->Bind(wxEVT_KILL_FOCUS, &PublishPanoramaDlg::OnTiltIniKillFocus, this);
  limitTexts[7]->Bind(wxEVT_KILL_FOCUS, &PublishPanoramaDlg::OnFovIniKillFocus, this);
  previewButton = new wxButton(box, kPreview, _("Preview"));
  left->Add(previewButton, 0, wxALL, kBorder);
  // The slider has a sizer of its own, so that UpdateLimitSlider can show or hide it as a unit
  // inside the group.
  sliderColumn = new wxBoxSizer(wxVERTICAL);
  limitGroup->Add(sliderColumn, 0, wxEXPAND | wxALL, kBorder);
  // The range 0 to 100 holds only until UpdateLimitSlider sets the range and value of the selected
  // limit.
  limitSlider = new wxSlider(box, kLimitSlider, 0, 0, 100, wxDefaultPosition, wxSize(-1, 150),
                             wxSL_VERTICAL);
  sliderColumn->Add(limitSlider, 1, wxEXPAND);

  // The parent is the scrolled window, not the page, because the column it joins is the scrolled
  // window's sizer.
  AddRestoreButton(scroll, column, kRestoreGeneral);
  scroll->SetVirtualSize(column->GetMinSize());
  scroll->FitInside();
}

void PublishPanoramaDlg::CreateFlashPage(wxPanel* page) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(column);
  auto* options = new wxStaticBoxSizer(wxVERTICAL, page, _("Options"));
  column->Add(options, 0, wxEXPAND | wxALL, kBorder);
  wxWindow* box = options->GetStaticBox();

  auto* planet = new wxBoxSizer(wxHORIZONTAL);
  options->Add(planet, 0, wxEXPAND);
  littlePlanetCheck = new wxCheckBox(box, kLittlePlanet, _("Initial Little Planet Effect"));
  planet->Add(littlePlanetCheck, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  planet->AddSpacer(15);
  planet->Add(Label(box, _("Duration:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  // A duration outside 1 to 60 falls back to 3 and is not clamped: 75 becomes 3. The field is
  // enabled together with the check box, by FillFlashPage and OnLittlePlanetCheck.
  durationSpin = NumberSpin(box, kLittlePlanetDuration, 60, 3, false, 3,
                            _("The available range is 1~60"));
  FitNumberField(durationSpin, durationSpin->GetTextCtrl(), "60");
  planet->Add(durationSpin, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  planet->Add(Label(box, _("s")), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

  auto* resume = new wxBoxSizer(wxHORIZONTAL);
  options->Add(resume, 0, wxEXPAND);
  resumeCheck = new wxCheckBox(box, kAutoResume, _("Resume auto rotation in"));
  resume->Add(resumeCheck, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  resumeSpin = NumberSpin(box, wxID_ANY, 10000, 3, false, 3,
                          _("The available range is 1~10000"));
  FitNumberField(resumeSpin, resumeSpin->GetTextCtrl(), "10000");
  resume->Add(resumeSpin, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  resume->Add(Label(box, _("second(s)")), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

  multiResCheck = new wxCheckBox(box, wxID_ANY, _("Multi-Resolution"));
  options->Add(multiResCheck, 0, wxALL, 10);

  auto* drag = new wxBoxSizer(wxHORIZONTAL);
  options->Add(drag, 0, wxEXPAND);
  drag->Add(Label(box, _("Drag Speed")), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  // wxSP_WRAP makes the arrows run in a circle: up from 500 goes to 1, and down from 1 goes to
  // 500.
  dragSpeedSpin = new wxSpinCtrl(box, wxID_ANY, "20", wxDefaultPosition, wxDefaultSize,
                                 wxSP_ARROW_KEYS | wxSP_WRAP, 1, 500, 20);
  // A plain wxSpinCtrl is passed as both control and field, so no extra width is added for its
  // arrows; its own size calculation has to include them.
  FitNumberField(dragSpeedSpin, dragSpeedSpin, "500");
  dragSpeedSpin->SetToolTip(_("The available range is 1~500"));
  drag->Add(dragSpeedSpin, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

  auto* link = new wxBoxSizer(wxHORIZONTAL);
  options->Add(link, 0, wxEXPAND);
  link->Add(Label(box, _("Context Menu Website Link:")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
            kBorder);
  webLinkText = new wxTextCtrl(box, kWebLink, wxGetTranslation(PublishParam::kDefaultWebLink));
  link->Add(webLinkText, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  // The whole row is hidden, label and field, but the field still carries WebLink between
  // FillFlashPage and StoreFlashPage, so the control must exist.
  options->Hide(link);

  AddRestoreButton(page, column, kRestoreFlash);
}

void PublishPanoramaDlg::CreateHtml5Page(wxPanel* page) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(column);
  auto* options = new wxStaticBoxSizer(wxVERTICAL, page, _("Options"));
  column->Add(options, 0, wxEXPAND | wxALL, kBorder);
  wxWindow* box = options->GetStaticBox();
  // The page has two notes and the restore button, and no control that holds a setting.
  options->Add(Label(box, _("Hotspot/Button hint is invalid in html5.")), 0, wxALL, kBorder);
  options->Add(Label(box, _("SWF in loading window is invalid in html5.")), 0, wxALL, kBorder);
  AddRestoreButton(page, column, kRestoreHtml5);
}
