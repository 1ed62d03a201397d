#pragma once
// The edit state of the panorama preview panel, without the window: the three preview images,
// the five edit kinds with their values and the state objects their algorithms computed on an
// 800-pixel working copy, the five step slots, the runner that applies the occupied slots in
// order with two alternating buffers, the transitions of the exposure/contrast and defog
// tools, the edit list handed to the documents and the content of the edit file.
//
// Images (RGBA, unsigned bytes, one size when present):
// - unedited: the preview as the document delivered it, or as the last seam adjustment made
//   it; no run ever writes into its buffer;
// - edited: the unedited image with every occupied slot applied (what the views show). It
//   shares the unedited image's buffer right after a new preview arrives; the first run gives
//   it one of its own;
// - tool base: while the exposure/contrast or defog tool is open, the unedited image with the
//   slots before that tool's slot applied, so that a slider move runs only the later slots.
// A buffer shared by two records is freed once.
//
// Slots 0..4 are seam adjustment (never occupied: its result becomes the unedited image),
// defog, contrast, exposure and yaw/pitch/roll. A step that fails copies its input to its
// output, so the earlier edits stay.
//
// The edit list (GetEditOperations) is a snapshot: its records point to deep copies of the
// states, the matrix and the rotation series, never to this object's, so a job that carries it
// reads nothing that ResetEdits, a closed tool, a read edit file or the end of the panel frees.
//
// Threads: the GUI thread; the steps run OpenMP loops inside (the rotation may use an OpenCL
// device).
#include <array>
#include <functional>
#include <vector>

#include "oclgpubaseitem/gpu_device_info.h"
#include "render/deform/struct_deform_data.h"
#include "velquin/panoramaimagepanel/model/preview_pixels.h"
#include "velquin/panoramaimagepanel/model/vero_dedi_file.h"
#include "velquin/retouch/clahe.h"
#include "velquin/retouch/dehaze.h"
#include "velquin/verodedi/vero_dedi_operation.h"
#include "velquin/verodedi/vero_dedi_snapshot.h"
#include "velquin/yprrotator/gl_texture_image.h"

namespace velquin {

class PanoEditState {
 public:
  using Image = bn_panostitch::common_gui::GLTextureImage;
  using Matrix = std::array<float, 9>;
  using SeamState = zedadudazev::PanoStructDeform::StructDeformData;
  // A step operation: reads the state's value and state object for its kind, writes the
  // output (the input's size); false when it could not apply its edit.
  using Step = std::function<bool(PanoEditState&, const Image& input, Image& output)>;
  using DeviceList = std::function<std::vector<GpuDeviceInfo>()>;

  static constexpr int kSlotCount = 5;
  enum Slot { kSeamSlot = 0, kDefogSlot = 1, kContrastSlot = 2, kExposureSlot = 3, kRotateSlot = 4 };
  // Below this distance from 1 the exposure edit is dropped when its tool closes.
  static constexpr double kExposureMargin = kExposureActiveMargin;

  PanoEditState();
  ~PanoEditState();
  PanoEditState(const PanoEditState&) = delete;
  PanoEditState& operator=(const PanoEditState&) = delete;

  // Where the rotation step finds its devices (the first one is used; none: the CPU). None
  // until set.
  void SetDeviceList(DeviceList devices) { devices_ = std::move(devices); }

  // ---- Images ----
  const Image& unedited() const { return unedited_; }
  const Image& edited() const { return edited_; }
  const Image& toolBase() const { return toolBase_; }
  bool EditedSharesUnedited() const { return edited_.data && edited_.data == unedited_.data; }
  // A new preview (RGBA of unsigned bytes; the record's buffer is taken, the record left
  // empty): the old images freed, the preview unedited and edited at once, ResetEdits.
  // Another kind of record is refused (freed) and leaves no preview.
  void SetOrigImage(Image& image);
  // All three images freed, each buffer once.
  void FreeImages();
  // The edited image gets a copy of the unedited one when they share a buffer.
  void GiveEditedOwnBuffer();
  // A changed region of the panorama: the box `from` of a width x height RGB picture (with
  // its alpha, or 255) copied into the unedited image at (toX, toY), clipped to it, and the
  // same area into the edited image when that has its own buffer; the steps do not run again.
  // The box written; empty (nothing done) without an unedited image or when `from` does not
  // lie inside the picture.
  PixelBox UpdateOrigRegion(const std::uint8_t* rgb, const std::uint8_t* alpha, int width,
                            int height, const PixelBox& from, int toX, int toY);

