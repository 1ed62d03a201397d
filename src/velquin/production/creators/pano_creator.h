#pragma once
// The one interface through which documents and output jobs turn the current panorama into
// files, whatever the pixels come from (the stitch project's photos, or an imported finished
// panorama). A job takes its own Clone, sets the clone's `progress`, calls one operation on
// its executer thread and deletes the clone. Operations throw std::runtime_error on failure.
#include <cstdint>

#include <wx/arrstr.h>
#include <wx/image.h>
#include <wx/string.h>

#include "velquin/production/core/pano_output_spec.h"
#include "velquin/production/run/progress_control.h"

namespace velquin {

class PanoCreator {
 public:
  virtual ~PanoCreator() = default;

  // One panorama file. `cropEdges` (two values, may be null) is filled by the render.
  virtual void CreatePano(const wxString& path, const wxString& compression,
                          const PanoOutputSpec& spec, int32_t* cropEdges, int bitDepth,
                          float resolution, const wxImage& zenithLogo, const wxImage& nadirLogo,
                          int zenithAngle, int nadirAngle) = 0;

  // A layered 8-bit PSD file; a creator without layers writes nothing.
  virtual void CreateLayers(const wxString& path, const PanoOutputSpec& spec, int32_t* cropEdges,
                            int bitDepth, const wxImage& zenithLogo, const wxImage& nadirLogo,
                            int zenithAngle, int nadirAngle) {
    (void)path, (void)spec, (void)cropEdges, (void)bitDepth, (void)zenithLogo, (void)nadirLogo,
        (void)zenithAngle, (void)nadirAngle;
  }

  // Six face files, paths in face order front, right, back, left, top, bottom.
  virtual void CreateCubeFaces(const wxArrayString& facePaths, const wxString& compression,
                               const PanoOutputSpec& spec, int bitDepth, float resolution,
                               const wxImage& zenithLogo, const wxImage& nadirLogo,
                               int zenithAngle, int nadirAngle) = 0;

  virtual void CreateMultiResolution(const wxString& tileFolder, const wxString& compression,
                                     const PanoOutputSpec& spec, int bitDepth,
                                     const wxImage& zenithLogo, const wxImage& nadirLogo,
                                     int zenithAngle, int nadirAngle) = 0;

  // A published tour's scene in both forms: the single image at `path` and the tiles into
  // `tileFolder`, at one size. This base makes each on its own; a creator that renders its
  // panorama derives both from one render.
  virtual void CreateScene(const wxString& path, const wxString& tileFolder,
                           const wxString& compression, const PanoOutputSpec& spec, int bitDepth,
                           float resolution, const wxImage& zenithLogo, const wxImage& nadirLogo,
                           int zenithAngle, int nadirAngle) {
    int s = 0, e = 100;
    if (progress) progress->GetRange(&s, &e);
    int32_t cropEdges[2] = {0, 0};
    if (progress) progress->SetRange(s, s + (e - s) / 2);
    CreatePano(path, compression, spec, cropEdges, bitDepth, resolution, zenithLogo, nadirLogo,
               zenithAngle, nadirAngle);
    if (progress) progress->SetRange(s + (e - s) / 2, e);
    CreateMultiResolution(tileFolder, compression, spec, bitDepth, zenithLogo, nadirLogo,
                          zenithAngle, nadirAngle);
    if (progress) progress->SetRange(s, e);
  }

  // A new heap copy owned by the caller; it must work after this creator is gone.
  virtual PanoCreator* Clone() const = 0;

  // The panorama preview the creator carries (may be invalid).
  virtual wxImage GetImage() const = 0;

  // Not owned; null means no progress reports and never cancelled.
  PanoCreatorProgressControl* progress = nullptr;
};

}  // namespace velquin
