/*
 * Lets the user mark a tripod on a preview, tune two search parameters and have the marked area
 * inpainted. The view's events drive the button rules and the zoom box, while the sliders and
 * spins mirror each other. A removal turns the outline into a black and white mask; the base class
 * inpaints its own bitmap during the call, whereas a derived dialog can run a job that reports
 * through the progress events handled here. Both routes finish in RemovalEnded, and the token kept
 * in run_ decides which percent events count.
 */
#include "velquin/tripod/removetripoddlg.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

#include "scubicsphere/progress_listener.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/panel_events.h"
#include "velquin/inpaint/inpaint_exemplar.h"
#include "velquin/inpaint/wx_image_conv.h"
#include "velquin/tripod/indie_thread.h"
#include "velquin/tripod/photo_oper_ctrl.h"
#include "velquin/tripod/tripod_ids.h"
#include "vqwidgets/progress/progress_dialog.h"

// Works in place: src is the input and, after a true return, also the repaired picture the caller
// reads back.
bool RemoveTripodParam::Run() {
  zedadudazev::handler::ProgressLisnerImp listener(progress);
  return VQ::Inpaint::InpaintMaskedRegion(src, mask, patchSize, areaSize, scale, &listener);
}

namespace velquin {

wxIMPLEMENT_DYNAMIC_CLASS(RemoveTripodDlg, wxDialog);

namespace Ids = TripodIds;

wxBEGIN_EVENT_TABLE(RemoveTripodDlg, wxDialog)
  EVT_BUTTON(Ids::kRemove, RemoveTripodDlg::OnBtn)
  EVT_BUTTON(Ids::kReset, RemoveTripodDlg::OnBtn)
  EVT_COMMAND_SCROLL(Ids::kDescriptorSlider, RemoveTripodDlg::OnSliderScroll)
  EVT_COMMAND_SCROLL(Ids::kResemblanceSlider, RemoveTripodDlg::OnSliderScroll)
  EVT_SPINCTRL(Ids::kDescriptorSpin, RemoveTripodDlg::OnSpinChange)
  EVT_SPINCTRL(Ids::kResemblanceSpin, RemoveTripodDlg::OnSpinChange)
  EVT_COMBOBOX(Ids::kZoomBox, RemoveTripodDlg::OnZoomSelect)
  EVT_TEXT_ENTER(Ids::kZoomBox, RemoveTripodDlg::OnZoomTextEnter)
  EVT_VQ_ZOOM_POLYGON(Ids::kView, RemoveTripodDlg::OnZoomPolygon)
  EVT_VQ_DIABLE_BUTTON(Ids::kView, RemoveTripodDlg::OnDisableButton)
  EVT_VQ_EVENT(vqEVT_SHOW_TRIPOD_PROG, vqShowTripodProgEvent, RemoveTripodDlg::OnShowTripodProg)
  EVT_VQ_EVENT(vqEVT_SHOW_TRIPOD_PERC, vqShowTripodPercEvent, RemoveTripodDlg::OnShowTripodPerc)
  EVT_VQ_EVENT(vqEVT_SHOW_TRIPOD_END, vqShowTripodEndEvent, RemoveTripodDlg::OnShowTripodEnd)
wxEND_EVENT_TABLE()

namespace {

constexpr int kDefaultPatch = 9;
constexpr int kDefaultArea = 35;

// The button handler's log records name it whatever the compiler calls it.
void LogButtonStep(const char* text) {
  // Passed as an argument to "%s", so a percent sign in the text is not taken for a format.
  wxLogger(wxLOG_Message, __FILE__, __LINE__, "velquin::RemoveTripodDlg::OnBtn", wxLOG_COMPONENT)
      .Log("%s", text);
}

wxString ProgressTitle() { return _("Tavelle Velquin"); }

// A GTK spin button needs more than 50 pixels for its field and two buttons; narrower, the
// toolkit complains and squeezes it.
void AtLeastWide(wxWindow* control, int width) {
  if (control->GetBestSize().x < width) control->SetMinSize(wxSize(width, -1));
}

}  // namespace

// wxIMPLEMENT_DYNAMIC_CLASS needs a constructor without arguments. It builds no controls; they
// come with Create, hence the tests of view_ in several methods.
RemoveTripodDlg::RemoveTripodDlg() = default;

// The id and position passed in are ignored. A bitmap that is not OK counts as 0 x 0, for which
// CreateMaskImage returns an invalid image.
RemoveTripodDlg::RemoveTripodDlg(wxWindow* parent, const wxBitmap& bitmap, wxWindowID,
                                 const wxString& title, const wxPoint&, const wxSize& size)
    : unedited_(bitmap), current_(bitmap) {
  width_ = bitmap.IsOk() ? bitmap.GetWidth() : 0;
  height_ = bitmap.IsOk() ? bitmap.GetHeight() : 0;
  // A side exactly at the limit is accepted; a longer one throws before the window is created.
  if (width_ > kTripodPreviewLimit || height_ > kTripodPreviewLimit)
    throw std::runtime_error("width/height error");
  Create(parent, Ids::kDialog, title, wxDefaultPosition, size);
}

// A derived destructor runs before this one, so RemoveTripodExDlg has already cancelled its job
// and waited for it when the progress window is closed.
RemoveTripodDlg::~RemoveTripodDlg() { CloseProgressWindow(); }

void RemoveTripodDlg::CloseProgressWindow() {
  if (!progress_) return;
  // Hidden at once, so the windows it disabled are enabled before its deferred deletion.
  progress_->Hide();
  progress_->Destroy();
  // Cleared without waiting for the deferred deletion, so a percent event handled in between finds
  // no window to update.
  progress_ = nullptr;
}

bool RemoveTripodDlg::Create(wxWindow* parent, wxWindowID, const wxString& title,
                             const wxPoint&, const wxSize& size) {
  // Stops the controls' command events at this dialog instead of letting them climb to the parent
  // window.
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  wxDialog::Create(parent, Ids::kDialog, title, wxDefaultPosition, size,
                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxNO_BORDER | wxTAB_TRAVERSAL,
                   "dialog");
  CreateControls();
  Centre(wxBOTH);
  return true;
}

void RemoveTripodDlg::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);

  auto* row1 = new wxBoxSizer(wxHORIZONTAL);
  top->Add(row1, 0, wxEXPAND);
  row1->Add(new wxStaticText(this, wxID_STATIC, _("Please use mouse to mark the tripod area.")),
            0, wxALL, 15);
  row1->AddStretchSpacer();
  const std::vector<wxString> entries = TripodZoomEntries(_("Best Fit"));
  const wxArrayString choices(entries.size(), entries.data());
  zoomBox_ = new wxComboBox(this, Ids::kZoomBox, "100%", wxDefaultPosition, wxSize(100, -1),
                            choices, wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
  // Entry 0 is best fit and entry n stands for kTripodZoomPercents[n - 1], so entry 7 is element 6
  // of that table. InitDialog later moves the selection to entry 0.
  zoomBox_->SetSelection(7);
  zoomBox_->SetToolTip(_("The available range is 3%~800%."));
  // Bound on the box itself because focus events do not propagate to the dialog's event table.
  zoomBox_->Bind(wxEVT_KILL_FOCUS, &RemoveTripodDlg::OnZoomKillFocus, this);
  row1->Add(zoomBox_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

  auto* row2 = new wxBoxSizer(wxVERTICAL);
  top->Add(row2, 1, wxEXPAND);
  // A bitmap needs at least one pixel each way, so an empty preview still gets a 1 x 1 view. The
  // real picture arrives in InitDialog and must have this same size.
  view_ = new PhotoOperCtrl(this, wxBitmap(std::max(width_, 1), std::max(height_, 1)));
  row2->Add(view_, 1, wxEXPAND);

  auto* row3 = new wxStaticBoxSizer(wxHORIZONTAL, this, wxEmptyString);
  top->Add(row3, 0, wxEXPAND | wxALL, 5);
  const int centred = wxALIGN_CENTER_VERTICAL | wxALL;
  row3->Add(new wxStaticText(this, wxID_STATIC, _("Descriptor:")), 0, centred, 5);
  // A slider and its spin must keep the same range, here 9 to 31 and below 10 to 100, because each
  // handler copies the position across as it is.
  descriptorSlider_ = new wxSlider(this, Ids::kDescriptorSlider, kDefaultPatch, 9, 31,
                                   wxDefaultPosition, wxSize(200, -1),
                                   wxSL_HORIZONTAL | wxSL_AUTOTICKS);
  descriptorSlider_->SetToolTip(
      _("Larger the value is, more accurate the found resemblances would be."));
  row3->Add(descriptorSlider_, 0, centred, 5);
  descriptorSpin_ = new wxSpinCtrl(this, Ids::kDescriptorSpin, wxEmptyString, wxDefaultPosition,
                                   wxDefaultSize, wxSP_ARROW_KEYS, 9, 31, kDefaultPatch);
  AtLeastWide(descriptorSpin_, 50);
  row3->Add(descriptorSpin_, 0, centred, 5);
  row3->Add(new wxStaticText(this, wxID_STATIC, _("Resemblances:")), 0, centred, 5);
  resemblanceSlider_ = new wxSlider(this, Ids::kResemblanceSlider, kDefaultArea, 10, 100,
                                    wxDefaultPosition, wxSize(200, -1),
                                    wxSL_HORIZONTAL | wxSL_AUTOTICKS);
  resemblanceSlider_->SetToolTip(_("Define the seaching scope for resemblances."));
  row3->Add(resemblanceSlider_, 0, centred, 5);
  resemblanceSpin_ = new wxSpinCtrl(this, Ids::kResemblanceSpin, wxEmptyString,
                                    wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 10, 100,
                                    kDefaultArea);
  AtLeastWide(resemblanceSpin_, 50);
  row3->Add(resemblanceSpin_, 0, centred, 5);

  auto* row4 = new wxBoxSizer(wxHORIZONTAL);
  top->Add(row4, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  removeButton_ = new wxButton(this, Ids::kRemove, _("Remove"));
  resetButton_ = new wxButton(this, Ids::kReset, _("Reset"));
  // wxID_OK and wxID_CANCEL have no entry in the event table: wxDialog itself closes the dialog
  // for them.
  applyButton_ = new wxButton(this, wxID_OK, _("&Apply"));
  auto* cancel = new wxButton(this, wxID_CANCEL, _("&Cancel"));
  for (wxButton* b : {removeButton_, resetButton_, applyButton_, cancel}) row4->Add(b, 0, wxALL, 5);
  ApplyButtons();

  SetMinSize(wxSize(910, 650));
  Layout();
}

// wxDialog calls this when it is shown. By then a derived object is complete, so the virtual
// GetCurrentImage yields its picture, which it could not do during the base constructor.
void RemoveTripodDlg::InitDialog() {
  if (!view_) return;
  const wxImage image = GetCurrentImage();
  if (image.IsOk()) view_->SetBitmap(wxBitmap(image));
  // The whole face at once: at 100 % the view would show a corner of it.
  view_->BestFit();
  // Set by hand, since BestFit sends no zoom event that would bring the box into line.
  zoomBox_->SetSelection(0);
}

wxImage RemoveTripodDlg::GetCurrentImage() {
  return current_.IsOk() ? current_.ConvertToImage() : wxImage();
}

wxImage RemoveTripodDlg::GetUneditedImage() {
  return unedited_.IsOk() ? unedited_.ConvertToImage() : wxImage();
}

// Runs on the calling thread and returns when the inpainting is over. A valid result means success
// and a failure text means an exception; with neither, Run returned false and the removal ends
// without a message.
void RemoveTripodDlg::RemoveTripod() {
  const wxImage mask = CreateMaskImage();
  if (!mask.IsOk()) return;
  const wxImage source = GetCurrentImage();
  auto* progress = new VQ::Widgets::vqProgressDialog(
      ProgressTitle(), _("Please wait a moment..."), 100, nullptr,
      VQ::Widgets::kProgressCanAbort | VQ::Widgets::kProgressAppModal |
          VQ::Widgets::kProgressAutoHide | VQ::Widgets::kProgressSmooth);
  wxImage result;
  wxString failure;
  try {
    RemoveTripodParam param;
    WxImageToVigraRGB(source, param.src);
    WxImageToVigraRGB(mask, param.mask);
    param.patchSize = GetPatchSize();
    param.areaSize = GetAreaSize();
    // The scale follows the height of the picture being inpainted: the preview here, the full face
    // in RemoveTripodJob.
    param.scale = TripodInpaintScale(source.GetHeight());
    if (param.Run()) VigraRGBToWxImage(param.src, result);
  } catch (const std::exception& e) {
    // wxGetTranslation returns its argument unchanged when the catalogue has no entry, so an
    // untranslated message is passed on as thrown.
    failure = TripodFailureText(e.what(), wxGetTranslation(wxString(e.what(), *wxConvCurrent)),
                                _("Resemblances:"));
  } catch (...) {
    failure = _("Unknown errors!");
  }
  // The window has to go before RemovalEnded, which may open a message box.
  progress->Hide();
  delete progress;
  if (result.IsOk()) {
    // The next removal starts from this picture, so repairs accumulate; unedited_ stays as it was
    // for ResetImage.
    current_ = wxBitmap(result);
    view_->SetBitmap(current_);
  }
  RemovalEnded(result.IsOk(), failure);
}

void RemoveTripodDlg::ResetImage() {
  view_->SetBitmap(unedited_);
  current_ = unedited_;
  ClearMarking();
}

// Draws the outline in image pixels, independent of the view's zoom: white inside, black
// elsewhere, at preview size. RemoveTripodExDlg::BuildMask enlarges it to the face.
wxImage RemoveTripodDlg::CreateMaskImage() {
  if (width_ <= 0 || height_ <= 0 || !view_) return wxImage();
  wxBitmap bitmap(width_, height_);
  {
    // The enclosing block destroys the graphics context and then this DC, so the bitmap is no
    // longer selected when it is converted below.
    wxMemoryDC dc(bitmap);
    dc.SetBrush(*wxBLACK_BRUSH);
    // The DC's default pen is black as well, so the border pixels match the fill.
    dc.DrawRectangle(0, 0, width_, height_);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (gc) {
      gc->SetBrush(*wxWHITE_BRUSH);
      // With the odd-even rule a self-crossing outline leaves holes: a spot enclosed twice counts
      // as outside and stays black.
      gc->FillPath(view_->MaskOutlinePath(*gc), wxODDEVEN_RULE);
    }
  }
  return bitmap.ConvertToImage();
}

// The view reports nothing for this, so the code that clears the marking also has to update
// buttons_.
void RemoveTripodDlg::ClearMarking() {
  if (view_) view_->ClearOutline();
}

// Runs read the spins; the sliders are only kept in step with them.
int RemoveTripodDlg::GetPatchSize() const { return descriptorSpin_->GetValue(); }
int RemoveTripodDlg::GetAreaSize() const { return resemblanceSpin_->GetValue(); }

// Copies the state of buttons_ to the controls. Call it after a change to buttons_, which does not
// touch the controls itself.
void RemoveTripodDlg::ApplyButtons() {
  const TripodButtons& b = buttons_.Buttons();
  removeButton_->Enable(b.remove);
  resetButton_->Enable(b.reset);
  applyButton_->Enable(b.apply);
}

// Sets all four controls because SetValue raises no event that would carry a value from a spin to
// its slider.
void RemoveTripodDlg::SetParameters(int patch, int area) {
  descriptorSpin_->SetValue(patch);
  descriptorSlider_->SetValue(patch);
  resemblanceSpin_->SetValue(area);
  resemblanceSlider_->SetValue(area);
}

void RemoveTripodDlg::OnBtn(wxCommandEvent& event) {
  LogButtonStep("btn begin");
  if (event.GetId() == Ids::kRemove) {
    if (!buttons_.OnRemove(view_->IsMarked())) return;
    // Done before the run, because the base RemoveTripod returns only after RemovalEnded has set
    // the buttons again.
    ApplyButtons();
    RemoveTripod();
  } else if (event.GetId() == Ids::kReset) {
    buttons_.OnReset();
    ApplyButtons();
    ResetImage();
    SetParameters(kDefaultPatch, kDefaultArea);
  }
  LogButtonStep("btn end");
}

void RemoveTripodDlg::OnDisableButton(vqDiableButtonEvent& event) {
  buttons_.OnMarking(event.GetFlag());
  ApplyButtons();
}

// Setting the spin raises no spin event, so this handler and OnSpinChange do not call each other
// in a loop.
void RemoveTripodDlg::OnSliderScroll(wxScrollEvent& event) {
  if (event.GetId() == Ids::kDescriptorSlider) {
    descriptorSpin_->SetValue(event.GetPosition());
  } else if (event.GetId() == Ids::kResemblanceSlider) {
    resemblanceSpin_->SetValue(event.GetPosition());
  }
  event.Skip();
}

void RemoveTripodDlg::OnSpinChange(wxSpinEvent& event) {
  if (event.GetId() == Ids::kDescriptorSpin) {
    descriptorSlider_->SetValue(event.GetPosition());
  } else if (event.GetId() == Ids::kResemblanceSpin) {
    resemblanceSlider_->SetValue(event.GetPosition());
  }
  event.Skip();
}

void RemoveTripodDlg::OnZoomSelect(wxCommandEvent& event) {
  const int n = event.GetSelection();
  if (n == 0) {
    view_->BestFit();
  } else if (n >= 1 && n <= 11) {
    // Selecting entry 3 applies kTripodZoomPercents[2]. A selection of -1, meaning none, matches
    // neither branch.
    view_->SetZoomPercent(kTripodZoomPercents[n - 1]);
  }
}

// Takes typed text on Enter or when the box loses focus. An accepted 150 zooms the view and is
// rewritten as "150%"; a restore puts back the text for the zoom the view really has.
void RemoveTripodDlg::ApplyZoomText() {
  const ZoomTextAction action = ReadZoomText(zoomBox_->GetValue());
  if (action.kind == ZoomTextAction::kApply) {
    view_->SetZoomPercent(action.percent);
    zoomBox_->ChangeValue(wxString::Format("%d%%", action.percent));
  } else if (action.kind == ZoomTextAction::kRestore) {
    zoomBox_->ChangeValue(ZoomBoxText(view_->IsBestFit(), view_->GetScale(), _("Best Fit")));
  }
}

void RemoveTripodDlg::OnZoomTextEnter(wxCommandEvent&) { ApplyZoomText(); }

void RemoveTripodDlg::OnZoomKillFocus(wxFocusEvent& event) {
  ApplyZoomText();
  // Focus events must be skipped so that the native control can finish its own focus handling.
  event.Skip();
}

// Follows zooming by key or wheel. A scale of 0.5 arrives as 50 and best fit as -1; when no entry
// matches, the box keeps its selection.
void RemoveTripodDlg::OnZoomPolygon(vqZoomPolygonEvent& event) {
  std::vector<wxString> entries;
  for (unsigned i = 0; i < zoomBox_->GetCount(); ++i) entries.push_back(zoomBox_->GetString(i));
  const int n = ZoomEntryForValue(event.GetZoom(), entries);
  if (n >= 0) zoomBox_->SetSelection(n);
}

// Called before the job's thread starts, so its first percent event already finds the matching
// token in run_.
void RemoveTripodDlg::BeginRun(std::shared_ptr<IndieCancelToken> token) { run_ = std::move(token); }

// Also valid when no run was registered, as after a failed thread creation.
void RemoveTripodDlg::EndRun() {
  CloseProgressWindow();
  run_.reset();
}

void RemoveTripodDlg::ShowFailure(const wxString& text) {
  UiPrompts::Get().ShowMessage(nullptr, text, VelquinApp::GetAppTitle(), wxOK | wxCENTRE);
}

void RemoveTripodDlg::RemovalEnded(bool succeeded, const wxString& failure) {
  // Clearing comes first, so IsMarked below already reflects it. After a failure the outline stays
  // and can be used for another try.
  if (succeeded) ClearMarking();
  buttons_.OnRemoveEnded(succeeded, view_ && view_->IsMarked());
  ApplyButtons();
  // Comes last, so the buttons are already right while the message is open.
  if (!failure.empty()) ShowFailure(failure);
}

// RemoveTripodExDlg sends this through ProcessEvent before launching its job, so the window is up
// before the job touches the working image.
void RemoveTripodDlg::OnShowTripodProg(vqShowTripodProgEvent&) {
  CloseProgressWindow();
  progress_ = new VQ::Widgets::vqProgressDialog(
      ProgressTitle(), _("Please wait a moment..."), 100, this,
      VQ::Widgets::kProgressCanAbort | VQ::Widgets::kProgressAppModal |
          VQ::Widgets::kProgressSmooth | VQ::Widgets::kProgressPercentage);
}

void RemoveTripodDlg::OnShowTripodPerc(vqShowTripodPercEvent& event) {
  if (!progress_) return;
  // Only the current run's events count: one that arrives after its run's end is dropped.
  const std::shared_ptr<IndieCancelToken>& token = event.GetCancelToken();
  if (!token || token != run_) return;
  // A false return from Update is taken as the user's abort. Cancelling only asks the job to stop;
  // the window stays until the end event.
  if (!progress_->Update(event.GetPercent(), event.GetMessage()) && !token->IsCancelled())
    token->Cancel();
}

void RemoveTripodDlg::OnShowTripodEnd(vqShowTripodEndEvent& event) {
  // Closes the progress window before RemovalEnded can show a failure, and drops the token so that
  // late percent events no longer match.
  EndRun();
  const bool succeeded = event.GetInt() == 0;
  RemovalEnded(succeeded, succeeded ? wxString() : event.GetString());
}

}  // namespace velquin
