// Panorama type and size, and the view rotation: the first stage of a render job.
#include <climits>
#include <cmath>
#include <cstdio>

#include "render/director/pano_director.h"
#include "render/records/console_text.h"

using VQ::Camera::DegToRad;
using VQ::Render::ConsoleColour;
using VQ::Render::SetConsoleColour;

// Yaw and pitch come back in radians, measured from the picture centre, so SetupPanoType can feed
// them straight into a rotation. For t outside 0 to 2 both outputs keep the values the caller gave
// them, and the result is still true.
bool PanoPointToYawPitch(int t, int width, int height, int hfov, double x, double y, double& yaw,
                         double& pitch) {
  const float cx = (static_cast<float>(width) + 1.0f) * 0.5f - 0.5f;
  const float cy = (static_cast<float>(height) + 1.0f) * 0.5f - 0.5f;
  const double dx = x - cx;
  const double dy = y - cy;
  const double e = 2.0 * (width / 2);  // the width rounded down to even
  switch (t) {
    case 0:
      pitch = DegToRad(dy / height * 180.0);
      // Width 4000 and x = 3000: cx is 2000 and dx 1000, so the yaw is 1000 / 4000 * 360 = 90
      // degrees.
      yaw = DegToRad(dx / width * 360.0);
      break;
    case 1: {
      const float f = static_cast<float>(DegToRad(hfov));
      const double r = width / static_cast<double>(f);
      // With hfov 360 and an even width the factors cancel to atan(dy / r): width 4000 gives r =
      // 636.6, and dy = 636.6 gives 45 degrees.
      pitch = DegToRad(r * (std::atan(dy / r) - std::atan(0.0 / r)) / (e / 2.0) * 180.0);
      yaw = DegToRad(dx / e * 360.0);
      break;
    }
    case 2: {
      const double a = static_cast<double>(static_cast<float>(DegToRad(hfov))) * 0.5;
      // The cos(0.0) factors are 1, so s equals 2 * tan(a / 2).
      const double s = 2.0 * std::cos(0.0) * std::sin(a) / (std::cos(a) * std::cos(0.0) + 1.0);
      const double r = width / (2.0 * s);
      double pa = 0, pb = 0, a0 = 0, b0 = 0;
      StereographicToSphere(dx, dy, pa, pb, r);
      StereographicToSphere(0.0, 0.0, a0, b0, r);
      pitch = DegToRad((pb - b0) / (e / 2.0) * 180.0);
      yaw = DegToRad((pa - a0) / e * 360.0);
      break;
    }
    default:
      break;
  }
  return true;
}

bool PanoDirectorBase::SetupPanoType(unsigned int w, unsigned int h) {
  SetConsoleColour(ConsoleColour::kBrightGreen);
  // A size that is not a positive int is no panorama of any type.
  if (w == 0 || h == 0 || w > INT_MAX || h > INT_MAX) return false;
  const char* message;
  unsigned int height = h;
  switch (outputParams->panoType) {
    case 2:
      panoType = 1;
      message = "pano_type [cylindrical], pano_size [%d,%d]\n";
      break;
    case 3:
      panoType = 2;
      // Whole-number division: 1000 by 900 also gives 1 and passes, and the height is then set to
      // the width, so the picture becomes 1000 by 1000.
      if (w / h != 1) return false;
      height = w;
      message = "pano_type [little planet], pano_size [%d,%d]\n";
      break;
    default:
      panoType = 0;
      if (w / h != 2) return false;
      message = "pano_type [spherical], pano_size [%d,%d]\n";
      break;
  }
  panoWidth = static_cast<int>(w);
  panoHeight = static_cast<int>(height);
  std::printf(message, panoWidth, panoHeight);
  // The last column maps to the last column: widths of 4000 and 1000 give 999 / 3999. Rows share
  // the horizontal factor.
  zoomScaleX = zoomScaleY =
      static_cast<double>(zoomedWidth - 1) / static_cast<double>(panoWidth - 1);
  SetConsoleColour(ConsoleColour::kBrightWhite);

  if (!viewTransforms || viewTransforms->empty()) return true;
  hasViewRotation = true;
  for (const ViewTransform& t : *viewTransforms) {
    const float angles = std::fabs(t.yaw) + std::fabs(t.pitch) + std::fabs(t.roll);
    const float centre = std::fabs(t.centerX) + std::fabs(t.centerY);
    // An entry with angles ignores its centre point. One whose sums both stay below 1e-4 leaves
    // viewRotation unchanged.
    if (angles >= 1e-4) {
      const RotationMatrix a = RotationMatrix::FromYawPitchRoll(DegToRad(-t.yaw), 0, 0);
      const RotationMatrix b = RotationMatrix::FromYawPitchRoll(0, DegToRad(-t.pitch), 0);
      const RotationMatrix c = RotationMatrix::FromYawPitchRoll(0, 0, DegToRad(-t.roll));
      std::printf("[Rotation Info of View Trans]rotate angle[%f,%f,%f]\n", t.yaw, t.pitch,
                  t.roll);
      // Multiplying on the left applies yaw, pitch, then roll on top of what earlier entries built
      // up, so the order of the list matters.
      viewRotation = RotationMatrix::Multiply(
          c, RotationMatrix::Multiply(b, RotationMatrix::Multiply(a, viewRotation)));
    } else if (centre >= 1e-4) {
      double yaw = 0, pitch = 0;
      PanoPointToYawPitch(panoType, panoWidth, panoHeight, panoType == 2 ? 300 : 360,
                          t.centerX, t.centerY, yaw, pitch);
      std::printf(
          "[Rotation Info of View Trans]center pos[%f,%f],rotate angle(yaw,pitch)[%f,%f]\n",
          t.centerX, t.centerY, yaw, pitch);
      const RotationMatrix roll = RotationMatrix::FromYawPitchRoll(0, 0, 0);
      // Pitch goes in unnegated, unlike yaw, because PanoPointToYawPitch lets it grow downwards
      // with y.
      const RotationMatrix p = RotationMatrix::FromYawPitchRoll(0, pitch, 0);
      const RotationMatrix y = RotationMatrix::FromYawPitchRoll(-yaw, 0, 0);
      viewRotation = RotationMatrix::Multiply(
          roll, RotationMatrix::Multiply(p, RotationMatrix::Multiply(y, viewRotation)));
    }
  }
  return true;
}
