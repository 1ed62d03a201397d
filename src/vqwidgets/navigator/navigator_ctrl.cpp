/*
 * Shows a strip of small images with an arrow at each end and slides it while a move is running.
 * The NavigatorStrip model decides hits, looks, positions and ticks; the control feeds it mouse
 * points with the current client size, owns the bitmaps and the timer, and repaints. A click or
 * scroll call that starts a move creates the timer, OnTimer runs the ticks that are due, and a
 * finished step can send a notification to the owner. The bitmaps and the model's images are added
 * and cleared together, because the paint plan refers to bitmaps by index.
 */
#include "vqwidgets/navigator/navigator_ctrl.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "vqwidgets/guard.h"
#include "vqwidgets/images/named_images.h"
#include "vqwidgets/model/picture_fit.h"

wxDEFINE_EVENT(vqEVT_NAVIGATOR_SELECTED, wxCommandEvent);
wxDEFINE_EVENT(vqEVT_NAVIGATOR_SCROLLED, wxCommandEvent);

namespace VQ::Widgets {

wxBEGIN_EVENT_TABLE(vqNavigatorCtrl, wxControl)
  EVT_PAINT(vqNavigatorCtrl::OnPaint)
  EVT_MOUSE_EVENTS(vqNavigatorCtrl::OnMouse)
wxEND_EVENT_TABLE()

namespace {

// Events sent by Notify carry this id, so owners with several of these controls have to tell them
// apart by the event object.
constexpr int kWindowId = 0;

wxRect ToWx(const IntRect& r) { return wxRect(r.x, r.y, r.width, r.height); }

const char* const kLeftNames[4] = {kImageNavigatorLeft, kImageNavigatorLeftPressed,
                                   kImageNavigatorLeftHover, kImageNavigatorLeftDisabled};
const char* const kRightNames[4] = {kImageNavigatorRight, kImageNavigatorRightPressed,
                                    kImageNavigatorRightHover, kImageNavigatorRightDisabled};

}  // namespace

vqNavigatorCtrl::vqNavigatorCtrl(wxWindow* parent, wxWindowID id, const wxString& label,
                                 const wxString& name, const VQ::Platform::Clock* clock)
    : strip_(clock) {
  Init();
  Create(parent, id, label, name);
}

vqNavigatorCtrl::~vqNavigatorCtrl() { StopTimer(); }

void vqNavigatorCtrl::Init() {
  StopTimer();
  strip_.Init();
}

bool vqNavigatorCtrl::Create(wxWindow* parent, wxWindowID, const wxString& label,
                             const wxString& name) {
  // With this style the background is not erased before a paint, so OnPaint has to fill the whole
  // client area itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  const bool created = wxControl::Create(parent, kWindowId, wxDefaultPosition, wxDefaultSize,
                                         wxBORDER_NONE, wxDefaultValidator, name);
  if (!created) return false;
  SetLabel(label);
  for (int i = 0; i < 4; ++i) {
    left_arrow_[i] = NamedBitmap(kLeftNames[i]);
    right_arrow_[i] = NamedBitmap(kRightNames[i]);
  }
  // A picture that fails to load counts as 0 x 0. The strip has to know the arrow sizes before its
  // own size is read below.
  const wxSize left = left_arrow_[0].IsOk() ? left_arrow_[0].GetSize() : wxSize();
  const wxSize right = right_arrow_[0].IsOk() ? right_arrow_[0].GetSize() : wxSize();
  strip_.SetArrowSizes({left.x, left.y}, {right.x, right.y});
  SetBackgroundColour(*wxWHITE);
  SetCursor(wxCursor(wxCURSOR_ARROW));
  const wxSize size(strip_.strip_size().width, strip_.strip_size().height);
  SetMinSize(size);
  SetInitialSize(size);
  return true;
}

wxSize vqNavigatorCtrl::DoGetBestSize() const {
  return wxSize(strip_.strip_size().width, strip_.strip_size().height);
}

IntSize vqNavigatorCtrl::ClientSize() const {
  const wxSize size = GetClientSize();
  return {size.x, size.y};
}

