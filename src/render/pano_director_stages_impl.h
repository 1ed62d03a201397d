#pragma once
// The director's calls into its working-scale stages. The colour-gain workspace is real; the
// working-scale projection, overlaps, colour correction, seams and feather masks arrive with
// their own stages and until then leave the director as it is: the job keeps the caller's
// seam masks (or hands back empty ones), unit colour gains and no feather weights.
#include "render/pano_director.h"

template <class T>
void PanoDirector<T>::SetupGainSolver() {
  gainSolver.Allocate(static_cast<int>(imageCount));
}

template <class T>
bool PanoDirector<T>::ProjectZoomedImages() {
  return true;
}

template <class T>
bool PanoDirector<T>::FindOverlaps() {
  return true;
}

// No colour correction ran, so no corrected gains are claimed.
template <class T>
bool PanoDirector<T>::CorrectColorGains() {
  return false;
}

template <class T>
void PanoDirector<T>::FindSmartSeams() {}

template <class T>
void PanoDirector<T>::FindGraphCutSeams() {}

template <class T>
void PanoDirector<T>::CreateFeatherMasks() {}
