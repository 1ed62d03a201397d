#pragma once
// vqNavigatorCtrl: the crop panel's strip of small images under its image view, 354 x 60 with
// the built-in arrows: the current image enlarged in the middle under a blue frame, three
// neighbours on each side, an arrow at each end. An arrow or a neighbour moves the strip one
// image at a time with a sliding animation (8 pixels every 50 ms); when the last step of a
// move is done it sends vqEVT_NAVIGATOR_SELECTED (towards earlier images) or
// vqEVT_NAVIGATOR_SCROLLED (towards later ones), synchronously, with the current index as the
// event's extra long. The window id is always 0. GUI thread only.
#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/timer.h>

#include <memory>
#include <vector>

#include "vqwidgets/model/navigator_strip.h"

class wxImage;

wxDECLARE_EVENT(vqEVT_NAVIGATOR_SELECTED, wxCommandEvent);
wxDECLARE_EVENT(vqEVT_NAVIGATOR_SCROLLED, wxCommandEvent);

namespace VQ::Widgets {

// The strip's own bitmaps, in order.
using vqImageList = std::vector<wxBitmap>;

class vqNavigatorCtrl : public wxControl {
 public:
  // `id` is not used; `clock` (tests) times the animation instead of the system clock.
  vqNavigatorCtrl(wxWindow* parent, wxWindowID id = wxID_ANY,
                  const wxString& label = wxEmptyString,
                  const wxString& name = "vqNavigatorCtrl",
                  const VQ::Platform::Clock* clock = nullptr);
  ~vqNavigatorCtrl() override;

  // Resets the state (no current image, arrows at their ends, no move); the images stay.
  void Init();
  bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& name);

  // Appends the image reduced to fit a 40 x 40 cell (never enlarged); an invalid one is
  // ignored.
  void AddImage(const wxImage& image);
  void Clear();
  // No notification.
  void SetSelection(int index);
  int GetSelection() const { return strip_.current(); }
  void ScrollPrevious(int steps);
  void ScrollNext(int steps);

  bool HitLeftArrow(const wxPoint& point) const;
  bool HitRightArrow(const wxPoint& point) const;
  // An ordinary cell (not the middle one) that shows an image.
  bool HitImageCell(const wxPoint& point) const;

  const vqImageList& GetImages() const { return images_; }
  const NavigatorStrip& GetStrip() const { return strip_; }
  bool IsMoving() const { return strip_.moving(); }
  bool HasTimer() const { return timer_ != nullptr; }
  // Paints the strip with its top left at (0, 0) of `dc`, as a paint does.
  void RenderStrip(wxDC& dc);

 protected:
  wxSize DoGetBestSize() const override;

 private:
  IntSize ClientSize() const;
  void StartTimer();
  void StopTimer();
  void ApplyCursor(NavigatorCursor cursor);
  void RefreshArrows();
  void Notify(wxEventType type);
  const wxBitmap& ArrowBitmap(const wxBitmap* looks, ArrowLook look) const;

  void OnPaint(wxPaintEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnTimer(wxTimerEvent& event);
  void RunDueTicks();

  NavigatorStrip strip_;
  vqImageList images_;
  std::unique_ptr<wxTimer> timer_;
  // Normal, pressed, hover and disabled.
  wxBitmap left_arrow_[4];
  wxBitmap right_arrow_[4];

  wxDECLARE_EVENT_TABLE();
};

}  // namespace VQ::Widgets
