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

  // A new heap copy owned by the caller; it must work after this creator is gone.
  virtual PanoCreator* Clone() const = 0;

  // The panorama preview the creator carries (may be invalid).
  virtual wxImage GetImage() const = 0;

  // Not owned; null means no progress reports and never cancelled.
  PanoCreatorProgressControl* progress = nullptr;
};

}  // namespace velquin
