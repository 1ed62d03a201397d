#pragma once
// The job of the render executor benchmark: photos of the procedural world taken by known
// rectilinear cameras around the horizon, given seam masks, and the output description of an
// equirectangular panorama.
#include <cstdint>
#include <string>
#include <vector>

#include <vigra/sized_int.hxx>

#include "render/records/render_params.h"
#include "render/records/render_records.h"

namespace vqbench {

template <class T>
struct ExecJob {
  std::vector<RenderImage<T>> photos;
  std::vector<ImageRenderParams> params;
  std::vector<MaskImageRef<T>> masks;
  PanoOutputParams output;
  int width = 0, height = 0;
};

// `photos` photos of photoWidth x photoHeight (a ring of yaws, 50 degrees wide or wider to
// close a ring of fewer than ten) into a width x width / 2 sphere. The photos are cached images of the render's sample depth. The work folder
// is a private folder of the run.
template <class T>
ExecJob<T> MakeExecJob(int width, int photoWidth, int photoHeight, int photos = 10);

// PSNR (dB) of the panorama against the world over every 7th row and column that the alpha
// covers fully; the covered share of the equator row in `equator`.
template <class T>
double WorldPsnr(const RenderImage<T>& pano, double& equator);

extern template ExecJob<vigra::UInt8> MakeExecJob(int, int, int, int);
extern template ExecJob<vigra::UInt16> MakeExecJob(int, int, int, int);
extern template double WorldPsnr(const RenderImage<vigra::UInt8>&, double&);
extern template double WorldPsnr(const RenderImage<vigra::UInt16>&, double&);

}  // namespace vqbench
