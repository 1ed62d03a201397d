// The pages of the publish dialog: filling them from the settings copy, storing them into it,
// Restore Defaults, and the controls' reactions inside a page.
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <climits>
#include <cmath>

#include "publishdialogs/model/control_button_rules.h"
#include "publishdialogs/model/publishdlg/publish_dialog_rules.h"
#include "publishdialogs/publishdlg/publish_panorama_dlg.h"
#include "velquin/app/ui_prompts.h"
#include "vqwidgets/controls/spin_ctrl.h"

namespace PD = VQ::PublishDialogs;
using namespace PublishDlgIds;

namespace {

// Drops the fraction towards zero: 3.9 gives 3 and -3.9 gives -3. It turns the doubles of the spin
// fields and of the stored view limits into whole numbers.
int Truncated(double value) { return static_cast<int>(std::trunc(value)); }

// A damaged settings file can hold any number: one without an entry selects nothing.
void SelectEntry(wxControlWithItems* control, int entry) {
  // With two entries, 0 and 1 are selected, while 2 or -1 clears the selection. The sign is tested
  // first because a negative number cast to unsigned would become a huge one.
  control->SetSelection(entry >= 0 && static_cast<unsigned>(entry) < control->GetCount()
                            ? entry
                            : wxNOT_FOUND);
}

}  // namespace

// ---- Format page ----

void PublishPanoramaDlg::FillFormatPage() {
  const PublishFormatSettings& f = settings.Format;
  combinedCheck->SetValue(f.CombinedPage);
  flashCheck->SetValue(f.FlashVr);
  swfCheck->SetValue(f.Swf);
  html5Check->SetValue(f.html5);
  outputPathText->ChangeValue(PD::OutputFolderToShow(f.FilePath, DefaultOutputDir));
  fileNameText->ChangeValue(f.FileName);
  openAfterCheck->SetValue(f.OpenFileAfterPub);
  autorunCheck->SetValue(f.CreateAutoRun);
  // Setting a check box from code sends no event, so what depends on the boxes is refreshed by
  // hand, after all of them have their new values.
  UpdatePages();
  UpdatePublishButton();
}

void PublishPanoramaDlg::StoreFormatPage() {
  PublishFormatSettings& f = settings.Format;
  f.CombinedPage = combinedCheck->GetValue();
  f.FlashVr = flashCheck->GetValue();
  f.html5 = html5Check->GetValue();
  f.Swf = swfCheck->GetValue();
  f.FileName = fileNameText->GetValue();
  f.FilePath = outputPathText->GetValue();
  f.OpenFileAfterPub = openAfterCheck->GetValue();
  f.CreateAutoRun = autorunCheck->GetValue();
}

void PublishPanoramaDlg::OnRestoreFormatDefaults(wxCommandEvent&) {
  // The reset works on the settings copy and the controls are then filled from it, so edits on
  // this page that were not stored yet are dropped.
  settings.Format.Reset();
  FillFormatPage();
}

void PublishPanoramaDlg::OnBrowseOutputDir(wxCommandEvent& event) {
  const wxString chosen = velquin::UiPrompts::Get().SelectFolder(
      this, _("Select Destination Directory"), outputPathText->GetValue());
  // An empty answer means that no folder was chosen, and the field then keeps its path.
  if (!chosen.empty()) outputPathText->ChangeValue(chosen);
  event.Skip();
}

// ---- General page ----

