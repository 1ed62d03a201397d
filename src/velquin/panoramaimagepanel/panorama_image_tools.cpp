// The panel's tools and edits: opening and closing the four tools one at a time, their value
// events on the edit state, the drag rotation, the seam-adjustment round trip, the modified
// notification and the ".pe" file.
#include <wx/tglbtn.h>

#include <memory>

#include "velquin/app/velquin_app.h"
#include "velquin/events/vq_events.h"
#include "velquin/panoramaimagepanel/panorama_image_panel.h"
#include "velquin/toolpanels/contrast_tool_panel.h"
#include "velquin/toolpanels/defog_tool_panel.h"
#include "velquin/toolpanels/seam_tool_panel.h"
#include "velquin/toolpanels/tool_panel_ids.h"
#include "velquin/toolpanels/ypr_tool_panel.h"
#include "velquin/ypr/drag_pano_rotate4vq.h"
#include "velquin/ypr/pano_container.h"
#include "vqwidgets/controls/custom_button.h"

namespace Ids = velquin::PanoramaImageIds;

namespace {

// Where a tool panel opens: its owner button's height + 6 below the button's top.
void PlaceUnder(ToolPanelBase* panel, wxWindow* owner) {
  // A button 25 pixels high gives an offset of 31.
  panel->SetOffsetY(owner->GetSize().GetHeight() + 6);
}

}  // namespace

void PanoramaImagePanel::CloseActiveTool() {
  // Synchronous, so the tool's close handler has finished when this returns and the caller sees
  // its edits committed.
  if (activeTool_ != velquin::kNoTool) ToggleToolButton(Ids::kFirstTool + activeTool_, true);
}

void PanoramaImagePanel::ToggleToolButton(int id, bool synchronous) {
  wxBitmapToggleButton* button = ToolButton(id);
  if (!button) return;
  // SetValue changes the button without sending an event, so the toggle event is built by hand to
  // make the close handler run.
  button->SetValue(false);
  wxCommandEvent released(wxEVT_TOGGLEBUTTON, id);
  released.SetEventObject(button);
  released.SetInt(0);
  // The queue takes ownership of what it is given, so the queued path passes a heap copy; the
  // stack event serves the direct path.
  if (synchronous)
    button->GetEventHandler()->ProcessEvent(released);
  else
    button->GetEventHandler()->QueueEvent(released.Clone());
}

void PanoramaImagePanel::OnYprTool(wxCommandEvent& event) {
  event.GetInt() ? OpenTool(velquin::kYprTool) : CloseTool(velquin::kYprTool);
}
void PanoramaImagePanel::OnSeamTool(wxCommandEvent& event) {
  event.GetInt() ? OpenTool(velquin::kSeamTool) : CloseTool(velquin::kSeamTool);
}
void PanoramaImagePanel::OnExposureContrastTool(wxCommandEvent& event) {
  event.GetInt() ? OpenTool(velquin::kExposureContrastTool)
                 : CloseTool(velquin::kExposureContrastTool);
}
void PanoramaImagePanel::OnDefogTool(wxCommandEvent& event) {
  event.GetInt() ? OpenTool(velquin::kDefogTool) : CloseTool(velquin::kDefogTool);
}