  // ---- Steps ----
  // Applies the occupied slots first <= i < end (-1: 0 and 5) to `source`, the result in
  // `destination` (which becomes a copy of the source first; a new buffer when it shares the
  // source's or the unedited image's buffer or has another size).
  void RunEditSteps(int first, int end, const Image& source, Image& destination);
  // All slots from the unedited into the edited image (nothing without a valid unedited one).
  void RunAllSteps();
  void OccupySlot(int slot, Step step);
  void EmptySlot(int slot);
  bool SlotOccupied(int slot) const;
  // How often each slot's step has run since construction (for measurements and tests).
  long StepRuns(int slot) const { return stepRuns_[slot]; }

  static bool DoDefog(PanoEditState& state, const Image& input, Image& output);
  static bool DoContrast(PanoEditState& state, const Image& input, Image& output);
  static bool DoExposure(PanoEditState& state, const Image& input, Image& output);
  static bool DoRotate(PanoEditState& state, const Image& input, Image& output);

  // ---- Values ----
  int seamRange() const { return seamRange_; }
  double exposure() const { return exposure_; }
  int contrast() const { return contrast_; }
  int defogDegree() const { return defog_; }
  const Matrix& rotationMatrix() const { return matrix_; }
  const VeroDediRotationSeries& rotationSeries() const { return series_; }
  SeamState& seamState() { return seamState_; }
  const SeamState& seamState() const { return seamState_; }
  const DehazeState& dehazeState() const { return dehaze_; }
  const ClaheState& claheState() const { return clahe_; }

  // Every edit but the seam adjustment back to its default, the defog and contrast states
  // started over and all slots empty; the seam range, the seam-adjust state and the images
  // stay.
  void ResetEdits();
  // Commits a drag rotation R: its yaw, pitch and roll join the series, M := M x R, slot 4,
  // and all steps run.
  void CommitRotation(const Matrix& rotation);
  // Drops every committed rotation and runs all steps; false (nothing done) without a valid
  // unedited image.
  bool ResetRotation();
  // A finished seam adjustment: its range and its result (RGBA; the buffer taken, the record
  // left empty) as the new unedited image; all steps run. Range 0 starts the seam-adjust state
  // over. A result that is no preview changes nothing (false).
  bool OnSeamAdjustDone(int range, Image& result);
  // The state a seam-adjustment job filled, in place of this one.
  void AdoptSeamState(SeamState&& adjusted) { seamState_ = std::move(adjusted); }
  // The seam-adjust state released and initialised again.
  void ResetSeamState();

  // ---- The tools' transitions (their windows aside) ----
  // Exposure/contrast tool: opening drops the tool base; a mode (0 exposure, 1 contrast)
  // occupies its slot and builds the tool base from the unedited image; a value change (the
  // tool's integer: exposure x 100 from -200 to 200, or the contrast) runs from the tool base
  // into the edited image (false: ignored, no tool base or another mode); closing drops the
  // tool base and an edit left at its default.
  void OpenExposureContrast();
  void ExposureContrastMode(int mode);
  bool ExposureContrastChanged(int mode, long value);
  void CloseExposureContrast();
  // Defog tool: opening occupies slot 1 and builds the tool base; a degree runs from the tool
  // base; closing at degree 0 empties the slot and starts the dehaze state over.
  void OpenDefog();
  bool DefogChanged(int degree);
  void CloseDefog();

  // ---- The list and the file ----
  // Kind 0 when the seam range is above 0, then kinds 1..4 for each occupied slot, as a
  // snapshot owning copies of everything its records point to.
  VeroDediSnapshot GetEditOperations() const;
  VeroDediFileEdits FileEdits() const;
  // The edits read from a file, after ResetEdits (the caller's): values and slots set, and
  // all steps run when a preview is there. The seam requests are the caller's.
  void ApplyFileEdits(const VeroDediFileEdits& edits);

 private:
  // The tool base released, or only forgotten when it shares another record's buffer.
  void DropToolBase();
  // The edited image becomes a copy of the tool base when it shares the unedited buffer.
  void EditedFromToolBase();
  bool RunStep(int slot, const Image& input, Image& output);

  Image unedited_;
  Image edited_;
  Image toolBase_;
  VeroDediRotationSeries series_;
  Matrix matrix_{1, 0, 0, 0, 1, 0, 0, 0, 1};
  int seamRange_ = 0;
  double exposure_ = 1.0;
  int contrast_ = 0;
  int defog_ = 0;
  SeamState seamState_;
  DehazeState dehaze_;
  ClaheState clahe_;
  std::array<Step, kSlotCount> slots_;
  std::array<long, kSlotCount> stepRuns_{};
  DeviceList devices_;
};

// Yaw, pitch and roll in degrees of a drag rotation, in single precision:
// -atan2(-r3, r0), -asin(-r6), -atan2(r7, r8).
VeroDediRotation RotationRecordOf(const PanoEditState::Matrix& r);

}  // namespace velquin
