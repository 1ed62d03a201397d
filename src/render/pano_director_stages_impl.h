#pragma once
// The director's calls into its working-scale stages. The colour-gain workspace is here; the
// working-scale projection, overlaps, colour correction and smart seams have their own files
// (director_stages_impl.h, compiled once per sample type). The graph-cut seams and feather
// masks arrive with their own stages and until then leave the director as it is: the job
// keeps the smart seams' masks or hands back empty ones, and gets no feather weights.
#include "render/pano_director.h"

template <class T>
void PanoDirector<T>::SetupGainSolver() {
  gainSolver.Allocate(static_cast<int>(imageCount));
}

template <class T>
void PanoDirector<T>::FindGraphCutSeams() {}

template <class T>
void PanoDirector<T>::CreateFeatherMasks() {}
