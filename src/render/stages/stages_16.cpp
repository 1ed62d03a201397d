// The working-scale stages of the 16-bit director.
#include "render/stages/stages_impl.h"

VQ_DIRECTOR_STAGE_INSTANCES(vigra::UInt16)
