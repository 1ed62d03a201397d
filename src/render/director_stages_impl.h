/*
 * Collects the stage definitions of PanoDirector and offers one macro that forces their
 * compilation for a chosen sample type. A source file includes this header and expands the macro
 * with its type; the member code then lands in that object file, where callers that see only the
 * declarations can link to it.
 */
#pragma once
// The director's working-scale stages (projection and overlaps, colour correction, smart
// seams), compiled once per sample type by director_stages_8.cpp and director_stages_16.cpp.
#include "render/director_color_impl.h"
#include "render/director_seams_impl.h"
#include "render/director_zoom_impl.h"

// Each entry must match the member's declaration exactly, or the expansion does not compile. A
// stage member called from a file that cannot see its definition needs an entry here, otherwise
// the link fails. Expand it only once per type in the whole program, because a second explicit
// instantiation breaks the one-definition rule.
#define VQ_DIRECTOR_STAGE_INSTANCES(T)                                                         \
  template void PanoDirector<T>::ProjectZoomedPhoto(int, bool, RgbImage&, Mask&);              \
  template bool PanoDirector<T>::ProjectZoomedImages();                                        \
  template bool PanoDirector<T>::FindOverlaps();                                               \
  template bool PanoDirector<T>::GetZoomedSeamMask(int, Mask&);                                \
  template bool PanoDirector<T>::GetZoomedImageMask(int, Mask&);                               \
  template bool PanoDirector<T>::GetZoomedMask(int, const std::vector<Mask>&, bool, Mask&);    \
  template bool PanoDirector<T>::SampleColorPair(int, int);                                    \
  template bool PanoDirector<T>::CorrectColorGains();                                          \
  template void PanoDirector<T>::FindSmartSeams();                                             \
  template void PanoDirector<T>::ShiftSeamMasks(bool);                                         \
  template bool PanoDirector<T>::FindPairSeamPath(int, int);                                   \
  template bool PanoDirector<T>::FindPairSeamOrdered(int, int);                                \
  template bool PanoDirector<T>::ApplySeamPaths(int);                                          \
  template bool PanoDirector<T>::ApplyEditedMask(int);                                         \
  template void PanoDirector<T>::ForceSeamPixel(int, int, int);                                \
  template bool PanoDirector<T>::ResolveSeamLabels();                                          \
  template void PanoDirector<T>::ResolveSeamPixel(int, int, int, int, std::vector<int>&,       \
                                                  std::vector<int>&);
