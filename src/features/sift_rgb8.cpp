/*
 * Emits the SIFT detection code for 8-bit RGB sources, plain or cached, in one translation unit;
 * each signature must match a template from the included header or the build fails.
 */
#include "features/sift_impl.h"

namespace VQ::Features {
template bool DetectSiftFeatures<RGB8Image, RGB8Image>(const RGB8Image&, RGB8Image&,
                                                       std::vector<SiftFeature>&, unsigned);
template bool DetectSiftFeatures<RGB8Image>(const RGB8Image&, std::vector<SiftFeature>&, unsigned);
// Source and second image types are deduced separately, so this mixed pair is a different instance
// from the one above.
template bool DetectSiftFeatures<CachedRGB8Image, RGB8Image>(const CachedRGB8Image&, RGB8Image&,
                                                             std::vector<SiftFeature>&, unsigned);
template bool DetectSiftFeatures<CachedRGB8Image>(const CachedRGB8Image&,
                                                  std::vector<SiftFeature>&, unsigned);
// The workspace is a non-const reference owned by the caller, and these overloads take no second
// image.
template bool DetectSiftFeatures<RGB8Image>(const RGB8Image&, std::vector<SiftFeature>&, unsigned,
                                           SiftWorkspace&);
template bool DetectSiftFeatures<CachedRGB8Image>(const CachedRGB8Image&, std::vector<SiftFeature>&,
                                                  unsigned, SiftWorkspace&);
}  // namespace VQ::Features