void PublishPanoramaDlg::FillGeneralPage() {
  ViewerSettings& g = settings.General;
  soundText->SetValue(g.SoundFilePath);
  loopCheck->SetValue(g.SoundLoop);
  SelectEntry(directionChoice, g.AutoPlayDirection);
  speedSpin->SetValue(g.PlaySpeed);
  SelectEntry(browseModeCombo, g.DragRotateDirection);
  qualitySpin->SetValue(g.JpegCompressionValue);
  // The stored numbers are remembered even while the viewer scales to the window, so that a later
  // switch to the specified size has something to show in place of "100%".
  rememberedWidth = wxString::Format("%d", g.ViewerSizeWidth);
  rememberedHeight = wxString::Format("%d", g.ViewerSizeHeight);
  specifiedRadio->SetValue(g.ViewerSizeUseSpecify);
  scaleRadio->SetValue(!g.ViewerSizeUseSpecify);
  widthText->ChangeValue(g.ViewerSizeUseSpecify ? rememberedWidth
                                                : wxString(PD::kScaleToWindowText));
  heightText->ChangeValue(g.ViewerSizeUseSpecify ? rememberedHeight
                                                 : wxString(PD::kScaleToWindowText));
  widthText->Enable(g.ViewerSizeUseSpecify);
  heightText->Enable(g.ViewerSizeUseSpecify);

  // The loops below index nine limits, so a shorter list from the settings is padded with zeros
  // first. The fitting comes before the texts are made, so the fields show the fitted limits.
  if (g.ViewParams.size() < 9) g.ViewParams.resize(9, 0.0);
  PD::FitLimitsToPanorama(g.ViewParams, settings.ProjectionKind, settings.PanoWidth,
                          settings.PanoHeight, settings.CroppedHfov);
  // SetValue sends a text event where ChangeValue would not. OnLimitText needs it to keep
  // shownLimitTexts equal to what the field shows, as the next edit is compared with that.
  for (int i = 0; i < 9; ++i) limitTexts[i]->SetValue(PD::LimitText(g.ViewParams[i]));

  // Each fill starts with Pan Min selected. Toggles set from code send no event, so selectedLimit
  // and the slider follow by hand, and the slider comes last because it reads the limit fields
  // filled above.
  for (int i = 0; i < 9; ++i) limitToggles[i]->SetValue(i == 0);
  selectedLimit = 0;
  UpdateLimitSlider();
}

void PublishPanoramaDlg::StoreGeneralPage() {
  ViewerSettings& g = settings.General;
  g.SoundFilePath = soundText->GetValue();
  g.SoundLoop = loopCheck->GetValue();
  // With nothing selected this stores wxNOT_FOUND (-1), which SelectEntry shows as no selection
  // again on the next fill.
  g.AutoPlayDirection = directionChoice->GetSelection();
  g.PlaySpeed = Truncated(speedSpin->GetValue());
  g.DragRotateDirection = browseModeCombo->GetSelection();
  g.JpegCompressionValue = Truncated(qualitySpin->GetValue());
  g.ViewerSizeUseSpecify = specifiedRadio->GetValue();
  // While the viewer scales to the window the fields hold "100%", which is no size in pixels, so
  // they are not read and the stored width and height stay as they were.
  if (g.ViewerSizeUseSpecify) {
    // A viewer has a positive size: a field without one keeps the stored number.
    const auto store = [](const wxTextCtrl* field, int& value) {
      const std::optional<long> read = PD::LeadingInteger(field->GetValue());
      // An empty field, "0" or "-5" leaves the stored number alone. The INT_MAX test matters where
      // long is wider than int, since the cast could otherwise change the number.
      if (read && *read > 0 && *read <= INT_MAX) value = static_cast<int>(*read);
    };
    store(widthText, g.ViewerSizeWidth);
    store(heightText, g.ViewerSizeHeight);
  }
  g.ViewParams.resize(9, 0.0);
  for (int i = 0; i < 9; ++i) {
    // A field without a number, such as "" or "-", keeps its stored limit instead of turning into
    // 0.
    if (const auto value = PD::LeadingNumber(limitTexts[i]->GetValue())) g.ViewParams[i] = *value;
  }
}

void PublishPanoramaDlg::OnRestoreGeneralDefaults(wxCommandEvent&) {
  settings.General.Reset();
  // The default limits depend on the projection and size of the panorama, so they are worked out
  // here and replace whatever Reset left in ViewParams, before the page is filled from it.
  const PD::ViewLimits limits = PD::DefaultViewLimits(
      settings.ProjectionKind, settings.PanoWidth, settings.PanoHeight, settings.CroppedHfov);
  settings.General.ViewParams.assign(limits.begin(), limits.end());
  FillGeneralPage();
}

void PublishPanoramaDlg::OnViewerSizeRadio(wxCommandEvent&) {
  const bool specified = specifiedRadio->GetValue();
  if (specified) {
    widthText->ChangeValue(rememberedWidth);
    heightText->ChangeValue(rememberedHeight);
  } else {
    // The typed texts are saved before "100%" overwrites them; in the other order "100%" itself
    // would be remembered. With "800" in the width field, scaling shows "100%" and switching back
    // shows "800" again.
    rememberedWidth = widthText->GetValue();
    rememberedHeight = heightText->GetValue();
    widthText->ChangeValue(PD::kScaleToWindowText);
    heightText->ChangeValue(PD::kScaleToWindowText);
  }
  widthText->Enable(specified);
  heightText->Enable(specified);
}

