// The turn of the virtual pole view towards the zenith or the nadir.
#include "render/director/pano_director.h"

bool PanoDirectorBase::SetupVirtualZenithNadirView(int which) {
  virtualViewParams.SetPitch(which == 1 ? 90.0 : -90.0);
  equirectParams.InitProjParams(virtualViewParams, virtualToPano, 1);
  equirectParams.InitProjParams(virtualViewParams, panoToVirtual, 0);
  return true;
}
