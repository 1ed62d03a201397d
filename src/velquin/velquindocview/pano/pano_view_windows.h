#pragma once
// The panorama view's windows in the main frame: the splitter with the one-page notebook of the
// preview (mode 1) and the fold bar of the "Ceiling/ Floor" and "Pano EXIF" panels, the
// "&Panorama" menu at menu-bar position 1 and the two conversion tools after a separator at
// tool-bar position 2. GUI thread only.
#include <memory>

class CeilingFloorPanel;
class PanoExifPanel;
class PanoramaImagePanel;
class wxFrame;
class wxMenu;
class wxObject;

namespace velquin {

class ViewWorkArea;

class PanoViewWindows {
 public:
  enum Fold { kFoldCeilFloor, kFoldExif };

  explicit PanoViewWindows(wxFrame* frame);
  ~PanoViewWindows();
  PanoViewWindows(const PanoViewWindows&) = delete;
  PanoViewWindows& operator=(const PanoViewWindows&) = delete;

  PanoramaImagePanel* Preview() const { return preview_; }
  void InstallMenuAndTools();
  // Removes the menu, the separator and both tools again; the frame's own tools stay.
  void RemoveMenuAndTools();
  // Menu and tool texts in the current language.
  void Relabel();
  // The folds after the preview's workspace: the immersive view closes "Pano EXIF" only; the
  // flat view opens and refreshes both.
  void UpdateSidePanels();
  bool IsExpanded(Fold fold) const;
  bool IsCeilFloorPanel(const wxObject* object) const;
  // Destroys the splitter with everything in it.
  void DestroyWindows();

 private:
  wxFrame* const frame_;
  std::unique_ptr<ViewWorkArea> area_;
  PanoramaImagePanel* preview_ = nullptr;
  CeilingFloorPanel* ceil_floor_ = nullptr;
  PanoExifPanel* exif_ = nullptr;
  wxMenu* menu_ = nullptr;
  bool tools_installed_ = false;
};

}  // namespace velquin
