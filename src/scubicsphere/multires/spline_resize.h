#pragma once
// VIGRA's resizeImageSplineInterpolation with its cubic B-spline, pixel for pixel, without the
// kernels no line reads. VIGRA makes one resampling kernel for each step of the period of the
// size ratio, the least common multiple of its two terms: 130305 kernels, each allocated, for a
// 512-pixel tile halved to 256, of which a line reads 256. Its lines use the kernels one after
// the other, so those past a line's length are never reached and need not exist; the
// prefilter, the smoothing and the convolutions are VIGRA's own, in its order.
// Inline; re-entrant.
#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vigra/basicimage.hxx>
#include <vigra/error.hxx>
#include <vigra/recursiveconvolution.hxx>
#include <vigra/resampling_convolution.hxx>
#include <vigra/splines.hxx>
#include <vigra/utilities.hxx>

namespace VQ::SCubicSphere::detail {

// The kernels a line of `size` outputs reads out of a period of `period`.
inline int KernelsRead(int numerator, int denominator, int size) {
  const long long period = std::lcm(static_cast<long long>(std::abs(numerator)),
                                    static_cast<long long>(std::abs(denominator)));
  return static_cast<int>(std::max<long long>(1, std::min<long long>(period, size)));
}

template <class SrcIterator, class SrcAccessor, class DestIterator, class DestAccessor>
void ResizeCubicSpline(vigra::triple<SrcIterator, SrcIterator, SrcAccessor> src,
                       vigra::triple<DestIterator, DestIterator, DestAccessor> dest) {
  SrcIterator srcIter = src.first;
  DestIterator destIter = dest.first;
  const SrcAccessor srcAcc = src.third;
  const DestAccessor destAcc = dest.third;
  const int widthOld = src.second.x - src.first.x, heightOld = src.second.y - src.first.y;
  const int widthNew = dest.second.x - dest.first.x, heightNew = dest.second.y - dest.first.y;
  vigra_precondition(widthOld > 1 && heightOld > 1,
                     "resizeImageSplineInterpolation(): Source image too small.\n");
  vigra_precondition(widthNew > 1 && heightNew > 1,
                     "resizeImageSplineInterpolation(): Destination image too small.\n");

  const vigra::BSpline<3, double> spline;
  const vigra::Rational<int> xratio(widthNew - 1, widthOld - 1);
  const vigra::Rational<int> yratio(heightNew - 1, heightOld - 1);
  const vigra::Rational<int> offset(0);
  const vigra::resampling_detail::MapTargetToSourceCoordinate xmap(xratio, offset);
  const vigra::resampling_detail::MapTargetToSourceCoordinate ymap(yratio, offset);
  constexpr double scale = 2.0;

  using Tmp = typename vigra::NumericTraits<typename SrcAccessor::value_type>::RealPromote;
  using TmpIterator = typename vigra::BasicImage<Tmp>::traverser;
  vigra::BasicImage<Tmp> tmp(widthOld, heightNew);
  vigra::BasicImage<Tmp> line(std::max(heightOld, widthOld), 1);
  const typename vigra::BasicImage<Tmp>::Accessor tmpAcc = tmp.accessor();
  const vigra::ArrayVector<double>& prefilter = spline.prefilterCoefficients();

  const typename TmpIterator::row_iterator lineTmp = line.upperLeft().rowIterator();
  vigra::ArrayVector<vigra::Kernel1D<double>> kernels;
  // One line of `before` samples prefiltered into `line`, smoothed when it shrinks, and
  // resampled into `after` samples.
  auto resample = [&](auto in, auto inAcc, int before, auto out, auto outAcc, int after,
                      const auto& map) {
    vigra::recursiveFilterLine(in, in + before, inAcc, lineTmp, line.accessor(), prefilter[0],
                               vigra::BORDER_TREATMENT_REFLECT);
    for (unsigned b = 1; b < prefilter.size(); ++b)
      vigra::recursiveFilterLine(lineTmp, lineTmp + before, line.accessor(), lineTmp,
                                 line.accessor(), prefilter[b], vigra::BORDER_TREATMENT_REFLECT);
    if (after < before)
      vigra::recursiveSmoothLine(lineTmp, lineTmp + before, line.accessor(), lineTmp,
                                 line.accessor(), (double)before / after / scale);
    vigra::resamplingConvolveLine(lineTmp, lineTmp + before, line.accessor(), out, out + after,
                                  outAcc, kernels, map);
  };

  kernels.resize(KernelsRead(yratio.numerator(), yratio.denominator(), heightNew));
  vigra::createResamplingKernels(spline, ymap, kernels);
  TmpIterator yTmp = tmp.upperLeft();
  for (int x = 0; x < widthOld; ++x, ++srcIter.x, ++yTmp.x)
    resample(srcIter.columnIterator(), srcAcc, heightOld, yTmp.columnIterator(), tmpAcc,
             heightNew, ymap);

  yTmp = tmp.upperLeft();
  kernels.resize(KernelsRead(xratio.numerator(), xratio.denominator(), widthNew));
  vigra::createResamplingKernels(spline, xmap, kernels);
  for (int y = 0; y < heightNew; ++y, ++yTmp.y, ++destIter.y)
    resample(yTmp.rowIterator(), tmp.accessor(), widthOld, destIter.rowIterator(), destAcc,
             widthNew, xmap);
}

}  // namespace VQ::SCubicSphere::detail
