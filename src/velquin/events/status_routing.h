#pragma once
// The road of the status-bar texts: a panel queues vqUpdateImageStatusBarEvent to itself, the
// document fills it on the way up, and the filled texts go on to the main frame as a queued
// vqSetStatusBarTextEvent. GUI thread only.
#include <cstdint>

class vqUpdateImageStatusBarEvent;
class wxWindow;

namespace velquin {

// Queues the request for the texts of photo `index` (sender 0) or of the panorama (sender 1,
// index -1) to the panel's own handler, with the panel as event object.
void PostImageStatusRequest(wxWindow* panel, int32_t sender, int32_t index = -1);

// Queues a copy of the request's texts to the frame (nothing without a frame).
void ForwardStatusTexts(const vqUpdateImageStatusBarEvent& filled, wxWindow* frame);

}  // namespace velquin
