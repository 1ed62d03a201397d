#pragma once
// The render-mode fallback loop of a prepared director: it tries the planned rendering modes in
// order (GPU whole-image, GPU strip-wise, CPU whole-image, CPU strip-wise, always ending with CPU
// strip-wise), builds one executor per attempt and stops at the first that both initialises and
// executes, or at a failed one that freed the photos. A forced mode skips every other one. Each
// attempt starts from cleared outputs, so a failed one leaves nothing behind.
//
// Threads: runs on the job's thread; at most one executor lives at a time.
#include <functional>

#include "render/executors/pano_executor.h"

namespace VigraPanoRender {

// Builds the executor of one mode; null counts as a failed mode.
template <class T>
using ExecutorFactory = std::function<PanoExecutorPtr<T>(int mode, PanoDirector<T>& director)>;

// True when one mode rendered the panorama into the director's outputs; false when every planned
// mode was skipped or failed. Throws std::runtime_error "PanoRender cancelled!" when the
// listener cancels (also when a cancelled attempt had answered false). The factory defaults
// to CreatePanoCreationExecutor.
template <class T>
bool RenderWithModeFallback(PanoDirector<T>& director, const ExecutorFactory<T>& factory = {});

}  // namespace VigraPanoRender
