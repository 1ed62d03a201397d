// CylinderToCubic for RGB pixels of 16-bit channels.
#include "scubicsphere/cylinder/cylinder2cubic_impl.h"

template class CylinderToCubic<vigra::RGBValue<unsigned short>>;
