#pragma once
// The render entries: one call renders photos into one panorama through a director on the
// stack, which is released on every way out (both release lines are printed).
//
// forcedMode is a RenderMode 0..3; any other value (so -1 as panorama production passes it)
// means automatic. seamMasks may be null; when the director computes seam masks it replaces the
// vector's contents by one working-size mask per photo. The output is resized to the rendered
// area and filled; rotatedParams of the output description and the photos' gains are written.
// False after "[error] Fail to initialize the proj and blend engine!" or "[error] Fail to render
// the images!" on standard output; a cancelling listener makes the call throw
// std::runtime_error "PanoRender cancelled!", and other failures inside (allocation, image
// preconditions) pass through as exceptions too.
//
// Threads: each call runs on the calling thread (OpenMP inside); calls on different jobs may run
// at the same time.
#include <cstdint>
#include <vector>

#include "oclgpubaseitem/gpu_device_info.h"
#include "render/records/render_listeners.h"
#include "render/records/render_params.h"
#include "render/records/render_records.h"

bool PanoRender_8bit(std::vector<RenderImage8>& photos, std::vector<ImageRenderParams>& params,
                     RenderImage8& output, PanoOutputParams& outputParams,
                     zedadudazev::PanoRender::PanoRenderProgressListener* listener,
                     GpuDeviceInfo* gpu, uint32_t forcedMode,
                     std::vector<MaskImageRef<vigra::UInt8>>* seamMasks,
                     std::vector<ViewTransform>* viewTransforms);

bool PanoRender_16bit(std::vector<RenderImage16>& photos, std::vector<ImageRenderParams>& params,
                      RenderImage16& output, PanoOutputParams& outputParams,
                      zedadudazev::PanoRender::PanoRenderProgressListener* listener,
                      GpuDeviceInfo* gpu, uint32_t forcedMode,
                      std::vector<MaskImageRef<vigra::UInt16>>* seamMasks,
                      std::vector<ViewTransform>* viewTransforms);
