#pragma once
// Tab renderers of the notebook bar: the tab row hands all painting and tab measuring to the
// renderer of its bar's current style, taken from the one process-wide vqNBRendererMgr. The
// base holds what the five styles share (measuring, the fitting rule, the tab area and its
// frame, the buttons and the whole-row sequence); each style draws one tab (PaintTab), and the
// overlapping VC8 style also has its own row sequence and fitting rule. A renderer keeps no
// per-row data apart from the backgrounds saved under the buttons at the last full paint.
// Renderers are reference counted (VQ::Util::Object); the registry holds one reference to
// each, callers hold another while they use one. GUI thread only.
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <map>
#include <memory>
#include <vector>

#include "util/object.h"
#include "vqwidgets/model/notebook/notebook_style.h"

class wxDC;
class wxEvent;
class wxMemoryDC;

namespace VQ::Widgets {

class vqTabContainer;

// Shapes drawn on `dc` from now on land on whole pixels (no anti-aliasing), as the renderers'
// outlines, fills and scan lines assume.
void UseCrispDrawing(wxDC& dc);

class vqNBRenderer : public virtual VQ::Util::Object {
 public:
  vqNBRenderer();
  ~vqNBRenderer() override;

  // Paints the whole row and records the geometry of the drawn tabs in their records; a row
  // with nothing to draw is hidden and the paint event (may be null) is skipped.
  virtual void PaintTabRow(vqTabContainer& row, wxDC& dc, wxEvent* paint_event);
  virtual void PaintActiveTabClose(vqTabContainer& row, wxDC& dc, const wxRect& rect, int tab,
                                   vqNBButtonState state);
  virtual void PaintTab(vqTabContainer& row, wxDC& dc, int x, int tab, int width, int height,
                        vqNBButtonState close_state) = 0;
  virtual int MeasureTabWidth(vqTabContainer& row, int tab, int height);
  // The "Tp" text height + 10 (measured once per process).
  virtual int MeasureTabHeight(vqTabContainer& row);
  // Copies `rect` of the device context (a memory DC: the row paints off screen) into `bitmap`.
  virtual void SaveBackground(wxDC& dc, const wxRect& rect, wxBitmap& bitmap);
  virtual void PaintRightArrow(vqTabContainer& row, wxDC& dc);
  virtual void PaintLeftArrow(vqTabContainer& row, wxDC& dc);
  virtual void PaintCloseButton(vqTabContainer& row, wxDC& dc);
  virtual void ShowDragHint(vqTabContainer& row, int tab);
  // The tabs that fit when drawing starts at `first` (-1: the row's first visible tab).
  virtual void ListFittingTabs(vqTabContainer& row, std::vector<wxRect>& list, int first);

  void PaintTabListButton(vqTabContainer& row, wxDC& dc);
  int LeftArrowX(vqTabContainer& row) const;
  int RightArrowX(vqTabContainer& row) const;
  int CloseButtonX(vqTabContainer& row) const;
  static int ButtonAreaWidth(long style);
  // One line per row of the rectangle from the top to the bottom colour; nothing for a
  // rectangle of height 1 or less. Pen and brush are left as they were.
  static void PaintVerticalGradient(wxDC& dc, const wxRect& rect, const wxColour& top,
                                    const wxColour& bottom);
  static wxColour LightenColour(const wxColour& colour, int percent);
  void PaintTabAreaFrame(vqTabContainer& row, wxDC& dc, int gap_start, int gap_end);

 protected:
  // The common end of PaintTab: image, caption (red when highlighted) and the active tab's
  // close button, placed by the style's caption offset and y. `set_inactive_colour`: an
  // unselected tab's text takes the inactive colour (the slanted style sets its own).
  void PaintTabContent(vqTabContainer& row, wxDC& dc, int x, int tab, int height,
                       vqNBButtonState close_state, bool set_inactive_colour);
  // The base fitting rule, or the slanted style's.
  void FitTabsOfRow(vqTabContainer& row, std::vector<wxRect>& list, int first, bool slanted);
  // Pieces of the whole-row paint. A row with no tab to draw is hidden (true).
  static bool HideIfNothingToDraw(vqTabContainer& row, wxEvent* paint_event);
  void SaveButtonBackgrounds(vqTabContainer& row, wxDC& dc);
  // Tabs from..to-1 count as not drawn.
  static void MarkUndrawn(vqTabContainer& row, int from, int to);
  void PaintButtons(vqTabContainer& row, wxDC& dc);

  wxBitmap active_close_background_;
  wxBitmap close_background_;
  wxBitmap left_background_;
  wxBitmap right_background_;

 private:
  enum class Button { kLeft, kRight, kClose, kTabList };
  void PaintButton(vqTabContainer& row, wxDC& dc, Button button);
  wxBitmap measure_bitmap_;
  std::unique_ptr<wxMemoryDC> measure_dc_;  // on measure_bitmap_, made on first use
};

using vqNBRendererPtr = VQ::Util::ObjectPtr<vqNBRenderer>;

class vqNBRendererMgr {
 public:
  vqNBRendererMgr();
  virtual ~vqNBRendererMgr();
  vqNBRendererMgr(const vqNBRendererMgr&) = delete;
  vqNBRendererMgr& operator=(const vqNBRendererMgr&) = delete;

  // VC71 (0x1), else Fancy (0x2), else VC8 (0x100), else Firefox2 (0x10000), else Default.
  vqNBRendererPtr GetRenderer(long style) const;

  // The process-wide registry, created when there is none.
  static vqNBRendererMgr& Get();
  // Deletes the registry (a bar's destructor does); the next Get makes a new one.
  static void Free();
  static bool Exists();

 private:
  std::map<int, vqNBRendererPtr> renderers_;
};

}  // namespace VQ::Widgets
