#pragma once
// The five tab styles. Default, Firefox2, VC71 and Fancy only draw one tab inside the base's
// row sequence; VC8's tabs overlap, so it lays them out with more room, paints them from right
// to left with the selected tab last, fills each by scan lines and records its outline for the
// hit test. Every bar is created with Firefox2 tabs. GUI thread only.
#include <array>

#include "vqwidgets/model/notebook/tab_geometry.h"
#include "vqwidgets/notebook/nb_renderer.h"

namespace VQ::Widgets {

class vqNBRendererDefault : public vqNBRenderer {
 public:
  void PaintTab(vqTabContainer& row, wxDC& dc, int x, int tab, int width, int height,
                vqNBButtonState close_state) override;
};

class vqNBRendererFirefox2 : public vqNBRenderer {
 public:
  void PaintTab(vqTabContainer& row, wxDC& dc, int x, int tab, int width, int height,
                vqNBButtonState close_state) override;
  // The two-part fill: a gradient over the upper part (white to button face when lit) and
  // flat button face below it (mirrored at the bottom, where a lit tab is flat white above).
  static void PaintFirefox2TabFill(wxDC& dc, const wxRect& rect, bool lit, bool top);
};

class vqNBRendererVC71 : public vqNBRenderer {
 public:
  void PaintTab(vqTabContainer& row, wxDC& dc, int x, int tab, int width, int height,
                vqNBButtonState close_state) override;
};

class vqNBRendererFancy : public vqNBRenderer {
 public:
  void PaintTab(vqTabContainer& row, wxDC& dc, int x, int tab, int width, int height,
                vqNBButtonState close_state) override;
};

class vqNBRendererVC8 : public vqNBRenderer {
 public:
  void PaintTabRow(vqTabContainer& row, wxDC& dc, wxEvent* paint_event) override;
  void PaintTab(vqTabContainer& row, wxDC& dc, int x, int tab, int width, int height,
                vqNBButtonState close_state) override;
  void ListFittingTabs(vqTabContainer& row, std::vector<wxRect>& list, int first) override;
  void FillVC8Tab(vqTabContainer& row, wxDC& dc, const std::array<TabPoint, 8>& points,
                  bool selected, int tab);

 private:
  const int slant_ = 1;
};

}  // namespace VQ::Widgets
