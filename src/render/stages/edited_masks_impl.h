#pragma once
// The edited masks of the seam stage: a photo's edited mask takes working pixels away from its
// seam mask (fully masked) or gives them to it (lightly masked). Included only by stages_impl.h.
#include <algorithm>

#include <vigra/error.hxx>

#include "render/director/pano_director.h"
#include "render/pixels/render_pixels.h"

template <class T>
bool PanoDirector<T>::ApplyEditedMask(int i) {
  if (!(*renderParams)[i].B_Use_Mask) return true;
  const int W = zoomedWidth, H = zoomedHeight;
  const ImageParams& photo = imageParams[i];
  const vigra::CachedFileImage<T>& edited = (*images)[i].alpha;
  vigra_precondition(edited.width() >= static_cast<int>(photo.width) &&
                         edited.height() >= static_cast<int>(photo.height),
                     "ApplyEditedMask(): the edited mask is smaller than its photo.");
  const IntRect& roi = equirectRois[i];
  const int x0 = std::max(static_cast<int>(roi.x0 * zoomScaleX), 0);
  const int x1 = std::min(static_cast<int>(roi.x1 * zoomScaleX), W - 1);
  const int y0 = std::max(static_cast<int>(roi.y0 * zoomScaleY), 0);
  const int y1 = std::min(static_cast<int>(roi.y1 * zoomScaleY), H - 1);
  const ProjParams& proj = zoomedTransforms[i];
  const bool circular =
      photo.type == VQ::Camera::kCircularFisheye || photo.type == VQ::Camera::kDrumFisheye;
  const double cw = W * 0.5 - 0.5, ch = H * 0.5 - 0.5;
  const double pw = photo.width, ph = photo.height;
  const T full = VQ::Render::FullValue<T>();
  const int maxGive = sizeof(T) == 1 ? 30 : 7471;
  Mask& seam = zoomedSeamMasks[i];
  // The edited mask is a cached image: read on this thread only, pixel by pixel.
  for (int x = x0; x <= x1; ++x) {
    for (int y = y0; y <= y1; ++y) {
      double u, v;
      if (!proj.PanoToImage(x - cw, y - ch, u, v, true)) continue;
      if (circular && !(u * u + v * v < photo.circle_radius2)) continue;
      const double px = u + photo.circle_cx, py = v + photo.circle_cy;
      if (!(px >= 0 && px <= pw - 1 && py >= 0 && py <= ph - 1)) continue;
      const T m = VQ::Render::GetPixel(edited, static_cast<int>(px), static_cast<int>(py));
      if (m == full)
        seam(x, y) = T(0);
      else if (seam(x, y) == 0 && m >= 1 && m <= maxGive)
        ForceSeamPixel(i, x, y);
    }
  }
  return true;
}

template <class T>
void PanoDirector<T>::ForceSeamPixel(int i, int x, int y) {
  const int n = static_cast<int>(imageCount);
  for (int k = 0; k < n; ++k) zoomedSeamMasks[k](x, y) = k == i ? VQ::Render::FullValue<T>() : T(0);
}
