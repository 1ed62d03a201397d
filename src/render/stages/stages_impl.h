/*
 * Gathers the template bodies of the working-scale stages and offers one macro that instantiates
 * them for a given sample type. The 8-bit and 16-bit source files each include this header and use
 * the macro once, so the heavy bodies are compiled there, while other code can link against the
 * results.
 */
#pragma once
// The director's working-scale stages (projection and overlaps, colour correction, seams,
// feather masks), compiled once per sample type by stages_8.cpp and stages_16.cpp.
#include "render/stages/color_stage_impl.h"
#include "render/stages/edited_masks_impl.h"
#include "render/stages/feather_masks_impl.h"
#include "render/stages/graph_cut_seams_impl.h"
#include "render/stages/seam_labels_impl.h"
#include "render/stages/smart_seams_impl.h"
#include "render/stages/working_scale_impl.h"

// These are explicit instantiation definitions, so the bodies must be visible where the macro is
// used, and a type may be used only once in the whole program. Each signature has to match its
// member exactly; a stage member called from elsewhere but absent here can end in a link error.
// RgbImage and Mask need no qualifier, because parameter names after PanoDirector<T>:: are looked
// up in the class. The last entry brings its own semicolon, so uses of the macro have none.
#define VQ_DIRECTOR_STAGE_INSTANCES(T)                                                         \
  template void PanoDirector<T>::SetupGainSolver();                                            \
  template void PanoDirector<T>::FindGraphCutSeams();                                          \
  template void PanoDirector<T>::CreateFeatherMasks();                                         \
  template void PanoDirector<T>::ProjectZoomedPhoto(int, bool, RgbImage&, Mask&);              \
  template void PanoDirector<T>::ReadZoomedSource(int, RgbImage&, Mask&);                      \
  template void PanoDirector<T>::ProjectZoomedSource(int, const RgbImage&, const Mask&,        \
                                                     RgbImage&, Mask&);                        \
  template bool PanoDirector<T>::ProjectZoomedImages();                                        \
  template bool PanoDirector<T>::FindOverlaps();                                               \
  template bool PanoDirector<T>::GetZoomedSeamMask(int, Mask&);                                \
  template bool PanoDirector<T>::GetZoomedImageMask(int, Mask&);                               \
  template bool PanoDirector<T>::GetFeatherMask(int, Mask&);                                   \
  template bool PanoDirector<T>::GetZoomedMask(int, const std::vector<Mask>&, bool, Mask&);    \
  template bool PanoDirector<T>::SampleColorPair(int, int, std::vector<VQ::Render::ColorCorrespondence>&, std::string&);                              \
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
