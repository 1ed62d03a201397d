#pragma once
// Steps every ProjectPano output shares: the request's checks, an empty panorama of the
// render's depth, and the zenith and nadir logos.
#include <stdexcept>

#include <wx/image.h>

#include "render/records/render_records.h"
#include "velquin/production/export/logo_overlay.h"
#include "velquin/production/core/pano_output_spec.h"

namespace velquin::detail {

inline void CheckPanoSize(const PanoOutputSpec& spec) {
  if (spec.width < kMinPanoSide || spec.height < kMinPanoSide)
    throw std::runtime_error("each side of the panorama must be greater than (or equal to) 20");
}

inline void CheckBitDepth(int bitDepth) {
  if (bitDepth == 32) throw std::runtime_error("32 bit is not support now");
  if (bitDepth != 8 && bitDepth != 16) throw std::runtime_error("bit error");
}

template <class T>
RenderImage<T> EmptyPanorama() {
  if constexpr (sizeof(T) == 1)
    return CreateCFImageWithAlpha8();
  else
    return CreateCFImageWithAlpha16();
}

// An invalid picture means no logo there. `afterEach` runs after each pasted logo.
template <class T, class AfterEach>
void PasteLogos(vigra::CachedFileImage<vigra::RGBValue<T>>& pano, int mode, const wxImage& zenith,
                const wxImage& nadir, int zenithAngle, int nadirAngle, AfterEach afterEach) {
  RenderImage<T> logo = EmptyPanorama<T>();
  if (zenith.IsOk()) {
    LogoFromWxImage(zenith, logo);
    PasteLogo(logo, zenithAngle, true, mode, pano);
    afterEach();
  }
  if (nadir.IsOk()) {
    LogoFromWxImage(nadir, logo);
    PasteLogo(logo, nadirAngle, false, mode, pano);
    afterEach();
  }
}

}  // namespace velquin::detail