void vqNavigatorCtrl::AddImage(const wxImage& image) {
  if (!image.IsOk()) return;
  const IntSize box = strip_.thumb_box();
  const ShrinkFit fit = ShrinkToFit({image.GetWidth(), image.GetHeight()}, box);
  images_.push_back(fit.scaled ? wxBitmap(image.Scale(fit.size.width, fit.size.height,
                                                      wxIMAGE_QUALITY_NORMAL))
                               : wxBitmap(image));
  // Called once per bitmap stored, in the same order, so that index k means the same image in the
  // model and in images_.
  strip_.ImageAdded(fit.size);
  Refresh(false);
}

void vqNavigatorCtrl::Clear() {
  StopTimer();
  strip_.Clear();
  images_.clear();
  Refresh();
}

void vqNavigatorCtrl::SetSelection(int index) {
  if (strip_.SetSelection(index)) Refresh(false);
}

void vqNavigatorCtrl::ScrollPrevious(int steps) {
  if (strip_.ScrollPrevious(steps)) StartTimer();
}

void vqNavigatorCtrl::ScrollNext(int steps) {
  if (strip_.ScrollNext(steps)) StartTimer();
}

bool vqNavigatorCtrl::HitLeftArrow(const wxPoint& point) const {
  return strip_.HitLeftArrow({point.x, point.y}, ClientSize());
}

bool vqNavigatorCtrl::HitRightArrow(const wxPoint& point) const {
  return strip_.HitRightArrow({point.x, point.y}, ClientSize());
}

bool vqNavigatorCtrl::HitImageCell(const wxPoint& point) const {
  return strip_.ImageCellAt({point.x, point.y}, ClientSize()) >= 0;
}

void vqNavigatorCtrl::StartTimer() {
  // One timer serves the whole move: a second request while it runs must not bind OnTimer twice.
  if (timer_) return;
  timer_ = std::make_unique<wxTimer>(this);
  Bind(wxEVT_TIMER, &vqNavigatorCtrl::OnTimer, this, timer_->GetId());
  timer_->Start(NavigatorStrip::kTickMs);
}

void vqNavigatorCtrl::StopTimer() {
  if (!timer_) return;
  timer_->Stop();
  // The id comes from the timer, so the handler is unbound before the timer is destroyed.
  Unbind(wxEVT_TIMER, &vqNavigatorCtrl::OnTimer, this, timer_->GetId());
  timer_.reset();
}

void vqNavigatorCtrl::OnTimer(wxTimerEvent&) {
  // The owner's handler of the notification runs inside; nothing may reach the event loop.
  Guarded("vqNavigatorCtrl::OnTimer", [&] { RunDueTicks(); });
}

void vqNavigatorCtrl::RunDueTicks() {
  // Every tick that is due runs; a step may finish the move or start the next one.
  while (strip_.moving() && strip_.TickDue()) {
    const NavigatorStrip::Tick tick = strip_.RunTick();
    if (tick.step_completed) {
      // Done before the notification: if the handler starts a new move, StartTimer then finds no
      // timer and makes a fresh one. The check after the loop leaves that one running.
      if (!strip_.moving()) StopTimer();
      Refresh(false);
      if (tick.notice == NavigatorNotice::kSelected) Notify(vqEVT_NAVIGATOR_SELECTED);
      if (tick.notice == NavigatorNotice::kScrolled) Notify(vqEVT_NAVIGATOR_SCROLLED);
      ApplyCursor(tick.cursor);
    }
    Refresh(false);
  }
  if (!strip_.moving()) StopTimer();
}

void vqNavigatorCtrl::Notify(wxEventType type) {
  wxCommandEvent event(type, GetId());
  event.SetEventObject(this);
  event.SetExtraLong(strip_.current());
  GetEventHandler()->ProcessEvent(event);
}

void vqNavigatorCtrl::ApplyCursor(NavigatorCursor cursor) {
  if (cursor == NavigatorCursor::kHand) SetCursor(wxCursor(wxCURSOR_HAND));
  if (cursor == NavigatorCursor::kArrow) SetCursor(wxCursor(wxCURSOR_ARROW));
}

void vqNavigatorCtrl::RefreshArrows() {
  RefreshRect(ToWx(strip_.LeftArrowRect(ClientSize())), false);
  RefreshRect(ToWx(strip_.RightArrowRect(ClientSize())), false);
}

