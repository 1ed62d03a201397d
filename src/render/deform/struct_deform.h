#pragma once
// Structure deformation of panorama-sized layers: SD_Deform analyses the layers at a working
// scale and stores one backward displacement field per layer that overlaps a later one;
// SD_Resample warps the layers at any output size with those fields, and the layered blend
// then gives the seam-adjusted panorama. The layer of greater index of a pair never moves.
//
// Threads: both run on the calling thread and its OpenMP team: SD_Deform reduces the layers
// and matches the photos' pairs side by side (a layer or a photo per thread, each cached layer
// touched by one thread), SD_Resample shares the rows of a band among the threads; the results
// do not depend on their number.
#include <vector>

#include "render/deform/struct_deform_data.h"
#include "render/records/render_listeners.h"
#include "render/records/render_records.h"

namespace zedadudazev::PanoStructDeform {

// Fills `data` from the layers (8-bit, at least two, none smaller than the first). `masks`
// is read when it holds one seam mask per layer; otherwise it is replaced by the working-size
// mosaic masks computed here, and on a later run by the working masks the first run made. A
// later run on the same layers recomputes only what depends on the strength, so that it gives
// what a first run with its strength gives; a record last filled for another layer count or
// working size starts afresh.
// False for fewer than two layers. A cancel throws std::runtime_error "SD_deform cancelled!".
bool SD_Deform(const std::vector<RenderImage8>& images, StructDeformData& data,
               std::vector<MaskImageRef<vigra::UInt8>>& masks,
               SD_Deform_ProgressListener* listener);

// Warps the layers marked in the record and copies the others into `output` (replaced) at the
// first layer's size. False for fewer than two layers or another layer count than the
// record's. The 8-bit form reports progress per layer and throws std::runtime_error
// "SD_Resample cancelled!" on a cancel after the layer in progress.
bool SD_Resample(const std::vector<RenderImage8>& images, const StructDeformData& data,
                 std::vector<RenderImage8>& output, SD_Resample_ProgressListener* listener);
bool SD_Resample(const std::vector<RenderImage16>& images, const StructDeformData& data,
                 std::vector<RenderImage16>& output);

void NotifyProgress(SD_Deform_ProgressListener* listener, unsigned int percent);
void CheckDeformCancelled(SD_Deform_ProgressListener* listener);
void CheckResampleCancelled(SD_Resample_ProgressListener* listener);

// One layer resampled through a working-size field (workWidth x workHeight pairs) scaled by
// `scale` (working over output pixels). The target must have the source's size and be black
// and transparent where nothing is written.
void WarpImage(const RenderImage8& source, RenderImage8& target, float scale, const float* field,
               int workWidth, int workHeight);
void WarpImage(const RenderImage16& source, RenderImage16& target, float scale, const float* field,
               int workWidth, int workHeight);

}  // namespace zedadudazev::PanoStructDeform
