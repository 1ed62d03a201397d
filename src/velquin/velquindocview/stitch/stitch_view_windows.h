#pragma once
// The stitch view's real parts: its windows in the main frame, its menu and tool, and the
// progress dialog. GUI thread only.
#include <memory>

#include "velquin/velquindocview/stitch/stitch_view_parts.h"

class wxFrame;

namespace velquin {

class StitchView;

// Builds the splitter (notebook of the source photos and the panorama left, the fold bar of the
// five side panels right) in `frame`.
std::unique_ptr<StitchViewParts> MakeStitchViewWindows(StitchView& view, wxFrame* frame);

}  // namespace velquin
