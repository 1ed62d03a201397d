/*
 * Pairs what the pop-up size fields display with what is read back from them, and tests whether a
 * link has enough to be accepted. Both size functions branch on the same mode, so in any mode but
 * kPopupGivenSize the field texts are ignored and the image's size counts.
 */
#include "publishdialogs/model/hotspot/hotspot_link_rules.h"

#include <wx/filefn.h>

#include <climits>

namespace VQ::PublishDialogs {

namespace {

unsigned ReadUnsigned(const wxString& text) {
  unsigned long value = 0;
  // The cap at INT_MAX keeps the cast to int in PopupSizeRead from changing the value; a larger
  // number reads as 0.
  if (!text.ToULong(&value, 10) || value > static_cast<unsigned long>(INT_MAX)) return 0;
  return static_cast<unsigned>(value);
}

}  // namespace

wxString PopupPathShown(const wxString& path) {
  return path == "Settings" ? wxString() : path;
}

PopupSizeFields PopupSizeShown(int mode, unsigned width, unsigned height,
                               const std::optional<IntSize>& image) {
  if (mode == kPopupGivenSize) return {true, width, height};
  // The 1 x 1 is for display only: PopupSizeRead gives 0 x 0 for the same missing image.
  if (!image) return {false, 1, 1};
  return {false, static_cast<unsigned>(image->width), static_cast<unsigned>(image->height)};
}

IntSize PopupSizeRead(int mode, const wxString& width, const wxString& height,
                      const std::optional<IntSize>& image) {
  if (mode == kPopupGivenSize) {
    return {static_cast<int>(ReadUnsigned(width)), static_cast<int>(ReadUnsigned(height))};
  }
  return image ? *image : IntSize{0, 0};
}

bool PopupLinkComplete(const wxString& path) { return !path.empty(); }

bool UrlTargetNeedsName(int target) { return target == kNamedFrameTarget; }

bool UrlLinkComplete(const wxString& url, int target, const wxString& frame_name) {
  return !url.empty() && (!UrlTargetNeedsName(target) || !frame_name.empty());
}

wxString BrowseStartFolder(const wxString& remembered, const wxString& documents) {
  return !remembered.empty() && wxDirExists(remembered) ? remembered : documents;
}

}  // namespace VQ::PublishDialogs