void PublishPanoramaDlg::CheckViewerSizeField(wxTextCtrl* field, const wxString& remembered) {
  // The text put back is the one from the last fill or the last switch to scaling, not the last
  // one that passed: filled with 800, changed to 1024 and then spoilt, the field returns to 800.
  if (!PD::ViewerSizeTextPasses(field->GetValue())) field->ChangeValue(remembered);
}

void PublishPanoramaDlg::OnViewerSizeKillFocus(wxFocusEvent& event) {
  // While the viewer scales to the window the fields show "100%" and are not for typing.
  if (specifiedRadio->GetValue()) {
    // Leaving the width field checks both fields, leaving the height field checks the height
    // alone.
    if (event.GetId() == kViewerWidth) CheckViewerSizeField(widthText, rememberedWidth);
    CheckViewerSizeField(heightText, rememberedHeight);
  }
  event.Skip();
}

void PublishPanoramaDlg::OnSoundKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_DELETE || key == WXK_BACK || key == WXK_NUMPAD_DELETE) {
    // One press of a deleting key clears the whole path. The event is not skipped, so the native
    // field does not act on the key as well; other keys go on to it for normal typing.
    soundText->SetValue(wxEmptyString);
    return;
  }
  event.Skip();
}

void PublishPanoramaDlg::OnBrowseSoundFile(wxCommandEvent& event) {
  int filter = 0;
  const wxString chosen = velquin::UiPrompts::Get().SelectFile(
      this, _("Open"), PD::StartFolderOf(soundText->GetValue()), "*.mp3", filter);
  if (!chosen.empty()) soundText->SetValue(chosen);
  event.Skip();
}

void PublishPanoramaDlg::OnLimitText(wxCommandEvent& event) {
  const int index = event.GetId() - kFirstLimitField;
  // The index comes from the control id, so ids outside the nine fields are ignored. The null test
  // covers a text event that arrives before the field has been entered in limitTexts.
  if (index < 0 || index > 8 || !limitTexts[index]) return;
  wxTextCtrl* field = limitTexts[index];
  const wxString text = field->GetValue();
  const PD::FilteredText kept = PD::FilterLimitText(
      text, PD::CaretAfterEdit(shownLimitTexts[index], text), index >= PD::kFovMin);
  // Recorded even when nothing was filtered out, because the next edit finds its caret by
  // comparing with this text. Writing the filtered text back with ChangeValue sends no event, so
  // the handler does not call itself.
  shownLimitTexts[index] = kept.text;
  if (kept.text != text) {
    field->ChangeValue(kept.text);
    field->SetInsertionPoint(kept.caret);
    // The native field moves its caret past the insertion after reporting it: put it back then.
    const long caret = kept.caret;
    CallAfter([field, caret] { field->SetInsertionPoint(caret); });
  }
}

void PublishPanoramaDlg::FixIniRow(int row) {
  wxTextCtrl* min = limitTexts[row * 3];
  wxTextCtrl* ini = limitTexts[row * 3 + 1];
  wxTextCtrl* max = limitTexts[row * 3 + 2];
  // Ini is the fixed point: the row's Min and Max may be rewritten around it, but its own text is
  // left alone. An absent result means that the bound stays. Row 1 covers fields 3, 4 and 5.
  const PD::IniFix fix =
      PD::FixAroundIni(PD::LeadingNumber(min->GetValue()), PD::LeadingNumber(ini->GetValue()),
                       PD::LeadingNumber(max->GetValue()));
  if (fix.min) min->SetValue(wxString::Format("%d", *fix.min));
  if (fix.max) max->SetValue(wxString::Format("%d", *fix.max));
  Refresh();
}

// The focus event goes on as well: the native field needs it to give up its caret.
void PublishPanoramaDlg::OnPanIniKillFocus(wxFocusEvent& event) {
  FixIniRow(0);
  event.Skip();
}
void PublishPanoramaDlg::OnTiltIniKillFocus(wxFocusEvent& event) {
  FixIniRow(1);
  event.Skip();
}
void PublishPanoramaDlg::OnFovIniKillFocus(wxFocusEvent& event) {
  FixIniRow(2);
  event.Skip();
}

