#pragma once
// The rules of the two hotspot link dialogs apart from their windows: what the pop-up image
// dialog shows and returns for its path, size mode and size, when each dialog's OK applies,
// and where their file choosers start.
// Any thread; BrowseStartFolder reads the file system.
#include <wx/string.h>

#include <optional>

#include "vqwidgets/model/int_geometry.h"

namespace VQ::PublishDialogs {

using Widgets::IntSize;

// The pop-up image's size modes: the image's own size, or the size in the two fields.
inline constexpr int kPopupOwnSize = 0;
inline constexpr int kPopupGivenSize = 1;

// A stored path of "Settings" stands for no image.
wxString PopupPathShown(const wxString& path);

// What the size fields show: in the given-size mode, enabled, the given size; otherwise
// disabled, the image's size, or 1 x 1 without an image.
struct PopupSizeFields {
  bool enabled = false;
  unsigned width = 0, height = 0;
};
PopupSizeFields PopupSizeShown(int mode, unsigned width, unsigned height,
                               const std::optional<IntSize>& image);

// The size read back: in the given-size mode the numbers in the fields (0 for a field holding
// none), otherwise the image's size (0 x 0 without an image).
IntSize PopupSizeRead(int mode, const wxString& width, const wxString& height,
                      const std::optional<IntSize>& image);

// OK of the pop-up image dialog: a path is there.
bool PopupLinkComplete(const wxString& path);

// The URL dialog's target that opens the page in a named frame, whose name the extra field
// holds (the field shows only for it).
inline constexpr int kNamedFrameTarget = 4;
bool UrlTargetNeedsName(int target);
// OK of the URL dialog: an address, and for the named-frame target a frame name.
bool UrlLinkComplete(const wxString& url, int target, const wxString& frame_name);

// A chooser starts in the folder last used, or in `documents` when that one is gone.
wxString BrowseStartFolder(const wxString& remembered, const wxString& documents);

}  // namespace VQ::PublishDialogs