void vqNavigatorCtrl::OnMouse(wxMouseEvent& event) {
  const IntPoint point{event.GetX(), event.GetY()};
  NavigatorStrip::Mouse result;
  // A motion with a button held matches none of the branches and is skipped, so dragging changes
  // no hover state.
  if (event.GetEventType() == wxEVT_MOTION && !event.ButtonIsDown(wxMOUSE_BTN_ANY)) {
    result = strip_.Motion(point, ClientSize());
  } else if (event.LeftDown()) {
    result = strip_.LeftDown(point, ClientSize());
  } else if (event.LeftUp()) {
    result = strip_.LeftUp(point, ClientSize());
  } else {
    event.Skip();
    return;
  }
  ApplyCursor(result.cursor);
  if (result.move_started) StartTimer();
  if (result.repaint_arrows) RefreshArrows();
}

const wxBitmap& vqNavigatorCtrl::ArrowBitmap(const wxBitmap* looks, ArrowLook look) const {
  const wxBitmap& chosen = looks[static_cast<int>(look)];
  return chosen.IsOk() ? chosen : looks[0];
}

void vqNavigatorCtrl::RenderStrip(wxDC& dc) {
  const IntSize size = strip_.strip_size();
  dc.SetBrush(wxBrush(wxColour(208, 208, 208)));
  dc.SetPen(wxPen(wxColour(190, 190, 190), 1));
  dc.DrawRectangle(0, 0, size.width, size.height);

  const NavigatorStrip::Plan plan = strip_.PaintPlan();
  for (const NavigatorStrip::ImageDraw& draw : plan.images) {
    const wxBitmap& bitmap = images_[draw.index];
    // Bitmaps are stored at cell size, so the enlarged middle image is scaled up here at each
    // paint; an empty rectangle draws nothing.
    if (draw.rect.width == bitmap.GetWidth() && draw.rect.height == bitmap.GetHeight()) {
      dc.DrawBitmap(bitmap, draw.rect.x, draw.rect.y, true);
    } else if (draw.rect.width > 0 && draw.rect.height > 0) {
      const wxImage enlarged = bitmap.ConvertToImage().Scale(draw.rect.width, draw.rect.height,
                                                             wxIMAGE_QUALITY_NORMAL);
      dc.DrawBitmap(wxBitmap(enlarged), draw.rect.x, draw.rect.y, true);
    }
  }

  dc.SetPen(wxPen(wxColour(0, 158, 255), 1));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(ToWx(plan.frame));

  const wxBitmap& left = ArrowBitmap(left_arrow_, strip_.LeftLook());
  if (left.IsOk()) {
    // Drawn after the images, so that those sliding past the ends go under the arrows. The normal
    // picture's height centres all looks alike: 20 high in a strip of 60 starts at 20.
    dc.DrawBitmap(left, 0, (size.height - left_arrow_[0].GetHeight()) / 2, true);
  }
  const wxBitmap& right = ArrowBitmap(right_arrow_, strip_.RightLook());
  if (right.IsOk()) {
    dc.DrawBitmap(right, size.width - right_arrow_[0].GetWidth(),
                  (size.height - right_arrow_[0].GetHeight()) / 2, true);
  }
}

void vqNavigatorCtrl::OnPaint(wxPaintEvent&) {
  // Created before the early return, because a paint handler has to construct its paint DC even
  // when it draws nothing.
  wxPaintDC dc(this);
  const IntSize strip = strip_.strip_size();
  if (strip.width <= 0 || strip.height <= 0) return;
  // Around the strip the window shows what erasing it would.
  dc.SetBrush(wxBrush(wxColour(218, 218, 218)));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(wxRect(GetClientSize()));
  wxBitmap bitmap(strip.width, strip.height);
  {
    // The block ends the memory DC, releasing the bitmap, before the bitmap is drawn to the
    // window.
    wxMemoryDC memory(bitmap);
    RenderStrip(memory);
  }
  const IntPoint origin = strip_.Origin(ClientSize());
  dc.DrawBitmap(bitmap, origin.x, origin.y, false);
}

}  // namespace VQ::Widgets