void PublishPanoramaDlg::OnLimitToggle(wxCommandEvent& event) {
  const int index = event.GetId() - kFirstLimitToggle;
  if (index < 0 || index > 8) return;
  if (limitToggles[index]->GetValue()) {
    // At most one toggle is down. Releasing the earlier one from code sends no event, so this
    // handler is not entered again; pressing the selected toggle once more leaves none selected
    // (-1) and hides the slider.
    if (selectedLimit >= 0 && selectedLimit != index) limitToggles[selectedLimit]->SetValue(false);
    selectedLimit = index;
  } else {
    selectedLimit = -1;
  }
  UpdateLimitSlider();
}

void PublishPanoramaDlg::UpdateLimitSlider() {
  const bool shown = selectedLimit >= 0;
  // Hiding the column changes the size of the content, so the scrolled window is fitted and laid
  // out again in both cases, before the early return.
  limitGroup->Show(sliderColumn, shown);
  generalScroll->FitInside();
  generalScroll->Layout();
  if (!shown) return;
  const std::vector<double>& stored_limits = settings.General.ViewParams;
  std::array<int, 9> fields{}, stored{};
  for (int i = 0; i < 9; ++i) {
    stored[i] = i < static_cast<int>(stored_limits.size()) ? Truncated(stored_limits[i]) : 0;
    // A field holding no number yet ("" or "-") counts as its stored limit.
    const std::optional<long> read = PD::LeadingInteger(limitTexts[i]->GetValue());
    // With "-" in the field and -90.5 stored, the slider works with -90. A limit missing from the
    // stored list counts as 0.
    fields[i] = read ? static_cast<int>(*read) : stored[i];
  }
  const PD::SliderSetting s = PD::LimitSliderSetting(selectedLimit, fields, stored);
  // The range goes first, because a slider confines or refuses a value outside its current range.
  limitSlider->SetRange(s.minimum, s.maximum);
  limitSlider->SetValue(s.value);
}

void PublishPanoramaDlg::OnLimitSlider(wxScrollEvent&) {
  if (selectedLimit < 0) return;
  // The slider writes to the text field alone, and SetValue passes the number through OnLimitText
  // like typed text. The settings get it when StoreGeneralPage reads the fields.
  limitTexts[selectedLimit]->SetValue(wxString::Format("%d", limitSlider->GetValue()));
}

// ---- Flash_Swf page ----

void PublishPanoramaDlg::FillFlashPage() {
  const FlashSettings& f = settings.Flash;
  const bool planet_possible = settings.ProjectionKind != 1 && settings.ProjectionKind != 4;
  littlePlanetCheck->Enable(planet_possible);
  // For projection kinds 1 and 4 the tick is left as it is: a newly created box stays clear, and
  // StoreFlashPage then stores false.
  if (planet_possible) littlePlanetCheck->SetValue(f.InitLitPlanet);
  durationSpin->SetValue(f.LitPlanetDuration);
  durationSpin->Enable(f.InitLitPlanet);
  resumeCheck->SetValue(f.AutoResume);
  resumeSpin->SetValue(f.ResumePlayTime);
  resumeSpin->Enable(f.AutoResume);
  multiResCheck->SetValue(f.MultiRes);
  dragSpeedSpin->SetValue(f.DragSpeed);
  webLinkText->ChangeValue(f.WebLink);
}

void PublishPanoramaDlg::StoreFlashPage() {
  FlashSettings& f = settings.Flash;
  f.InitLitPlanet = littlePlanetCheck->GetValue();
  f.LitPlanetDuration = Truncated(durationSpin->GetValue());
  f.AutoResume = resumeCheck->GetValue();
  f.ResumePlayTime = Truncated(resumeSpin->GetValue());
  f.MultiRes = multiResCheck->GetValue();
  // This one is a plain wxSpinCtrl with whole numbers, so it needs no truncation, unlike the two
  // spin fields above.
  f.DragSpeed = dragSpeedSpin->GetValue();
  f.WebLink = webLinkText->GetValue();
}

void PublishPanoramaDlg::OnLittlePlanetCheck(wxCommandEvent&) {
  durationSpin->Enable(littlePlanetCheck->GetValue());
}

void PublishPanoramaDlg::OnRestoreFlashDefaults(wxCommandEvent&) {
  // The defaults are set field by field for the seven values that StoreFlashPage writes; the rest
  // of the settings is not touched.
  FlashSettings& f = settings.Flash;
  f.InitLitPlanet = false;
  f.LitPlanetDuration = 3;
  f.AutoResume = true;
  f.ResumePlayTime = 3;
  f.DragSpeed = 20;
  f.MultiRes = false;
  f.WebLink = PublishParam::kDefaultWebLink;
  FillFlashPage();
}
