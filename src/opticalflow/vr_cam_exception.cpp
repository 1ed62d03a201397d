/*
 * Defines the exception's destructor in one place, outside the class.
 */
#include "opticalflow/vr_cam_exception.h"

namespace surround360 {

VrCamException::~VrCamException() = default;

}  // namespace surround360
