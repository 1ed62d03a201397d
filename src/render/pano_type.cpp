// Panorama type and size, view rotation, per-photo camera descriptions and transforms, bounds,
// crop and wrap-around: the first, pixel-independent stages of a render job.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "render/console_text.h"
#include "render/pano_director.h"

using VQ::Camera::DegToRad;
using VQ::Camera::RadToDeg;
using VQ::Render::ConsoleColour;
using VQ::Render::SetConsoleColour;

// Turns a panorama pixel into yaw and pitch in radians, measured from the panorama centre; pitch
// grows with y. t is the director's internal panorama type (0 to 2), and hfov, in degrees, is read
// for types 1 and 2 only. For another t the outputs keep the caller's values and the result is
// still true.
bool PanoPointToYawPitch(int t, int width, int height, int hfov, double x, double y, double& yaw,
                         double& pitch) {
  // This equals width / 2, so at 8000 x 4000 the point (6000, 1000) has dx = 2000 and dy = -1000,
  // which type 0 turns into a yaw of 90 and a pitch of -45 degrees before the conversion to
  // radians.
  const float cx = (static_cast<float>(width) + 1.0f) * 0.5f - 0.5f;
  const float cy = (static_cast<float>(height) + 1.0f) * 0.5f - 0.5f;
  const double dx = x - cx;
  const double dy = y - cy;
  const double e = 2.0 * (width / 2);  // the width rounded down to even
  switch (t) {
    case 0:
      pitch = DegToRad(dy / height * 180.0);
      yaw = DegToRad(dx / width * 360.0);
      break;
    case 1: {
      const float f = static_cast<float>(DegToRad(hfov));
      // Cylinder radius in pixels: the width spread over the field of view in radians. A point
      // with dy = r lies 45 degrees off the horizon when hfov is 360 and the width even.
      const double r = width / static_cast<double>(f);
      pitch = DegToRad(r * (std::atan(dy / r) - std::atan(0.0 / r)) / (e / 2.0) * 180.0);
      yaw = DegToRad(dx / e * 360.0);
      break;
    }
    case 2: {
      const double a = static_cast<double>(static_cast<float>(DegToRad(hfov))) * 0.5;
      // This is 2 tan(a / 2), the stereographic distance of the image edge for radius 1. At 300
      // degrees a is 150 degrees and s about 7.46, so a width of 4000 gives r of about 268.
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

// Maps the requested type to the internal code the other stages switch on (0 spherical, 1
// cylindrical, 2 little planet), then folds the view transforms into viewRotation. It has to run
// before SetupImageParams, which reads both, and zoomedWidth must already be set.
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
      // Integer division: 4000 x 2001 still gives 1 and passes. The height is then replaced by the
      // width, so the planet is square.
      if (w / h != 1) return false;
      height = w;
      message = "pano_type [little planet], pano_size [%d,%d]\n";
      break;
    default:
      panoType = 0;
      // Integer division again: 8000 x 3999 gives 2 and passes, 8000 x 4001 gives 1 and is
      // refused.
      if (w / h != 2) return false;
      message = "pano_type [spherical], pano_size [%d,%d]\n";
      break;
  }
  panoWidth = static_cast<int>(w);
  panoHeight = static_cast<int>(height);
  std::printf(message, panoWidth, panoHeight);
  // The -1 on both sides maps the first and last columns onto each other: 801 over 8001 columns
  // gives 0.1. The vertical scale uses the same width ratio.
  zoomScaleX = zoomScaleY =
      static_cast<double>(zoomedWidth - 1) / static_cast<double>(panoWidth - 1);
  SetConsoleColour(ConsoleColour::kBrightWhite);

  if (!viewTransforms || viewTransforms->empty()) return true;
  hasViewRotation = true;
  // Each transform is multiplied on from the left, so it acts after those before it in the list,
  // and reordering the list changes the view. Angles take precedence over a centre point; an entry
  // with both sums below 1e-4 is skipped, so the point (0, 0) cannot be chosen as a centre.
  for (const ViewTransform& t : *viewTransforms) {
    const float angles = std::fabs(t.yaw) + std::fabs(t.pitch) + std::fabs(t.roll);
    const float centre = std::fabs(t.centerX) + std::fabs(t.centerY);
    if (angles >= 1e-4) {
      const RotationMatrix a = RotationMatrix::FromYawPitchRoll(DegToRad(-t.yaw), 0, 0);
      const RotationMatrix b = RotationMatrix::FromYawPitchRoll(0, DegToRad(-t.pitch), 0);
      const RotationMatrix c = RotationMatrix::FromYawPitchRoll(0, 0, DegToRad(-t.roll));
      std::printf("[Rotation Info of View Trans]rotate angle[%f,%f,%f]\n", t.yaw, t.pitch,
                  t.roll);
      viewRotation = RotationMatrix::Multiply(
          c, RotationMatrix::Multiply(b, RotationMatrix::Multiply(a, viewRotation)));
    } else if (centre >= 1e-4) {
      double yaw = 0, pitch = 0;
      // The field of view matches the 300 or 360 degrees the point conversion needs. Unlike t.yaw
      // and t.pitch, the results are already radians, so no DegToRad follows.
      PanoPointToYawPitch(panoType, panoWidth, panoHeight, panoType == 2 ? 300 : 360,
                          t.centerX, t.centerY, yaw, pitch);
      std::printf(
          "[Rotation Info of View Trans]center pos[%f,%f],rotate angle(yaw,pitch)[%f,%f]\n",
          t.centerX, t.centerY, yaw, pitch);
      const RotationMatrix roll = RotationMatrix::FromYawPitchRoll(0, 0, 0);
      const RotationMatrix p = RotationMatrix::FromYawPitchRoll(0, pitch, 0);
      const RotationMatrix y = RotationMatrix::FromYawPitchRoll(-yaw, 0, 0);
      viewRotation = RotationMatrix::Multiply(
          roll, RotationMatrix::Multiply(p, RotationMatrix::Multiply(y, viewRotation)));
    }
  }
  return true;
}

// Builds two sets of photo descriptions: imageParams with the angles as given, and
// rotatedImageParams with the view rotation applied.
bool PanoDirectorBase::SetupImageParams() {
  const std::vector<ImageRenderParams>& records = *renderParams;
  imageCount = static_cast<unsigned int>(records.size());
  // Photo 0 gives the lens type and the size every work buffer starts from.
  if (imageCount == 0) return false;
  try {
    imageParams.reset(new ImageParams[imageCount]);
    rotatedImageParams.reset(new ImageParams[imageCount]);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int n = static_cast<int>(imageCount);
  std::vector<double> yaws(imageCount), pitches(imageCount), rolls(imageCount);
#pragma omp parallel for schedule(static)
  for (int i = 0; i < n; ++i) {
    yaws[i] = records[i].Yaw;
    pitches[i] = records[i].Pitch;
    rolls[i] = records[i].Roll;
  }
  cylinderHfov = outputParams->hfov;
  lensType = records[0].Src_Type;
#pragma omp parallel for schedule(static)
  for (int i = 0; i < n; ++i) {
    FillImageTransform(imageParams[i], records[i]);
    // The angles are set after the fill, so they override whatever it stored for them.
    imageParams[i].SetYaw(yaws[i]);
    imageParams[i].SetPitch(pitches[i]);
    imageParams[i].SetRoll(rolls[i]);
  }
  srcWidth = static_cast<int>(imageParams[0].width);
  srcHeight = static_cast<int>(imageParams[0].height);
  // Without a view rotation this plain copy is the final rotated set.
  for (int i = 0; i < n; ++i) rotatedImageParams[i] = imageParams[i];

  if (hasViewRotation || panoType == 2) {
    std::printf("\t Show Rotation Matrix of PT:\n");
    for (int r = 0; r < 3; ++r)
      std::printf("\t\t%f %f %f \n", viewRotation.m[r][0], viewRotation.m[r][1],
                  viewRotation.m[r][2]);
    RotationMatrix r0 = viewRotation;
    if (panoType == 2) {
      const double turn = outputParams->littlePlanetUp ? 1.5707963267948966 : -1.5707963267948966;
      // The quarter turn of pitch stands on the left, so it acts after the view rotation and tips
      // the view up or down.
      r0 = RotationMatrix::Multiply(RotationMatrix::FromYawPitchRoll(0, turn, 0), viewRotation);
    }
    for (int i = 0; i < n; ++i) {
      // The photo's own rotation stands on the right and acts first. Matrices work in radians,
      // descriptions and records in degrees, hence the conversions both ways.
      const RotationMatrix r = RotationMatrix::Multiply(
          r0, RotationMatrix::FromYawPitchRoll(DegToRad(yaws[i]), DegToRad(pitches[i]),
                                               DegToRad(rolls[i])));
      double yaw, pitch, roll;
      r.ToYawPitchRoll(yaw, pitch, roll);
      rotatedImageParams[i].SetYaw(RadToDeg(yaw));
      rotatedImageParams[i].SetPitch(RadToDeg(pitch));
      rotatedImageParams[i].SetRoll(RadToDeg(roll));
    }
  }

  // The caller always gets back the angles that were rendered.
  std::vector<ImageRenderParams>& rotated = outputParams->rotatedParams;
  rotated.clear();
  rotated.reserve(imageCount);
  for (int i = 0; i < n; ++i) {
    ImageRenderParams r = records[i];
    r.Yaw = rotatedImageParams[i].yaw;
    r.Pitch = rotatedImageParams[i].pitch;
    r.Roll = rotatedImageParams[i].roll;
    rotated.push_back(r);
  }
  return true;
}

// Needs the type and sizes from SetupPanoType and cylinderHfov from SetupImageParams.
void PanoDirectorBase::SetupPanoDescriptions() {
  static const int kKinds[3] = {VQ::Camera::kEquirectangular, VQ::Camera::kCylindrical,
                                VQ::Camera::kStereographic};
  const double fov = panoType == 0 ? 360.0 : panoType == 1 ? cylinderHfov : 300.0;
  panoParams.type = kKinds[panoType];
  panoParams.SetHfov(fov);
  panoParams.SetSize(static_cast<uint32_t>(panoWidth), static_cast<uint32_t>(panoHeight));

  equirectParams.type = VQ::Camera::kEquirectangular;
  equirectParams.SetHfov(360.0);
  // Always twice as wide as high, whatever the output type: an 8000 x 8000 planet gets an 8000 x
  // 4000 equirectangular frame.
  equirectParams.SetSize(static_cast<uint32_t>(panoWidth), static_cast<uint32_t>(panoWidth) >> 1);

  zoomedPanoParams.type = VQ::Camera::kEquirectangular;
  zoomedPanoParams.SetHfov(360.0);
  zoomedPanoParams.SetSize(static_cast<uint32_t>(zoomedWidth),
                           static_cast<uint32_t>(zoomedHeight));
}

// Reads the photo sets of SetupImageParams and the descriptions of SetupPanoDescriptions, so both
// must come first. Each iteration writes only its own two elements.
bool PanoDirectorBase::PrepareTransforms() {
  panoTransforms.reset(new ProjParams[imageCount]);
  zoomedTransforms.reset(new ProjParams[imageCount]);
  const int n = static_cast<int>(imageCount);
  // The working panorama is never rotated: its transforms use the photos as given.
#pragma omp parallel for schedule(static)
  for (int i = 0; i < n; ++i) {
    panoParams.InitProjParams(rotatedImageParams[i], panoTransforms[i], 0);
    zoomedPanoParams.InitProjParams(imageParams[i], zoomedTransforms[i], 0);
  }
  return true;
}

void PanoDirectorBase::ComputeImageBounds() {
  panoRois.reset(new IntRect[imageCount]);
  equirectRois.reset(new IntRect[imageCount]);
  // Inverted start values, so the first photo's rectangle replaces them.
  minX = minY = 1000000;
  maxX = maxY = -1000000;
  for (unsigned int i = 0; i < imageCount; ++i) {
    rotatedImageParams[i].ComputePanoRoi(panoParams, panoRois[i]);
    imageParams[i].ComputePanoRoi(equirectParams, equirectRois[i]);
    const IntRect& r = panoRois[i];
    // Both x edges enter the minimum and the maximum, so a rectangle with x0 = 7900 and x1 = 100
    // still counts as 100 to 7900. Only the output rectangles widen these bounds.
    minX = std::min({minX, r.x0, r.x1});
    maxX = std::max({maxX, r.x0, r.x1});
    minY = std::min({minY, r.y0, r.y1});
    maxY = std::max({maxY, r.y0, r.y1});
  }
}

// Only ever clears wrapsAround, and reads cylinderHfov, so SetupImageParams has to run before it.
// The right and bottom crop edges are exclusive: 100 to 900 is 800 wide.
bool PanoDirectorBase::SetupCrop() {
  const PanoOutputParams& out = *outputParams;
  isCropped = true;
  cropLeft = out.cropLeft;
  cropTop = out.cropTop;
  cropWidth = out.cropRight - out.cropLeft;
  cropHeight = out.cropBottom - out.cropTop;
  outWidth = out.width;
  outHeight = out.height;
  // A full-width crop of smaller height counts as cropped but can still wrap, because its left and
  // right edges still meet.
  if (cropWidth == out.width) {
    if (out.height == cropHeight) isCropped = false;
  } else if (panoType != 2) {
    wrapsAround = false;
  }
  if ((panoType == 0 || panoType == 1) && cylinderHfov < 360.0f) wrapsAround = false;
  if (panoType == 2) wrapsAround = false;
  // Nothing can be rendered into an empty area, and every later size would be wrong.
  return cropWidth > 0 && cropHeight > 0;
}
