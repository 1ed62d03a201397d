// The in-memory instances, compiled once here so the library checks them; callers still
// inline the template.
#include "render/projection/sampler.h"

#include <vigra/basicimage.hxx>

using Rgb8Image = vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>;
using Rgb16Image = vigra::BasicImage<vigra::RGBValue<vigra::UInt16>>;

// The template arguments are deduced from this parameter list, so it has to match the template's
// signature. Channels are limited to 255 here: a sample of 200 with gain 1.5 gives 255.
template Rgb8Image::value_type SampleBilinearRGB(Rgb8Image::const_traverser,
                                                 Rgb8Image::const_traverser,
                                                 Rgb8Image::ConstAccessor, double, double, float,
                                                 float, float);
// Same body with 16-bit channels, limited to 65535: 40000 with gain 2 gives 65535.
template Rgb16Image::value_type SampleBilinearRGB(Rgb16Image::const_traverser,
                                                  Rgb16Image::const_traverser,
                                                  Rgb16Image::ConstAccessor, double, double, float,
                                                  float, float);
