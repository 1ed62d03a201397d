/*
 * Forwards progress and cancel queries from a transform to the borrowed control, with a null check
 * before each forwarded call.
 */
#include "scubicsphere/progress_listener.h"

namespace zedadudazev::handler {

ProgressLisnerImp::ProgressLisnerImp(IProgressControl* control) : control(control) {}

void ProgressLisnerImp::OnProgress(int percent) {
  if (control) control->SetProgress(percent);
}

bool ProgressLisnerImp::IsCancelled() { return control ? control->IsCancelled() : false; }

ProgressLisnerImp::~ProgressLisnerImp() {}

}  // namespace zedadudazev::handler
