/*
 * Keeps the unedited preview and recomputes the edited one from it through a row of optional
 * steps, one per slot, run in slot order. An edit stores its value, fills its slot and reruns the
 * steps, so edits do not pile up on already edited pixels. While a tool is open, the tool base
 * caches the result of the slots before the tool's own, and a value change reruns just that slot
 * and the later ones. The three image records are plain pointers that may share a buffer, so
 * whatever frees or overwrites one must first check the others.
 */
#include "velquin/panoramaimagepanel/model/pano_edit_state.h"

#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "velquin/panoramaimagepanel/model/preview_pixels.h"
#include "velquin/ypr/model/drag_geometry.h"
#include "velquin/yprrotator/pano_rotator.h"

namespace velquin {

namespace {

using Image = PanoEditState::Image;

// The raw memcpy calls below rely on this: equal shape is taken to mean equal buffer size.
bool SameShape(const Image& a, const Image& b) {
  return a.width == b.width && a.height == b.height && a.format == b.format &&
         a.type == b.type;
}

}  // namespace

PanoEditState::PanoEditState() {
  zedadudazev::PanoStructDeform::InitStructDeformData(seamState_);
  DehazeState::Init(dehaze_);
  ClaheState::Init(clahe_);
}

PanoEditState::~PanoEditState() {
  ClaheState::Release(clahe_);
  DehazeState::Release(dehaze_);
  zedadudazev::PanoStructDeform::ReleaseStructDeformData(seamState_);
  FreeImages();
}

// Takes over the buffer and empties the caller's record in both outcomes. The unedited and edited
// records then share that one buffer until something needs to write to the edited one. The old
// buffers are freed first, so the image must not be one of them.
void PanoEditState::SetOrigImage(Image& image) {
  FreeImages();
  if (image.IsValid() && image.IsRGBA8()) {
    unedited_ = image;
    edited_ = image;
  } else {
    if (image.data) wxLogMessage("the panorama preview is not an RGBA picture");
    image.Release();
  }
  image = Image();
  ResetEdits();
}

void PanoEditState::FreeImages() {
  // Records may point to the same buffer, so each freed address is remembered and a second record
  // with it is just cleared; releasing it again would be a double free.
  std::uint8_t* freed[3] = {};
  int count = 0;
  for (Image* record : {&unedited_, &edited_, &toolBase_}) {
    if (record->data && std::find(freed, freed + count, record->data) == freed + count) {
      freed[count++] = record->data;
      record->Release();
    }
    *record = Image();
  }
}

void PanoEditState::GiveEditedOwnBuffer() {
  if (EditedSharesUnedited()) edited_ = unedited_.Copy();
}

void PanoEditState::EditedFromToolBase() {
  if (EditedSharesUnedited() && toolBase_.IsValid()) edited_ = toolBase_.Copy();
}

void PanoEditState::DropToolBase() {
  // The base is freed only when no other record uses its buffer; otherwise it is merely forgotten.
  if (toolBase_.data && toolBase_.data != unedited_.data && toolBase_.data != edited_.data)
    toolBase_.Release();
  toolBase_ = Image();
}

PixelBox PanoEditState::UpdateOrigRegion(const std::uint8_t* rgb, const std::uint8_t* alpha,
                                         int width, int height, const PixelBox& from, int toX,
                                         int toY) {
  if (!rgb || !unedited_.IsValid()) return PixelBox();
  // The source box must lie wholly inside the source picture: with a width of 100, x 90 and width
  // 20 are refused, and an empty box is returned.
  if (from.Empty() || from.x < 0 || from.y < 0 || from.x + from.width > width ||
      from.y + from.height > height) {
    wxLogMessage("update original image : src range error");
    return PixelBox();
  }
  const PixelBox written = CopyRegionIntoRGBA(rgb, alpha, width, from, unedited_.data,
                                              unedited_.width, unedited_.height, toX, toY);
  // With a shared buffer the edited picture already has the new pixels. With its own buffer it
  // gets them as they are, since no step runs here; the edits reach this region at the next run
  // from the unedited picture.
  if (edited_.IsValid() && !EditedSharesUnedited() && SameShape(edited_, unedited_))
    CopyBoxRGBA(unedited_.data, edited_.data, unedited_.width, written);
  return written;
}

// ---- Steps ----

void PanoEditState::RunEditSteps(int first, int end, const Image& source, Image& destination) {
  // An unusable source leaves the destination as it was.
  if (!source.IsValid() || !source.IsRGBA8()) return;
  // 1. The destination becomes a copy of the source, in a buffer of its own.
  const bool borrowed = destination.data == source.data ||
                        (&destination != &unedited_ && destination.data == unedited_.data) ||
                        (&destination != &edited_ && destination.data == edited_.data) ||
                        (&destination != &toolBase_ && destination.data == toolBase_.data);
  // A borrowed destination shares its buffer with the source or another record, so it is neither
  // written in place nor released, just pointed at a fresh copy. A buffer of its own is reused
  // when the shape fits and replaced otherwise.
  if (borrowed || !destination.IsValid() || !SameShape(destination, source)) {
    if (!borrowed) destination.Release();
    destination = source.Copy();
  } else {
    std::memcpy(destination.data, source.data, source.BufferSize());
  }
  // 2.
  if (first == -1) first = 0;
  // The range is half open: (0, slot) runs the steps before slot, and (slot, -1) runs slot and all
  // later ones. An empty range leaves the plain copy of the source.
  if (end == -1) end = kSlotCount;
  first = std::max(first, 0);
  end = std::min(end, kSlotCount);
  if (first >= end) return;
  // 3. Two buffers take turns: each step's output is the next one's input.
  Image scratch;
  bool ran = false;
  for (int slot = first; slot < end; ++slot) {
    if (!slots_[slot]) continue;
    // The first occupied slot reads a copy of the source. Before each later one the swap makes the
    // last output the input and the older buffer the next output. After two steps the destination
    // therefore owns what began as the scratch buffer, and its first buffer is released below, so
    // a data pointer taken before a run must not be kept.
    if (!ran) {
      scratch = source.Copy();
      ran = true;
    } else {
      std::swap(scratch, destination);
    }
    RunStep(slot, scratch, destination);
  }
  // 4.
  scratch.Release();
}

// The counter includes failed runs. A step may leave its output partly written, missing or of
// another shape when it fails, which is why the whole input is copied over it.
bool PanoEditState::RunStep(int slot, const Image& input, Image& output) {
  ++stepRuns_[slot];
  if (slots_[slot](*this, input, output)) return true;
  // A failed step passes its input on, so that the edits before it stay.
  if (output.data && SameShape(output, input)) {
    std::memcpy(output.data, input.data, input.BufferSize());
  } else {
    output.Release();
    output = input.Copy();
  }
  return false;
}

void PanoEditState::RunAllSteps() { RunEditSteps(-1, -1, unedited_, edited_); }

void PanoEditState::OccupySlot(int slot, Step step) {
  if (slot >= 0 && slot < kSlotCount) slots_[slot] = std::move(step);
}

void PanoEditState::EmptySlot(int slot) {
  if (slot >= 0 && slot < kSlotCount) slots_[slot] = nullptr;
}

bool PanoEditState::SlotOccupied(int slot) const {
  return slot >= 0 && slot < kSlotCount && static_cast<bool>(slots_[slot]);
}

bool PanoEditState::DoExposure(PanoEditState& state, const Image& input, Image& output) {
  if (!output.data || !SameShape(input, output) || !input.IsRGBA8()) return false;
  ApplyExposureRGBA(input.data, output.data, input.width, input.height, state.exposure_);
  return true;
}

// dehazer_zoom must succeed before ApplyDehaze, which works from the state it is given. Each false
// return makes RunStep hand the input on, so a failure drops the defogging but keeps the other
// edits.
bool PanoEditState::DoDefog(PanoEditState& state, const Image& input, Image& output) {
  if (!output.data || !SameShape(input, output) || !input.IsRGBA8()) return false;
  if (!dehazer_zoom(input.data, input.width, input.height, state.dehaze_, state.defog_))
    return false;
  if (!state.dehaze_.hasWorkingCopy ||
      !ApplyDehaze(input.data, input.width, input.height, state.dehaze_, output.data)) {
    wxLogMessage("do dehaze error!");
    return false;
  }
  return true;
}

bool PanoEditState::DoContrast(PanoEditState& state, const Image& input, Image& output) {
  if (!output.data || !SameShape(input, output) || !input.IsRGBA8()) return false;
  if (!clahe_zoom(input.data, input.width, input.height, state.clahe_, state.contrast_))
    return false;
  if (!ApplyTileMapping(input.data, input.width, input.height, state.clahe_, output.data)) {
    wxLogMessage("do contrast error!");
    return false;
  }
  return true;
}

// Applies the accumulated matrix, not the latest turn. The first listed device is used, or a null
// device when there is none, and the rotator is built for this input's size and destroyed after
// the call.
bool PanoEditState::DoRotate(PanoEditState& state, const Image& input, Image& output) {
  const std::vector<GpuDeviceInfo> devices =
      state.devices_ ? state.devices_() : std::vector<GpuDeviceInfo>();
  const GpuDeviceInfo* device = devices.empty() ? nullptr : &devices.front();
  std::unique_ptr<vq::PanoRotator> rotator =
      vq::CreatePanoRotator(device, input.width, input.height);
  return vq::PanoRotatorWrapper::RotatePic(rotator.get(), input, state.matrix_.data(), output);
}

// ---- Values ----

VeroDediRotation RotationRecordOf(const PanoEditState::Matrix& r) {
  const float toDegrees = 360.0f / (2.0f * 3.1415927f);
  VeroDediRotation record;
  // Example: r[0] = 0 and r[3] = 1 give atan2(-1, 0), which is -90 degrees, so yaw is recorded as
  // 90.
  record.yaw = -std::atan2(-r[3], r[0]) * toDegrees;
  // Rounding can push r[6] slightly past 1, where asin would return NaN; the clamp prevents that.
  // An r[6] of 0.5 gives a pitch of 30 degrees.
  record.pitch = -std::asin(std::clamp(-r[6], -1.0f, 1.0f)) * toDegrees;
  record.roll = -std::atan2(r[7], r[8]) * toDegrees;
  return record;
}

// Sets the neutral values: exposure 1.0, contrast and defog 0, identity rotation. The images are
// not recomputed; SetOrigImage needs no run, because both its records already show the new
// picture.
void PanoEditState::ResetEdits() {
  series_.clear();
  matrix_ = bn_panostitch::common_gui::IdentityRotation();
  exposure_ = 1.0;
  contrast_ = 0;
  defog_ = 0;
  DehazeState::Release(dehaze_);
  DehazeState::Init(dehaze_);
  ClaheState::Release(clahe_);
  ClaheState::Init(clahe_);
  for (Step& slot : slots_) slot = nullptr;
}

// The series keeps every turn separately, while the matrix holds their product. Since the steps
// restart from the unedited picture, several turns cost a single resampling. The factors must keep
// this order, as matrix products do not commute.
void PanoEditState::CommitRotation(const Matrix& rotation) {
  series_.push_back(RotationRecordOf(rotation));
  matrix_ = bn_panostitch::common_gui::MultiplyRotations(matrix_, rotation);
  OccupySlot(kRotateSlot, &PanoEditState::DoRotate);
  RunAllSteps();
}

// Only the rotation goes; the other occupied slots are run again over the unedited picture.
bool PanoEditState::ResetRotation() {
  if (!unedited_.IsValid()) return false;
  series_.clear();
  matrix_ = bn_panostitch::common_gui::IdentityRotation();
  EmptySlot(kRotateSlot);
  RunAllSteps();
  return true;
}

void PanoEditState::ResetSeamState() {
  zedadudazev::PanoStructDeform::ReleaseStructDeformData(seamState_);
  zedadudazev::PanoStructDeform::InitStructDeformData(seamState_);
}

bool PanoEditState::OnSeamAdjustDone(int range, Image& result) {
  if (!result.IsValid() || !result.IsRGBA8()) {
    wxLogMessage("the seam adjustment gave no preview");
    // A refused result is freed here unless a record still owns its buffer, and the caller's
    // record is emptied either way.
    if (result.data != unedited_.data && result.data != edited_.data &&
        result.data != toolBase_.data)
      result.Release();
    result = Image();
    return false;
  }
  seamRange_ = range;
  // The result may be one of the records' own buffers: that one is not freed.
  for (Image* record : {&unedited_, &edited_, &toolBase_}) {
    // Clearing the matching records first keeps FreeImages from releasing the buffer that is about
    // to become the new unedited picture.
    if (record->data == result.data) *record = Image();
  }
  FreeImages();
  unedited_ = result;
  edited_ = result;
  result = Image();
  // Both records share the result at this point, so the run gives the edited picture its own
  // buffer, even with no slot occupied.
  RunAllSteps();
  if (range == 0) ResetSeamState();
  return true;
}

// ---- Tools ----

void PanoEditState::OpenExposureContrast() { DropToolBase(); }

// Call this after opening the tool and at each change of mode. It rebuilds the base for the chosen
// slot, which the value changes then start from.
void PanoEditState::ExposureContrastMode(int mode) {
  if (mode != 0 && mode != 1) return;
  GiveEditedOwnBuffer();
  const int slot = mode == 1 ? kContrastSlot : kExposureSlot;
  OccupySlot(slot, mode == 1 ? Step(&PanoEditState::DoContrast) : Step(&PanoEditState::DoExposure));
  RunEditSteps(0, slot, unedited_, toolBase_);
}

bool PanoEditState::ExposureContrastChanged(int mode, long value) {
  // Without a base there is nothing to start from. The mode must be the one last given to
  // ExposureContrastMode: the base ends just before that slot, and another slot would skip steps
  // or apply them twice.
  if (!toolBase_.IsValid()) return false;
  int slot;
  if (mode == 1) {
    contrast_ = static_cast<int>(std::clamp(value, 0L, 100L));
    slot = kContrastSlot;
  } else if (mode == 0) {
    // Maps -200..200 to a factor of 0.0..2.0: 0 gives 1.0, which changes nothing, and 100 gives
    // 1.5.
    exposure_ = (std::clamp(value, -200L, 200L) + 200) / 200.0;
    slot = kExposureSlot;
  } else {
    return false;
  }
  EditedFromToolBase();
  RunEditSteps(slot, -1, toolBase_, edited_);
  return true;
}

void PanoEditState::CloseExposureContrast() {
  DropToolBase();
  // A value left at neutral gives its slot back, so later runs skip the step and the operation
  // list and file edits omit it. Exposure is a computed double and needs a margin; contrast is an
  // integer and compares exactly.
  if (std::fabs(1 - exposure_) < kExposureMargin) EmptySlot(kExposureSlot);
  if (contrast_ == 0) {
    ClaheState::Release(clahe_);
    ClaheState::Init(clahe_);
    EmptySlot(kContrastSlot);
  }
}

// The slot is filled at once, but the edited picture is not recomputed until DefogChanged.
void PanoEditState::OpenDefog() {
  GiveEditedOwnBuffer();
  OccupySlot(kDefogSlot, &PanoEditState::DoDefog);
  RunEditSteps(0, kDefogSlot, unedited_, toolBase_);
}

bool PanoEditState::DefogChanged(int degree) {
  if (!toolBase_.IsValid()) return false;
  // Out-of-range degrees are limited, so 130 is stored as 100.
  defog_ = std::clamp(degree, 0, 100);
  EditedFromToolBase();
  RunEditSteps(kDefogSlot, -1, toolBase_, edited_);
  return true;
}

void PanoEditState::CloseDefog() {
  DropToolBase();
  if (defog_ == 0) {
    EmptySlot(kDefogSlot);
    DehazeState::Release(dehaze_);
    DehazeState::Init(dehaze_);
  }
}

// ---- The list and the file ----

VeroDediSnapshot PanoEditState::GetEditOperations() const {
  auto* self = const_cast<PanoEditState*>(this);  // the records' pointers are not const
  std::vector<VeroDediOperation> list;
  // Occupied slots decide what is listed, not the values: while its tool is open, defog is listed
  // even at 0. The seam adjustment has no slot and counts from a range of 1.
  if (seamRange_ > 0) list.push_back(MakeSeamAdjustOperation(seamRange_, &self->seamState_));
  if (SlotOccupied(kDefogSlot)) list.push_back(MakeDefogOperation(defog_, &self->dehaze_));
  if (SlotOccupied(kContrastSlot)) list.push_back(MakeContrastOperation(contrast_, &self->clahe_));
  if (SlotOccupied(kExposureSlot)) list.push_back(MakeExposureOperation(exposure_));
  if (SlotOccupied(kRotateSlot))
    list.push_back(MakeRotationOperation(self->matrix_.data(), &self->series_));
  return VeroDediSnapshot(list, VeroDediSnapshot::kCarryAll);
}

// Values are copied even for empty slots; the active flags tell whether a step applies.
VeroDediFileEdits PanoEditState::FileEdits() const {
  VeroDediFileEdits edits;
  if (seamRange_ >= 1) edits.seamRanges.push_back(seamRange_);
  edits.rotate = SlotOccupied(kRotateSlot);
  edits.matrix = matrix_;
  edits.series = series_;
  edits.exposureActive = SlotOccupied(kExposureSlot);
  edits.exposure = exposure_;
  edits.contrastActive = SlotOccupied(kContrastSlot);
  edits.contrast = contrast_;
  edits.defogActive = SlotOccupied(kDefogSlot);
  edits.defog = defog_;
  return edits;
}

// Fills slots but empties none, and takes the matrix only with the rotate flag, so it expects the
// neutral state ResetEdits leaves. Call it after SetOrigImage, which would otherwise wipe the
// loaded edits.
void PanoEditState::ApplyFileEdits(const VeroDediFileEdits& edits) {
  if (edits.rotate) {
    matrix_ = edits.matrix;
    OccupySlot(kRotateSlot, &PanoEditState::DoRotate);
  }
  series_ = edits.series;
  exposure_ = edits.exposure;
  if (edits.exposureActive) OccupySlot(kExposureSlot, &PanoEditState::DoExposure);
  contrast_ = edits.contrast;
  if (edits.contrastActive) OccupySlot(kContrastSlot, &PanoEditState::DoContrast);
  defog_ = edits.defog;
  if (edits.defogActive) OccupySlot(kDefogSlot, &PanoEditState::DoDefog);
  if (unedited_.IsValid()) RunAllSteps();
}

}  // namespace velquin
