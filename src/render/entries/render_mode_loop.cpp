#include "render/entries/render_mode_loop.h"

#include <cstdio>
#include <vector>

#include "render/records/console_text.h"

namespace VigraPanoRender {

namespace {

struct ModeTexts {
  const char* tryText;
  const char* successText;
  const char* skipText;
};

// Indexed by RenderMode.
const ModeTexts kModeTexts[4] = {
    {"[TRY TO USE CPU-NON-BLOCK-WISE OMP]\n", "[CPU-NON-BLOCK-WISE OMP IN SUCCESS]\n",
     "[SKIP CPU-NON-BLOCK-WISE OMP DUE TO USER'S CHOICE!]\n"},
    {"[TRY TO USE CPU-BLOCK-WISE OMP]\n", "[CPU-BLOCK-WISE OMP IN SUCCESS]\n",
     "[SKIP CPU-BLOCK-WISE OMP DUE TO USER'S CHOICE!]\n"},
    {"[TRY TO USE GPU-NON-BLOCK-WISE OCL]\n", "[GPU-NON-BLOCK-WISE OCL IN SUCCESS]\n",
     "[SKIP GPU-NON-BLOCK-WISE DUE TO USER'S CHOICE!]\n"},
    {"[TRY TO USE GPU-BLOCK-WISE OCL]\n", "[GPU-BLOCK-WISE OCL IN SUCCESS]\n",
     "[SKIP GPU-BLOCK-WISE DUE TO USER'S CHOICE!]\n"},
};

void PrintColoured(VQ::Render::ConsoleColour colour, const char* text) {
  VQ::Render::SetConsoleColour(colour);
  std::printf("%s", text);
  VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightWhite);
}

}  // namespace

template <class T>
bool RenderWithModeFallback(PanoDirector<T>& director, const ExecutorFactory<T>& factory) {
  using VQ::Render::ConsoleColour;
  auto* listener = director.renderListener;
  CheckRenderCancelled(listener);
  const std::vector<int> modes = director.renderModes;
  bool success = false;
  for (const int mode : modes) {
    CheckRenderCancelled(listener);
    if (success) break;
    // A mode the planner can never produce is no executor of this family.
    if (mode < 0 || mode > 3) continue;
    const ModeTexts& texts = kModeTexts[mode];
    PrintColoured(ConsoleColour::kBrightGreen, texts.tryText);
    if (director.forcedMode != -1 && director.forcedMode != mode) {
      PrintColoured(ConsoleColour::kBrightMagenta, texts.skipText);
      continue;
    }
    CheckRenderCancelled(listener);
    // Every attempt starts from empty outputs of the render size: whatever a failed attempt
    // wrote must not show through the next one.
    const int w = director.cropWidth, h = director.cropHeight;
    director.panoImage->Resize(w, h, vigra::RGBValue<T>(T(0), T(0), T(0)));
    director.panoAlpha->Resize(w, h, T(0));
    if (mode != kRenderModeCpuStrips) CheckRenderCancelled(listener);
    PanoExecutorPtr<T> executor =
        factory ? factory(mode, director) : CreatePanoCreationExecutor<T>(mode, director);
    CheckRenderCancelled(listener);
    if (!executor) continue;
    success = executor->initialize();
    if (!success) continue;
    CheckRenderCancelled(listener);
    success = executor->execute();
    // Without the photos a later mode would render nothing.
    if (!success && director.photosReleased) break;
    if (!success) continue;
    CheckRenderCancelled(listener);
    executor.reset();
    PrintColoured(ConsoleColour::kBrightGreen, texts.successText);
  }
  // A whole-image executor answers a cancellation with false; it still ends the render.
  CheckRenderCancelled(listener);
  return success;
}

template bool RenderWithModeFallback(PanoDirector<vigra::UInt8>&,
                                     const ExecutorFactory<vigra::UInt8>&);
template bool RenderWithModeFallback(PanoDirector<vigra::UInt16>&,
                                     const ExecutorFactory<vigra::UInt16>&);

}  // namespace VigraPanoRender
