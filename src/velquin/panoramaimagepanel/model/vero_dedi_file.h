#pragma once
// The panorama edit file ".pe": an XML document with the root "VeroDedi" that keeps a
// panorama's non-destructive edits beside its project. Elements, each written only when its
// edit is active, in this order:
//   <SeamAdjust range="%d"/>
//   <YPR><RotateSeries><s0 y= p= r= ct_x= ct_y= ("%f")/> <s1 .../> ...</RotateSeries>
//        <RotateMatrix m0= ... m8= ("%f")/></YPR>
//   <Exposure value="%.3f"/> <Contrast value="%d"/> <Defog value="%d"/>
// Numbers are written and read in the "C" form whatever the interface language.
//
// The file comes with shared projects, so the reader treats it as outside input: the seam
// range, contrast and defog degree are limited to 0..100 and the exposure to 0..2; a matrix
// with a non-finite entry or one that is not a rotation is ignored, and so is any element or
// record whose number does not parse; each refusal is logged.
//
// Threads: any (one file at a time); the GUI library's XML classes only.
#include <array>
#include <string>
#include <vector>

#include "velquin/verodedi/vero_dedi_operation.h"

namespace velquin {

struct VeroDediFileEdits {
  // Written: the seam range when it is 1 or more. Read: the range of the last readable
  // "SeamAdjust" element, the others ignored (it asks for a seam adjustment, range 0
  // included); empty without one.
  std::vector<int> seamRanges;
  bool rotate = false;  // a rotation matrix (the yaw/pitch/roll edit is active)
  std::array<float, 9> matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
  VeroDediRotationSeries series;  // also read without a matrix, which then turns nothing
  bool exposureActive = false;
  double exposure = 1.0;
  bool contrastActive = false;
  int contrast = 0;
  bool defogActive = false;
  int defog = 0;
};

// Writes the file through a temporary file beside it, renamed over `path` once complete;
// false when it could not be written (the old file is then unchanged).
bool WriteVeroDediFile(const std::string& path, const VeroDediFileEdits& edits);
// The file as XML text (what WriteVeroDediFile stores).
std::string VeroDediFileText(const VeroDediFileEdits& edits);

// Reads the file into `edits` (starting from the defaults); false, `edits` untouched, when it
// cannot be loaded as XML or its root is not "VeroDedi".
bool ReadVeroDediFile(const std::string& path, VeroDediFileEdits& edits);

// The rules the reader applies, for its users and tests.
inline constexpr double kExposureActiveMargin = 0.025;  // |exposure - 1| above it: active
bool IsRotationMatrix(const std::array<float, 9>& m);

}  // namespace velquin
