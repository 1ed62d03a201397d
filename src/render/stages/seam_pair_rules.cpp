// The director's seam rules without pixels, shared by the colour and seam stages: the working
// mask size, which photo pairs are compared and cut and in which direction, which photos are
// the weak-blend and true nadir ones, and each photo's centre shift.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "render/director/pano_director.h"

// Any other panoType leaves both outputs untouched, so callers set them beforehand. Type 1
// truncates its height: 3001 rows at scale 0.25 give 750.
bool PanoDirectorBase::GetZoomedMaskSize(int& width, int& height) const {
  switch (panoType) {
    case 0:
      width = zoomedWidth;
      height = zoomedHeight;
      break;
    case 1:
      width = zoomedWidth;
      height = static_cast<int>(panoHeight * zoomScaleY);
      break;
    case 2:
      width = zoomedWidth;
      height = zoomedWidth;
      break;
    default:
      break;
  }
  return true;
}

int PanoDirectorBase::GetPoleSide(int i) const {
  const double p = imageParams[i].pitch;
  if (p >= 80.0) return 1;
  if (p <= -80.0) return -1;
  return 0;
}

// Sets t to 1 or leaves it alone, even when the pair is refused, so the caller must clear it
// first.
bool PanoDirectorBase::CheckSeamPair(int i, int j, int& t) const {
  const int n = static_cast<int>(imageCount);
  if (overlapFlags[std::size_t(j) * n + i] == 0) return false;
  const IntRect& r = overlapRects[i][j];
  const int wd = r.x1 - r.x0;
  const int ht = r.y1 - r.y0;
  // The longer side with both end pixels counted: x0 = 10 and x1 = 49 give 40. At a zoomedHeight
  // of 1000 the limit is 50, so that pair is refused.
  const int a = wd >= ht ? wd + 1 : ht + 1;
  if (0.05 * zoomedHeight >= a) return false;  // too small to carry a seam

  float yi = static_cast<float>(imageParams[i].yaw) + 180.0f;
  float yj = static_cast<float>(imageParams[j].yaw) + 180.0f;
  // Brings yaws across the join together: 170 and -170 become 350 and 10, then 350 and 370, which
  // are 20 degrees apart.
  if (std::fabs(yi - yj) > 180.0f) {
    if (yi > 180.0f && yj <= 180.0f) yj += 360.0f;
    if (yj > 180.0f && yi <= 180.0f) yi += 360.0f;
  }
  if (IsWeakBlendImage(i) || IsWeakBlendImage(j)) t = 1;

  const float pi = static_cast<float>(imageParams[i].pitch);
  const float pj = static_cast<float>(imageParams[j].pitch);
  auto steep = [](float p) { return std::fabs(p) > 60.0f && std::fabs(p) < 80.0f; };
  // Two steep photos are accepted before the yaw distance is looked at.
  if (steep(pi) && steep(pj)) return true;

  const int si = GetPoleSide(i), sj = GetPoleSide(j);
  // Only photo j's field of view counts, so swapping i and j can change the answer. At 90 degrees
  // the limit is 108.
  if (std::fabs(yi - yj) >= 1.2 * imageParams[j].hfov && si == 0 &&
      sj == 0 && n > 2)
    return false;
  if (si != 0 || sj != 0) t = 1;
  if (si != 0 && sj != 0) return false;
  const float dp = std::fabs(pi - pj);
  if (dp >= 20.0f && dp <= 60.0f && wd >= ht) t = 1;
  if (dp < 80.0f) return true;
  // A pitch gap of 80 degrees or more is accepted only if one photo is at a pole.
  return si != 0 || sj != 0;
}

bool PanoDirectorBase::SkipSeamPair(int i, int j, bool& announce) const {
  const int n = static_cast<int>(imageCount);
  announce = false;
  const bool drum = lensType == 1 && imageParams[0].hfov > 145.0 && n > 3;
  const bool circular = lensType == 0 && n > 3;
  if (!drum && !circular) return false;
  int sides = 0;
  for (int k = 0; k < n; ++k) sides += GetPoleSide(k) == 0;
  // With four side photos indexed 0 to 3, this skips 0-2 and 1-3 and keeps 0-3, whose index
  // distance is 3.
  if (sides > 3 && std::abs(i - j) == 2 && GetPoleSide(i) == 0 && GetPoleSide(j) == 0) {
    announce = drum;
    return true;
  }
  return false;
}

// The highest index wins when several photos are weak; -1 means none.
int PanoDirectorBase::WeakBlendImage() const {
  int weak = -1;
  for (int i = 0; i < static_cast<int>(imageCount); ++i)
    if (IsWeakBlendImage(i)) weak = i;
  return weak;
}

int PanoDirectorBase::TrueNadirImage() const {
  const int weak = WeakBlendImage();
  int nadir = -1;
  for (int i = 0; i < static_cast<int>(imageCount); ++i)
    if (imageParams[i].pitch <= -80.0 && i != weak) nadir = i;
  return nadir;
}

// The result is measured from the panorama's centre, as ComputeCenterShifts adds c to get a
// column.
double PanoDirectorBase::PhotoCentreX(int i) const {
  ProjParams toPano;
  zoomedPanoParams.InitProjParams(imageParams[i], toPano, 1);
  double x = 0, y = 0;
  toPano.ImageToPano(1e-6, 1e-6, x, y);
  return x;
}

void PanoDirectorBase::ComputeCenterShifts() {
  const int n = static_cast<int>(imageCount);
  centerShifts.reset(new int[imageCount]);
  const double c = static_cast<double>((zoomedWidth + 1) / 2) - 0.5;
#pragma omp parallel for schedule(static)
  for (int i = 0; i < n; ++i) {
    const double x = PhotoCentreX(i);
    // Rounds down for either sign: x = 120.25 gives -121, and x = -120.25 gives 120.
    centerShifts[i] = static_cast<int>(std::floor(c - (x + c)));
  }
}

