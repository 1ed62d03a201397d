// The layered PSD output of the stitch creator.
#include <stdexcept>

#include "velquin/production/creators/pano_creator_stitch.h"

namespace velquin {

void PanoCreatorStitchImp::CreateLayers(const wxString& path, const PanoOutputSpec& spec,
                                        int32_t* cropEdges, int bitDepth,
                                        const wxImage& zenithLogo, const wxImage& nadirLogo,
                                        int zenithAngle, int nadirAngle) {
  (void)path, (void)spec, (void)cropEdges, (void)bitDepth, (void)zenithLogo, (void)nadirLogo,
      (void)zenithAngle, (void)nadirAngle;
  throw std::runtime_error("layered PSD output is not available yet");
}

}  // namespace velquin
