#pragma once
// The creator of the stitch project: every output is rendered from the enabled photos and
// their optimised parameters. One file, six faces and the tile folder go through ProjectPano;
// the layered PSD holds one layer per photo for a sphere or a cylinder (each photo projected
// alone, at the canvas's top-left corner, with its alpha as the transparency channel) and one
// layer of the whole panorama for a cube strip or a little planet.
//
// CreateLayers failures (std::runtime_error): a side below 20 "each side of the panorama must
// be greater than (or equal to) 20", a cancel "Canceled" (no file is made), a render without
// layers "Create layer failed", an output that cannot be created "Create file error", a
// writer failure "PSD file has not been generated completely, try a smaller size or TIFF
// format"; whatever the renders throw passes through.
//
// The edit list is copied when the creator is made (what its records point to included), so the
// list it came from may go at once; clones share that copy, which nobody changes.
//
// Threads: one thread at a time; jobs work on their own Clone, which owns deep copies of the
// preview picture (wxImage reference counts are not atomic) and of every list.
#include <memory>
#include <vector>

#include <wx/image.h>

#include "datamodel/records.h"
#include "oclgpubaseitem/gpu_device_info.h"
#include "velquin/optimize/optimizer_params.h"
#include "velquin/production/creators/pano_creator.h"
#include "velquin/verodedi/vero_dedi_operation.h"

class VeroDediSnapshot;

namespace velquin {

class PanoCreatorStitchImp : public PanoCreator {
 public:
  // `optimizer` may be null (default parameters then).
  PanoCreatorStitchImp(const std::vector<SourceImage>& images,
                       const std::vector<ImageParam>& params,
                       const std::vector<ShiftParam>& shifts,
                       const std::vector<GpuDeviceInfo>& gpus, const CommParam& comm,
                       const std::vector<VeroDediOperation>& edits,
                       const OptimizerParams* optimizer);
  PanoCreatorStitchImp(const PanoCreatorStitchImp& other);
  PanoCreatorStitchImp& operator=(const PanoCreatorStitchImp&) = delete;

  void CreatePano(const wxString& path, const wxString& compression, const PanoOutputSpec& spec,
                  int32_t* cropEdges, int bitDepth, float resolution, const wxImage& zenithLogo,
                  const wxImage& nadirLogo, int zenithAngle, int nadirAngle) override;
  // The bit depth and the logos are not used: the layers are 8-bit photos as rendered.
  void CreateLayers(const wxString& path, const PanoOutputSpec& spec, int32_t* cropEdges,
                    int bitDepth, const wxImage& zenithLogo, const wxImage& nadirLogo,
                    int zenithAngle, int nadirAngle) override;
  void CreateCubeFaces(const wxArrayString& facePaths, const wxString& compression,
                       const PanoOutputSpec& spec, int bitDepth, float resolution,
                       const wxImage& zenithLogo, const wxImage& nadirLogo, int zenithAngle,
                       int nadirAngle) override;
  void CreateMultiResolution(const wxString& tileFolder, const wxString& compression,
                             const PanoOutputSpec& spec, int bitDepth, const wxImage& zenithLogo,
                             const wxImage& nadirLogo, int zenithAngle, int nadirAngle) override;
  // One render: ProjectPano::MakeScene.
  void CreateScene(const wxString& path, const wxString& tileFolder, const wxString& compression,
                   const PanoOutputSpec& spec, int bitDepth, float resolution,
                   const wxImage& zenithLogo, const wxImage& nadirLogo, int zenithAngle,
                   int nadirAngle) override;
  PanoCreator* Clone() const override;
  wxImage GetImage() const override { return image_; }

  // The preview picture the publish command attaches (kept as a deep copy).
  void SetImage(const wxImage& image) { image_ = image.IsOk() ? image.Copy() : wxImage(); }

 private:
  std::vector<SourceImage> images_;
  std::vector<ImageParam> params_;
  std::vector<ShiftParam> shifts_;
  std::vector<GpuDeviceInfo> gpus_;
  CommParam comm_;
  OptimizerParams optimizer_;
  std::shared_ptr<const VeroDediSnapshot> edits_;
  wxImage image_;
};

}  // namespace velquin
