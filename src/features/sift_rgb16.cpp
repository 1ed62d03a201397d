/*
 * Compiles the SIFT detection templates for 16-bit RGB images, plain and cached, so that callers
 * can link to these instances without instantiating the templates themselves.
 */
#include "features/sift_impl.h"

namespace VQ::Features {
template bool DetectSiftFeatures<RGB16Image, RGB16Image>(const RGB16Image&, RGB16Image&,
                                                       std::vector<SiftFeature>&, unsigned);
template bool DetectSiftFeatures<RGB16Image>(const RGB16Image&, std::vector<SiftFeature>&, unsigned);
// The second image is a template argument of its own: a cached source is paired with a plain
// RGB16Image here.
template bool DetectSiftFeatures<CachedRGB16Image, RGB16Image>(const CachedRGB16Image&, RGB16Image&,
                                                             std::vector<SiftFeature>&, unsigned);
template bool DetectSiftFeatures<CachedRGB16Image>(const CachedRGB16Image&,
                                                  std::vector<SiftFeature>&, unsigned);
// Same template argument as the plain overload above; the trailing SiftWorkspace parameter alone
// selects which template is instantiated.
template bool DetectSiftFeatures<RGB16Image>(const RGB16Image&, std::vector<SiftFeature>&, unsigned,
                                           SiftWorkspace&);
template bool DetectSiftFeatures<CachedRGB16Image>(const CachedRGB16Image&, std::vector<SiftFeature>&,
                                                  unsigned, SiftWorkspace&);
}  // namespace VQ::Features
