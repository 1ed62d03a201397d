#pragma once
// The layered render entries: one call blends panorama-sized layers (one per photo, as the
// layers mode of the pano-creation interface renders them) into one panorama through an engine
// on the stack, which is released on every way out ("\tRelease LayersPanoRender Engine in
// success!\n" is printed also when an exception passes). The output is resized to the layers'
// size and filled: colour, and full alpha where a layer's mosaic mask and its alpha both hold.
//
// False for fewer than two layers, for a mask list that is neither empty nor one per layer, or
// when every layer executor failed. A cancelling listener makes the 8-bit call throw
// std::runtime_error "LAYER-PanoRender cancelled!".
//
// Threads: each call runs on the calling thread (OpenMP inside).
#include <vector>

#include <vigra/sized_int.hxx>

#include "oclgpubaseitem/gpu_device_info.h"
#include "render/layered/layers_engine.h"
#include "render/records/render_listeners.h"
#include "render/records/render_records.h"

// mosaicMasks may be null or empty: the engine then computes them from the layers.
bool LayersPanoRender_8bit(std::vector<RenderImage8>& layers, RenderImage8& output,
                           std::vector<MaskImageRef<vigra::UInt8>>* mosaicMasks,
                           zedadudazev::PanoRender::LayersPanoRenderProgressListener* listener,
                           GpuDeviceInfo* gpu);

// The 16-bit render always computes its mosaic masks and runs without progress or
// cancellation: the masks and the listener are accepted and not read.
bool LayersPanoRender_16bit(std::vector<RenderImage16>& layers, RenderImage16& output,
                            std::vector<MaskImageRef<vigra::UInt16>>* mosaicMasks,
                            zedadudazev::PanoRender::LayersPanoRenderProgressListener* listener,
                            GpuDeviceInfo* gpu);

// Prints the release line and releases the engine.
template <class T>
void ReleaseLayersPanoRenderEngine(LayersPanoRenderEngine<T>& engine);

extern template void ReleaseLayersPanoRenderEngine(LayersPanoRenderEngine<vigra::UInt8>&);
extern template void ReleaseLayersPanoRenderEngine(LayersPanoRenderEngine<vigra::UInt16>&);
