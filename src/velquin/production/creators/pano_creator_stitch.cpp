/*
 * Turns one stored stitch project into its outputs by handing the same photos, parameters, shifts,
 * devices and edits to ProjectPano, which renders and writes. The constructor fills this state and
 * the output methods leave it as it was, so they can be called in any order and repeatedly. Each
 * passes a fresh copy of the common parameters, since the render may write to them, and the
 * inherited `progress` as it stands. Exceptions from ProjectPano go through to the caller.
 */
#include "velquin/production/creators/pano_creator_stitch.h"

#include "velquin/production/export/project_pano.h"
#include "velquin/verodedi/vero_dedi_snapshot.h"

namespace velquin {

// The snapshot is made here, so `edits_` is never null and the output methods dereference it
// without a test.
PanoCreatorStitchImp::PanoCreatorStitchImp(const std::vector<SourceImage>& images,
                                           const std::vector<ImageParam>& params,
                                           const std::vector<ShiftParam>& shifts,
                                           const std::vector<GpuDeviceInfo>& gpus,
                                           const CommParam& comm,
                                           const std::vector<VeroDediOperation>& edits,
                                           const OptimizerParams* optimizer)
    : images_(images),
      params_(params),
      shifts_(shifts),
      gpus_(gpus),
      comm_(comm),
      edits_(std::make_shared<const VeroDediSnapshot>(edits, VeroDediSnapshot::kCarryAll)) {
  // Copied by value: the pointer is not kept, and the caller's object may go after construction.
  if (optimizer) optimizer_ = *optimizer;
}

// The picture is copied, not shared: the clone lives on an executer thread.
PanoCreatorStitchImp::PanoCreatorStitchImp(const PanoCreatorStitchImp& other)
    : PanoCreator(other),
      images_(other.images_),
      params_(other.params_),
      shifts_(other.shifts_),
      gpus_(other.gpus_),
      comm_(other.comm_),
      optimizer_(other.optimizer_),
      edits_(other.edits_),
      image_(other.image_.IsOk() ? other.image_.Copy() : wxImage()) {}

// The caller owns the returned object and must delete it.
PanoCreator* PanoCreatorStitchImp::Clone() const { return new PanoCreatorStitchImp(*this); }

void PanoCreatorStitchImp::CreatePano(const wxString& path, const wxString& compression,
                                      const PanoOutputSpec& spec, int32_t* cropEdges,
                                      int bitDepth, float resolution, const wxImage& zenithLogo,
                                      const wxImage& nadirLogo, int zenithAngle, int nadirAngle) {
  CommParam comm = comm_;  // masks the render records stay in the copy
  // The address is needed for the call; the value is not read afterwards and does not reach the
  // caller.
  double hfov = 0;
  ProjectPano::MakePano(images_, params_, shifts_, edits_->operations(), gpus_, comm, spec,
                        optimizer_, path, compression, bitDepth, resolution, &hfov, cropEdges,
                        zenithLogo, nadirLogo, zenithAngle, nadirAngle, progress);
}

// `spec` describes the whole strip, not one face. With 6144 x 1024 each face is 1024 x 1024, and
// the third path gets the columns from 2048 to 3071. The list must hold six paths in strip order;
// another count is refused before the render.
void PanoCreatorStitchImp::CreateCubeFaces(const wxArrayString& facePaths,
                                           const wxString& compression,
                                           const PanoOutputSpec& spec, int bitDepth,
                                           float resolution, const wxImage& zenithLogo,
                                           const wxImage& nadirLogo, int zenithAngle,
                                           int nadirAngle) {
  // MakeCubeFaces takes this by non-const reference; passing `comm_` itself would let one output
  // change the start of the next.
  CommParam comm = comm_;
  ProjectPano::MakeCubeFaces(images_, params_, shifts_, edits_->operations(), gpus_, comm, spec,
                             optimizer_, facePaths, compression, bitDepth, resolution, zenithLogo,
                             nadirLogo, zenithAngle, nadirAngle, progress);
}

// Takes no print resolution, as the tiler is given just a folder and a compression. A little
// planet is rendered before its type is refused, so a caller that wants to spare that time has to
// test the type first.
void PanoCreatorStitchImp::CreateMultiResolution(const wxString& tileFolder,
                                                 const wxString& compression,
                                                 const PanoOutputSpec& spec, int bitDepth,
                                                 const wxImage& zenithLogo,
                                                 const wxImage& nadirLogo, int zenithAngle,
                                                 int nadirAngle) {
  CommParam comm = comm_;
  ProjectPano::MakeMultiResolution(images_, params_, shifts_, edits_->operations(), gpus_, comm,
                                   spec, optimizer_, tileFolder, compression, bitDepth,
                                   zenithLogo, nadirLogo, zenithAngle, nadirAngle, progress);
}

// Both results come from one render, which calling CreatePano and CreateMultiResolution in turn
// would do twice. The same compression string serves the file and the tiles. The file is written
// before the tiles, so it stays at `path` when the tiling fails or is cancelled.
void PanoCreatorStitchImp::CreateScene(const wxString& path, const wxString& tileFolder,
                                       const wxString& compression, const PanoOutputSpec& spec,
                                       int bitDepth, float resolution, const wxImage& zenithLogo,
                                       const wxImage& nadirLogo, int zenithAngle,
                                       int nadirAngle) {
  CommParam comm = comm_;
  ProjectPano::MakeScene(images_, params_, shifts_, edits_->operations(), gpus_, comm, spec,
                         optimizer_, path, tileFolder, compression, bitDepth, resolution,
                         zenithLogo, nadirLogo, zenithAngle, nadirAngle, progress);
}

}  // namespace velquin
