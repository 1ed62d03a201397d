/*
 * Both strings are fixed when this unit is compiled, not at link time.
 */
#include "velquin/app/build_stamp.h"

namespace velquin {
const char* BuildDate() { return __DATE__; }
const char* BuildTime() { return __TIME__; }
}  // namespace velquin
