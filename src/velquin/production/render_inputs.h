#pragma once
// The render engine's per-photo inputs from the project's photos: camera records, and cached
// RGB images at the render's depth with an alpha that marks pixels the engine must not use.
// On the way each photo is read at its own depth (8, 16 or 32 bits per channel) and converted,
// turned upright by its orientation code, cut to the square around its image circle (circular
// and drum fisheyes), masked by the user's edited mask, and, for a shift image, re-projected
// into the view of the camera it stands in for.
//
// Alpha of a render image: 1 x 1 means none (every pixel usable); otherwise the image's size,
// 0 usable and full (255, or 65535 in 16-bit renders) ignored.
//
// Failures are std::runtime_error: "no stitch image", "image num and param num is not the
// same", "bands num error", "not 8 bit image", "not 16 bit image", "not 32 bit image",
// "bit error" (a photo of another depth), "rotate image content error!", "image circle error"
// (a fisheye photo whose circle lies outside it); the image library's own errors for
// unreadable files and the cached images' range errors pass through.
//
// Threads: the calling (job) thread; the shift re-projection runs its rows on OpenMP workers.
#include <cstdint>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "datamodel/records.h"
#include "render/records/render_params.h"
#include "render/records/render_records.h"

namespace velquin {

// One record per photo: its ImageParam, with the use-mask flag set for every photo when the
// first photo is a drum fisheye, else for the photos with an edited mask.
std::vector<ImageRenderParams> BuildImageRenderParams(const std::vector<SourceImage>& images,
                                                      const std::vector<ImageParam>& params);

// The render images in photo order. `maskFlags`, when given, is resized to the photo count:
// 1 where the alpha came from an edited mask or a shift re-projection, else 0.
std::vector<RenderImage8> BuildRenderImages8(const std::vector<SourceImage>& images,
                                             const std::vector<ShiftParam>& shifts,
                                             std::vector<int32_t>* maskFlags);
std::vector<RenderImage16> BuildRenderImages16(const std::vector<SourceImage>& images,
                                               const std::vector<ShiftParam>& shifts,
                                               std::vector<int32_t>* maskFlags);

// The photo file's first image as RGB of that depth, upright: three bands as they are, four
// without their alpha, one copied into all three channels. The file's pixel type must be
// exactly the depth's.
vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>> LoadSourceImageRGB8(const SourceImage& s);
vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>> LoadSourceImageRGB16(const SourceImage& s);
vigra::CachedFileImage<vigra::RGBValue<vigra::UInt32>> LoadSourceImageRGB32(const SourceImage& s);

// The edited mask: full where the mask picture is pure white (255, 255, 255), 0 elsewhere
// (blue and every other colour included); 1 x 1 of 0 without a mask picture.
vigra::CachedFileImage<vigra::UInt8> LoadEditedMask8(const SourceImage& s);
vigra::CachedFileImage<vigra::UInt16> LoadEditedMask16(const SourceImage& s);

// A shift image in the destination camera's view: the RGB image has the render image's size,
// of which the top-left dst_img_w x dst_img_h is computed (black elsewhere); the alpha is of
// the same size when the render image has one (full where no source pixel lands), else 1 x 1.
// A render image smaller than the destination size raises the cached images' range error.
void ReprojectShiftImage8(const RenderImage8& image, const ShiftParam& shift,
                          vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>& rgb,
                          vigra::BasicImage<vigra::UInt8>& alpha);
void ReprojectShiftImage16(const RenderImage16& image, const ShiftParam& shift,
                           vigra::BasicImage<vigra::RGBValue<vigra::UInt16>>& rgb,
                           vigra::BasicImage<vigra::UInt16>& alpha);

}  // namespace velquin
