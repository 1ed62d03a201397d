// The working-scale stages of the 8-bit director.
#include "render/stages/stages_impl.h"

VQ_DIRECTOR_STAGE_INSTANCES(vigra::UInt8)
