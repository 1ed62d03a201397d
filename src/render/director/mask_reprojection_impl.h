#pragma once
// A photo's working mask seen through the view rotation: every working pixel of the rotated
// view takes the mask value of the same scene direction in the unrotated working frame.
// Included only by pano_director_8.cpp and pano_director_16.cpp.
#include <algorithm>
#include <vector>

#include <vigra/error.hxx>

#include "render/director/pano_director.h"

template <class T>
void PanoDirector<T>::ReprojectSeamMaskToView(int i) {
  ReprojectMaskToView(i, zoomedSeamMasks);
}

template <class T>
void PanoDirector<T>::ReprojectImageMaskToView(int i) {
  ReprojectMaskToView(i, zoomedOverlapMasks);
}

template <class T>
void PanoDirector<T>::ReprojectMaskToView(int i, const std::vector<Mask>& source) {
  const int w = zoomedWidth;
  const int h = zoomedHeight;
  vigra_precondition(zoomedPanoMask.width() == w && zoomedPanoMask.height() == h,
                     "ReprojectMaskToView(): zoomedPanoMask must have the working size.");
  vigra_precondition(i >= 0 && static_cast<std::size_t>(i) < source.size() &&
                         source[i].width() == w && source[i].height() == h,
                     "ReprojectMaskToView(): no working mask of that photo.");
  ProjParams forward, backward;
  zoomedPanoParams.InitProjParams(rotatedImageParams[i], forward, 0);
  zoomedPanoParams.InitProjParams(imageParams[i], backward, 1);
  const ImageParams& photo = imageParams[i];
  const double photoW = photo.width, photoH = photo.height;
  const bool circular = photo.type == VQ::Camera::kCircularFisheye ||
                        photo.type == VQ::Camera::kDrumFisheye;
  const double cx = (w + 0.5) * 0.5;
  const double cy = (h + 0.5) * 0.5;
  const Mask& src = source[i];
  Mask& dst = zoomedPanoMask;
#pragma omp parallel for schedule(static)
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      dst(x, y) = T(0);
      double u, v;
      if (!forward.PanoToImage(x - cx, y - cy, u, v, true)) continue;
      const double px = u + photo.circle_cx, py = v + photo.circle_cy;
      if (!(px >= 0 && px < photoW && py >= 0 && py < photoH)) continue;
      if (circular && !(u * u + v * v < photo.circle_radius2)) continue;
      double a, b;
      if (!backward.ImageToPano(u, v, a, b)) continue;
      const double fa = cx + a, fc = cy + b;
      // Far outside the frame (or not a number): no source pixel.
      if (!(fa > -4.0 && fa < w + 3.0 && fc > -4.0 && fc < h + 3.0)) continue;
      const int sa = static_cast<int>(fa);
      const int sc = static_cast<int>(fc);
      if (sa < -3 || sa > w + 2 || sc < -3 || sc > h + 2) continue;
      dst(x, y) = src(std::clamp(sa, 0, w - 1), std::clamp(sc, 0, h - 1));
    }
  }
}
