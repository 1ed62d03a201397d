#pragma once
// The creator of an imported, finished panorama: its raw cache file (headerless RGB rows of 8,
// 16 or 32 bits per channel) is read again, given the edit list (a sphere on loading, a cube
// strip once turned into a sphere), converted between sphere and cube strip (a cylinder only
// into tiles), resized, given its logos and written: one file, a one-layer PSD ("layer1", fully
// opaque), six cube faces or the multi-resolution tile folder. Nothing is rendered.
//
// Checks of every operation, in order (S the cache's depth, D the requested one, T the
// source's projection, t the requested one): "src pano bit error", "dest pano bit error",
// "dest pano bit should no more than src pano bit", then the projection: one file and the PSD
// take T = t, sphere to cube strip or cube strip to sphere, else "operation is not support";
// the faces a sphere or a cube strip, else "operation is not support"; tiles a sphere, cube
// strip or cylinder, else "pano type error". A 32-bit cache, and D = 32, give "not support":
// production works at 8 or 16 bits, and 16 bits become 8 by the depth conversion, never by
// the exporter's stretch. Conversions fail with "convert sphere to cubic error", "convert cubic
// to sphere error", "convert cylinder to cubic error", "multi res crop image error",
// "cubic to multi-resolution error."; a crop or face outside the picture with
// vigra::PreconditionViolation "srcImageRange(): ROI rectangle outside image."; a cancel with
// "Canceled"; a PSD that cannot be written with "PSD file has not been generated completely,
// try a smaller size or TIFF format".
//
// Threads: one thread at a time; a Clone owns deep copies (the preview picture included).
#include <vector>

#include <wx/image.h>
#include <wx/string.h>

#include "velquin/production/creators/pano_creator.h"
#include "velquin/verodedi/vero_dedi_operation.h"

namespace velquin {

class PanoCreatorImportImp : public PanoCreator {
 public:
  // `type` 0 sphere, 1 cube strip, 2 cylinder, 3 little planet; `hfov` whole degrees (a
  // cylinder's field of view).
  PanoCreatorImportImp(const wxString& sourcePath, int bitDepth, int width, int height, int type,
                       int hfov, const std::vector<VeroDediOperation>& edits);
  PanoCreatorImportImp(const PanoCreatorImportImp& other);
  PanoCreatorImportImp& operator=(const PanoCreatorImportImp&) = delete;

  // No progress; not cancellable.
  void CreatePano(const wxString& path, const wxString& compression, const PanoOutputSpec& spec,
                  int32_t* cropEdges, int bitDepth, float resolution, const wxImage& zenithLogo,
                  const wxImage& nadirLogo, int zenithAngle, int nadirAngle) override;
  // 85, then the window's end.
  void CreateLayers(const wxString& path, const PanoOutputSpec& spec, int32_t* cropEdges,
                    int bitDepth, const wxImage& zenithLogo, const wxImage& nadirLogo,
                    int zenithAngle, int nadirAngle) override;
  // 5, 35, 45, then 54, 63 ... 99 after each face.
  void CreateCubeFaces(const wxArrayString& facePaths, const wxString& compression,
                       const PanoOutputSpec& spec, int bitDepth, float resolution,
                       const wxImage& zenithLogo, const wxImage& nadirLogo, int zenithAngle,
                       int nadirAngle) override;
  void CreateMultiResolution(const wxString& tileFolder, const wxString& compression,
                             const PanoOutputSpec& spec, int bitDepth, const wxImage& zenithLogo,
                             const wxImage& nadirLogo, int zenithAngle, int nadirAngle) override;
  PanoCreator* Clone() const override;
  wxImage GetImage() const override { return image_; }
  void SetImage(const wxImage& image) { image_ = image.IsOk() ? image.Copy() : wxImage(); }

  // What the operations share; public for the per-depth steps in the implementation.
  struct Source {
    wxString path;
    int bitDepth;
    int width;
    int height;
    int type;
    int hfov;
    std::vector<VeroDediOperation> edits;
  };
  enum class Operation { kPano, kLayers, kFaces, kTiles };

 private:
  void Check(Operation operation, int bitDepth, int requestedType) const;
  // False when the operation is to stop (cancelled); true without a control.
  bool StepProgress(int percent);

  Source source_;
  wxImage image_;
};

}  // namespace velquin
