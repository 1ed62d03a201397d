/*
 * Two helpers carry all the traffic: percents go out through Forward and cancel queries come back
 * through Cancelled. Both test the pointer on each call, so the listener methods need no null
 * check of their own.
 */
#include "velquin/production/progress_adapters.h"

namespace velquin {

namespace {

void Forward(PanoCreatorProgressControl* control, int percent) {
  if (control) control->SetPercent(percent);
}

bool Cancelled(PanoCreatorProgressControl* control) {
  return control != nullptr && control->IsCancelled();
}

}  // namespace

void PanoRenderProgressListenerImp::OnProgress(int percent) { Forward(control_, percent); }
bool PanoRenderProgressListenerImp::IsCancelled() { return Cancelled(control_); }

// The cast matches SetPercent's int; a value from 0 to 100 passes through it unchanged.
void SDProgressListenerImp::OnProgress(unsigned int percent) {
  Forward(control_, static_cast<int>(percent));
}
void SDProgressListenerImp::OnProgress(int percent) { Forward(control_, percent); }
bool SDProgressListenerImp::IsCancelled() { return Cancelled(control_); }

void CreatePanoProgressListenerImp::OnProgress(int percent) { Forward(control_, percent); }
bool CreatePanoProgressListenerImp::IsCancelled() { return Cancelled(control_); }

void IProgressListenerImp::OnProgress(int percent) { Forward(control_, percent); }
bool IProgressListenerImp::IsCancelled() { return Cancelled(control_); }

}  // namespace velquin
