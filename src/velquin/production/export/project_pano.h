#pragma once
// The entry through which every stitched panorama file is produced: renders the project's
// photos (MakePanoImp) into a cached RGB image with alpha at 8 or 16 bits per channel and writes
// it (pano_export.h). MakePano writes three bands, after pasting the zenith and nadir logos on
// spherical and cube outputs, and reports the field of view and the rendered crop edges;
// MakePanoWithAlpha writes the alpha as a fourth band and takes no logos.
//
// Checks before anything is set up: a side below 20 throws std::runtime_error "each side of
// the panorama must be greater than (or equal to) 20", bit depth 32 "32 bit is not support
// now", any other depth but 8 and 16 "bit error". Everything the render and the export throw
// passes through. The cached-image pool is set up for the call (CacheFileInit) and given back
// at its end. `forcedMode` forces a render mode (0..3; -1 lets the memory plan choose).
//
// MakeCubeFaces and MakeMultiResolution (the vq_production_cube library, cube/) write a cube
// panorama as six face files, and the multi-resolution tile folder of a sphere, cylinder or
// cube (cube/project_pano_cube.cpp tells their steps and errors).
//
// Threads: the calling thread (a job's executer), OpenMP workers and maybe a GPU inside.
#include <cstdint>
#include <vector>

#include <wx/arrstr.h>
#include <wx/image.h>
#include <wx/string.h>

#include "datamodel/records.h"
#include "oclgpubaseitem/gpu_device_info.h"
#include "velquin/optimize/optimizer_params.h"
#include "velquin/production/core/pano_output_spec.h"
#include "velquin/production/run/progress_control.h"
#include "velquin/verodedi/vero_dedi_operation.h"

namespace velquin {

class ProjectPano {
 public:
  // `hfov` and `cropEdges` (right, bottom; 8-bit renders only) may be null; an invalid logo
  // picture means no logo there; `progress` may be null.
  static void MakePano(const std::vector<SourceImage>& images,
                       const std::vector<ImageParam>& params,
                       const std::vector<ShiftParam>& shifts,
                       const std::vector<VeroDediOperation>& edits,
                       const std::vector<GpuDeviceInfo>& gpus, CommParam& comm,
                       const PanoOutputSpec& spec, const OptimizerParams& optimizer,
                       const wxString& path, const wxString& compression, int bitDepth,
                       float resolution, double* hfov, int32_t* cropEdges,
                       const wxImage& zenithLogo, const wxImage& nadirLogo, int zenithAngle,
                       int nadirAngle, PanoCreatorProgressControl* progress, int forcedMode = -1);

  static void MakePanoWithAlpha(const std::vector<SourceImage>& images,
                                const std::vector<ImageParam>& params,
                                const std::vector<ShiftParam>& shifts,
                                const std::vector<VeroDediOperation>& edits,
                                const std::vector<GpuDeviceInfo>& gpus, CommParam& comm,
                                const PanoOutputSpec& spec, const OptimizerParams& optimizer,
                                const wxString& path, const wxString& compression, int bitDepth,
                                float resolution, PanoCreatorProgressControl* progress,
                                int forcedMode = -1);

  // `facePaths`: six paths in face order (front, right, back, left, top, bottom).
  static void MakeCubeFaces(const std::vector<SourceImage>& images,
                            const std::vector<ImageParam>& params,
                            const std::vector<ShiftParam>& shifts,
                            const std::vector<VeroDediOperation>& edits,
                            const std::vector<GpuDeviceInfo>& gpus, CommParam& comm,
                            const PanoOutputSpec& spec, const OptimizerParams& optimizer,
                            const wxArrayString& facePaths, const wxString& compression,
                            int bitDepth, float resolution, const wxImage& zenithLogo,
                            const wxImage& nadirLogo, int zenithAngle, int nadirAngle,
                            PanoCreatorProgressControl* progress);

  static void MakeMultiResolution(const std::vector<SourceImage>& images,
                                  const std::vector<ImageParam>& params,
                                  const std::vector<ShiftParam>& shifts,
                                  const std::vector<VeroDediOperation>& edits,
                                  const std::vector<GpuDeviceInfo>& gpus, CommParam& comm,
                                  const PanoOutputSpec& spec, const OptimizerParams& optimizer,
                                  const wxString& tileFolder, const wxString& compression,
                                  int bitDepth, const wxImage& zenithLogo,
                                  const wxImage& nadirLogo, int zenithAngle, int nadirAngle,
                                  PanoCreatorProgressControl* progress);

  // The single file at `path` (as MakePano writes it) and the tile folder (as
  // MakeMultiResolution writes it) from one render: the tiles take the cube strip made of the
  // rendered panorama before its logos, the file the panorama with its logos. Their steps
  // report within the first and the second half of the window after the render's 35 %.
  static void MakeScene(const std::vector<SourceImage>& images,
                        const std::vector<ImageParam>& params,
                        const std::vector<ShiftParam>& shifts,
                        const std::vector<VeroDediOperation>& edits,
                        const std::vector<GpuDeviceInfo>& gpus, CommParam& comm,
                        const PanoOutputSpec& spec, const OptimizerParams& optimizer,
                        const wxString& path, const wxString& tileFolder,
                        const wxString& compression, int bitDepth, float resolution,
                        const wxImage& zenithLogo, const wxImage& nadirLogo, int zenithAngle,
                        int nadirAngle, PanoCreatorProgressControl* progress);
};

}  // namespace velquin
