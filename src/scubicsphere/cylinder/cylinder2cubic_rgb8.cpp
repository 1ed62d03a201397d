// CylinderToCubic for RGB pixels of 8-bit channels.
#include "scubicsphere/cylinder/cylinder2cubic_impl.h"

template class CylinderToCubic<vigra::RGBValue<unsigned char>>;