void PanoramaImagePanel::OpenTool(int tool) {
  if (activeTool_ == tool) return;
  // The previous tool is closed completely before the next one opens, so two tools never work on
  // the preview at once.
  if (activeTool_ != velquin::kNoTool) ToggleToolButton(Ids::kFirstTool + activeTool_, true);
  wxBitmapToggleButton* owner = toolButtons_[tool];
  // A panorama project has no seam button, so asking for that tool ends here.
  if (!owner) return;
  switch (tool) {
    case velquin::kYprTool: {
      yprPanel_ = new YPRToolPanel(owner);
      PlaceUnder(yprPanel_, owner);
      yprPanel_->Bind(vqEVT_CUSTOMBUTTON_CLICKED, &PanoramaImagePanel::OnResetRotation, this,
                      velquin::YPRToolIds::kReset);
      yprPanel_->Show();
      activeTool_ = velquin::kYprTool;
      // The old rotator is destroyed before its successor is built. Assignment alone would have
      // both alive for a moment.
      dragRotator_.reset();
      dragRotator_ = std::make_unique<vq::DragPanoRotate4VQ>(VelquinApp::GetGpuDevices());
      container_->ZoomToFitIfNeeded();
      // The container gets a plain pointer while the panel keeps ownership, so it must be switched
      // back to view 0 before the rotator is destroyed.
      container_->SetView(1, dragRotator_.get());
      break;
    }
    case velquin::kSeamTool:
      // Like the contrast and defog panels, this one is created once and reused. Its value is set
      // again from the edit state at each opening, because HideTools may have put a default there.
      if (!seamPanel_) {
        seamPanel_ = new SeamToolPanel(owner);
        seamPanel_->SetExtraStyle(seamPanel_->GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
        PlaceUnder(seamPanel_, owner);
      }
      seamPanel_->SetAffectRange(edits_.seamRange());
      seamPanel_->Show();
      activeTool_ = velquin::kSeamTool;
      break;
    case velquin::kExposureContrastTool:
      edits_.OpenExposureContrast();
      if (!contrastPanel_) {
        contrastPanel_ = new ContrastToolPanel(owner);
        contrastPanel_->SetExtraStyle(contrastPanel_->GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
        PlaceUnder(contrastPanel_, owner);
      }
      // The edit state's exposure is centred on 1 and the slider on 0: a stored 1 shows as 0, 1.5
      // as 1, and 0 as -2.
      contrastPanel_->SetExposure(static_cast<float>(edits_.exposure() * 2 - 2));
      contrastPanel_->SetContrast(edits_.contrast());
      contrastPanel_->Show();
      activeTool_ = velquin::kExposureContrastTool;
      break;
    case velquin::kDefogTool: {
      if (!defogPanel_) {
        defogPanel_ = new DefogToolPanel(owner);
        defogPanel_->SetExtraStyle(defogPanel_->GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
        PlaceUnder(defogPanel_, owner);
      }
      defogPanel_->SetDegree(edits_.defogDegree());
      defogPanel_->Show();
      activeTool_ = velquin::kDefogTool;
      // Opening the tool may move the edited preview to another buffer. Comparing the addresses
      // tells whether the container has to be given the new one.
      const std::uint8_t* shown = edits_.edited().data;
      edits_.OpenDefog();
      if (edits_.edited().data != shown) ShowEdited();
      break;
    }
    default:
      return;
  }
  UpdateToolButtons();
}

void PanoramaImagePanel::CloseTool(int tool) {
  // A release can arrive for a tool that is no longer active, for instance a queued one after
  // HideTools. The button is then just put up and no edit is touched.
  if (activeTool_ != tool) {
    if (wxBitmapToggleButton* button = toolButtons_[tool]) button->SetValue(false);
    return;
  }
  switch (tool) {
    case velquin::kYprTool:
      CloseYprTool(true);
      break;
    case velquin::kSeamTool:
      seamPanel_->Hide();
      activeTool_ = velquin::kNoTool;
      break;
    case velquin::kExposureContrastTool:
      contrastPanel_->Hide();
      activeTool_ = velquin::kNoTool;
      edits_.CloseExposureContrast();
      break;
    case velquin::kDefogTool:
      defogPanel_->Hide();
      activeTool_ = velquin::kNoTool;
      edits_.CloseDefog();
      break;
    default:
      return;
  }
  UpdateToolButtons();
}

// With `commit` the drags become part of the edits; without it they are dropped, as when a new
// preview replaces the one being turned.
void PanoramaImagePanel::CloseYprTool(bool commit) {
  if (yprPanel_) {
    yprPanel_->Hide();
    yprPanel_->Destroy();
    yprPanel_ = nullptr;
  }
  if (activeTool_ == velquin::kYprTool) activeTool_ = velquin::kNoTool;
  // The container shows the committed result in its normal view; its texture held the drag's
  // pictures.
  container_->SetView(0, nullptr);
  // Asked before the rotator is destroyed, since CommitRotation still needs its matrix.
  // CommitRotation shows the result itself; in the other case the unturned preview has to be put
  // back.
  const bool committed = commit && dragRotator_ && dragRotator_->rotated();
  if (committed) CommitRotation();
  dragRotator_.reset();
  if (!committed) ShowEdited();
  container_->Refresh();
}

// Closes everything directly, without toggle events, so no rotation is committed on the way. The
// values set here are the panels' defaults for display; OpenTool replaces them with the edit
// state's own.
void PanoramaImagePanel::HideTools() {
  if (yprPanel_ || dragRotator_) CloseYprTool(false);
  if (seamPanel_) {
    seamPanel_->Hide();
    seamPanel_->SetAffectRange(50);
  }
  if (contrastPanel_) {
    contrastPanel_->Hide();
    contrastPanel_->SetExposure(0);
  }
  if (defogPanel_) {
    defogPanel_->Hide();
    defogPanel_->SetDegree(0);
  }
  for (wxBitmapToggleButton* button : toolButtons_) {
    if (button) button->SetValue(false);
  }
  activeTool_ = velquin::kNoTool;
  UpdateToolButtons();
}

void PanoramaImagePanel::OnToolPanelCollapsed(wxCommandEvent& event) {
  // Queued, because closing the yaw/pitch/roll tool destroys the very panel that sent this event;
  // it must return from its handler first.
  ToggleToolButton(event.GetId(), false);
}

// ---- Tool values ----

void PanoramaImagePanel::OnExposureContrastMode(wxCommandEvent& event) {
  const std::uint8_t* shown = edits_.edited().data;
  edits_.ExposureContrastMode(event.GetInt());
  if (edits_.edited().data != shown) ShowEdited();
}

void PanoramaImagePanel::OnExposureContrastChanged(wxCommandEvent& event) {
  // False means that the edit state took no change, so there is nothing to redraw and the project
  // is not marked as modified.
  if (!edits_.ExposureContrastChanged(event.GetInt(), event.GetExtraLong())) return;
  ShowEdited();
  NotifyModified();
}

void PanoramaImagePanel::OnDefogChanged(wxCommandEvent& event) {
  if (!edits_.DefogChanged(event.GetInt())) return;
  ShowEdited();
  NotifyModified();
}

// ---- Rotation ----

void PanoramaImagePanel::CommitRotation() {
  if (!dragRotator_ || !dragRotator_->rotated()) return;
  edits_.CommitRotation(dragRotator_->currentMatrix());
  ShowEdited();
  NotifyModified();
}

void PanoramaImagePanel::ResetRotation() {
  if (!edits_.ResetRotation()) return;
  if (dragRotator_) {
    // The drags of the open tool go too: a fresh rotator starts from the reset preview.
    container_->SetView(0, nullptr);
    dragRotator_ = std::make_unique<vq::DragPanoRotate4VQ>(VelquinApp::GetGpuDevices());
    ShowEdited();
    container_->SetView(1, dragRotator_.get());
  } else {
    ShowEdited();
  }
  NotifyModified();
}

void PanoramaImagePanel::OnResetRotation(wxCommandEvent&) { ResetRotation(); }

// ---- Edits ----

void PanoramaImagePanel::ResetEdits() {
  // The edits are reset before the tools close: if the rotation tool is open, closing it shows the
  // preview again, and that must already be the reset one.
  edits_.ResetEdits();
  HideTools();
}

void PanoramaImagePanel::NotifyModified() {
  auto* modified = new wxCommandEvent(vqEVT_DOCUMENT_MODIFIED, GetId());
  modified->SetEventObject(this);
  GetEventHandler()->QueueEvent(modified);
}

void PanoramaImagePanel::RequestSeamAdjust(int range, bool edit) {
  // The job works on a copy, which the completion carries and the panel adopts.
  auto copy = std::make_shared<velquin::PanoEditState::SeamState>(edits_.seamState());
  auto* request = new vqDoSeamAdjustEvent;
  request->SetInt(range);
  request->SetEventObject(this);
  // The event carries a plain pointer. The completion captures the shared copy, which keeps the
  // state alive until the job is done.
  request->SeamState = copy.get();
  // The panel may be closed while the job runs. The weak reference then turns null, and the
  // completion just releases the result.
  wxWeakRef<PanoramaImagePanel> panel(this);
  request->Completion = [panel, range, copy, edit](GLTextureImage& result) {
    if (!panel) {
      result.Release();
      return;
    }
    // The copy is moved out, so the completion is good for one call.
    panel->edits_.AdoptSeamState(std::move(*copy));
    panel->OnSeamAdjustDone(range, result, edit);
  };
  GetEventHandler()->QueueEvent(request);
}

void PanoramaImagePanel::OnSeamAdjustApply(wxCommandEvent& event) {
  RequestSeamAdjust(event.GetInt(), true);
}

void PanoramaImagePanel::OnSeamAdjustDone(int range, GLTextureImage& result, bool edit) {
  // A result that the edit state does not accept ends here, with neither a redraw nor a
  // notification.
  if (!edits_.OnSeamAdjustDone(range, result)) return;
  // Also in the immersive workspace: the container must not keep the freed buffer. With the
  // yaw/pitch/roll tool open the new preview goes to the drag rotation, turned as far as the
  // user dragged.
  ShowEdited();
  if (edit) NotifyModified();
}

bool PanoramaImagePanel::SaveVeroDediFile(const wxString& path) const {
  return velquin::WriteVeroDediFile(path.utf8_string(), edits_.FileEdits());
}

bool PanoramaImagePanel::LoadVeroDediFile(const wxString& path) {
  velquin::VeroDediFileEdits read;
  // The file is read into a separate record before anything is reset, so a failed load leaves the
  // current edits alone.
  if (!velquin::ReadVeroDediFile(path.utf8_string(), read)) return false;
  ResetEdits();
  // The project's own edits come back: reading them changes nothing.
  for (int range : read.seamRanges) {
    edits_.ResetSeamState();
    // The request is only queued, so ApplyFileEdits below runs before its completion. Each request
    // carries its own copy of the freshly reset state, and `false` keeps the project from being
    // marked as modified.
    RequestSeamAdjust(range, false);
  }
  edits_.ApplyFileEdits(read);
  if (edits_.unedited().IsValid()) ShowEdited();
  return true;
}
