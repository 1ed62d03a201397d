// Per-photo camera descriptions and transforms, the panorama descriptions, bounds, crop and
// wrap-around: the pixel-independent geometry stages that follow the panorama type.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "platform/threads.h"
#include "render/director/pano_director.h"

using VQ::Camera::DegToRad;
using VQ::Camera::RadToDeg;

// Builds two sets of photo parameters: imageParams with the angles as given, rotatedImageParams
// with the view rotation folded in. SetupPanoType must run first, since panoType, hasViewRotation
// and viewRotation are read here. False means no photos or no memory for the two arrays.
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
    imageParams[i].SetYaw(yaws[i]);
    imageParams[i].SetPitch(pitches[i]);
    imageParams[i].SetRoll(rolls[i]);
  }
  srcWidth = static_cast<int>(imageParams[0].width);
  srcHeight = static_cast<int>(imageParams[0].height);
  // A full copy, so without a view rotation both sets agree; with one, just the three angles are
  // replaced below.
  for (int i = 0; i < n; ++i) rotatedImageParams[i] = imageParams[i];

  if (hasViewRotation || panoType == 2) {
    std::printf("\t Show Rotation Matrix of PT:\n");
    for (int r = 0; r < 3; ++r)
      std::printf("\t\t%f %f %f \n", viewRotation.m[r][0], viewRotation.m[r][1],
                  viewRotation.m[r][2]);
    RotationMatrix r0 = viewRotation;
    if (panoType == 2) {
      // A quarter turn in pitch brings a pole to the centre of the little planet. It multiplies
      // from the left, so it acts after the view rotation.
      const double turn = outputParams->littlePlanetUp ? 1.5707963267948966 : -1.5707963267948966;
      r0 = RotationMatrix::Multiply(RotationMatrix::FromYawPitchRoll(0, turn, 0), viewRotation);
    }
    for (int i = 0; i < n; ++i) {
      // The photo's own rotation acts first and the view's after it; the product is split back
      // into angles because ImageParams is set in degrees.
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

// Describes three panoramas: the output in its chosen projection, an equirectangular one of the
// output width and half that height, and the reduced working one. panoType must be 0 to 2, as it
// indexes kKinds.
void PanoDirectorBase::SetupPanoDescriptions() {
  static const int kKinds[3] = {VQ::Camera::kEquirectangular, VQ::Camera::kCylindrical,
                                VQ::Camera::kStereographic};
  const double fov = panoType == 0 ? 360.0 : panoType == 1 ? cylinderHfov : 300.0;
  panoParams.type = kKinds[panoType];
  panoParams.SetHfov(fov);
  panoParams.SetSize(static_cast<uint32_t>(panoWidth), static_cast<uint32_t>(panoHeight));

  equirectParams.type = VQ::Camera::kEquirectangular;
  equirectParams.SetHfov(360.0);
  equirectParams.SetSize(static_cast<uint32_t>(panoWidth), static_cast<uint32_t>(panoWidth) >> 1);

  zoomedPanoParams.type = VQ::Camera::kEquirectangular;
  zoomedPanoParams.SetHfov(360.0);
  zoomedPanoParams.SetSize(static_cast<uint32_t>(zoomedWidth),
                           static_cast<uint32_t>(zoomedHeight));
}

// Needs the results of SetupImageParams and SetupPanoDescriptions. The final argument 0 selects
// the panorama-to-photo direction, in which the seam stage calls zoomedTransforms.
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

// Gives each photo two outlines: panoRois in the output panorama with rotated angles, equirectRois
// in the equirectangular one with the given angles. The seam stage scales the latter down to
// working size.
void PanoDirectorBase::ComputeImageBounds() {
  panoRois.reset(new IntRect[imageCount]);
  equirectRois.reset(new IntRect[imageCount]);
  minX = minY = 1000000;
  maxX = maxY = -1000000;
  const int n = static_cast<int>(imageCount);
  // The photos' outlines side by side: each is too short to share out well on its own.
  VQ::Platform::ForEachSideBySide(n, [&](int i) {
    rotatedImageParams[i].ComputePanoRoi(panoParams, panoRois[i]);
    imageParams[i].ComputePanoRoi(equirectParams, equirectRois[i]);
  });
  // Merged on one thread once the outlines are finished, so minX to maxY need no lock. Testing
  // both corners makes the result independent of their order.
  for (unsigned int i = 0; i < imageCount; ++i) {
    const IntRect& r = panoRois[i];
    minX = std::min({minX, r.x0, r.x1});
    maxX = std::max({maxX, r.x0, r.x1});
    minY = std::min({minY, r.y0, r.y1});
    maxY = std::max({maxY, r.y0, r.y1});
  }
}

// Treats the right and bottom crop edges as exclusive. It may clear wrapsAround but never sets it,
// and it needs cylinderHfov from SetupImageParams.
bool PanoDirectorBase::SetupCrop() {
  const PanoOutputParams& out = *outputParams;
  isCropped = true;
  cropLeft = out.cropLeft;
  cropTop = out.cropTop;
  cropWidth = out.cropRight - out.cropLeft;
  cropHeight = out.cropBottom - out.cropTop;
  outWidth = out.width;
  outHeight = out.height;
  // Sizes are compared, not positions. With output 4000 by 2000, a crop of 4000 by 1600 counts as
  // cropped but may still wrap; one 3000 wide loses the wrap, because its left and right edges no
  // longer meet.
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
