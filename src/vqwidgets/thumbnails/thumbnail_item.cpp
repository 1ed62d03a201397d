/*
 * Paints the grid's cells and turns the images handed to its items into bitmaps that fit the
 * control's image box. Loading and painting are separate steps: LoadWithImage makes the bitmap and
 * stores the scale it used, and Draw centres that bitmap and places the overlay circle with the
 * same scale. The base item paints only the cell around the picture. The cell's background fills
 * its whole rectangle, so it has to be painted before the picture.
 */
#include "vqwidgets/thumbnails/thumbnail_item.h"

#include <wx/dc.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>

#include "vqwidgets/model/picture_fit.h"
#include "vqwidgets/thumbnails/thumbnail_ctrl.h"

namespace VQ::Widgets {

namespace {

const wxColour kCaptionBlue(8, 157, 251);
const wxColour kFrameGrey(218, 218, 218);
const wxColour kRed(255, 0, 0);
const wxColour kMarkYellow(255, 204, 0);

}  // namespace

vqThumbnailItem::vqThumbnailItem(const wxString& path) : path_(path) {}

void vqThumbnailItem::SetCircle(int x, int y, int radius) {
  circle_x_ = x;
  circle_y_ = y;
  circle_radius_ = radius;
}

bool vqThumbnailItem::Draw(wxDC&, vqThumbnailCtrl*, const wxRect&, int) { return false; }

bool vqThumbnailItem::LoadWithImage(vqThumbnailCtrl*, bool, const wxImage*) { return false; }

bool vqThumbnailItem::Load(vqThumbnailCtrl*, bool) { return false; }

// Needs a control, since colours, font, margin and check mark come from it. The order of the steps
// is the stacking order, so the fill has to stay first.
bool vqThumbnailItem::DrawBackground(wxDC& dc, vqThumbnailCtrl* ctrl, const wxRect& cell,
                                     const wxRect& image_box, int flags, int index) {
  const bool selected = (flags & vqTHUMB_STATE_SELECTED) != 0;
  const bool tagged = (flags & vqTHUMB_STATE_TAGGED) != 0;
  const int x = cell.x, y = cell.y, w = cell.width, h = cell.height;

  const wxColour fill = !selected ? ctrl->GetItemBackgroundColour()
                        : (flags & vqTHUMB_STATE_CTRL_FOCUS) ? ctrl->GetFocusedSelectionColour()
                                                             : ctrl->GetUnfocusedSelectionColour();
  dc.SetBrush(wxBrush(fill));
  dc.SetPen(wxPen(fill, 1));
  dc.DrawRectangle(cell);

  if (!tagged) {
    // These lines run along x + w and y + h, just past the cell's last column and row; the tagged
    // frame below stays inside the cell.
    dc.SetPen(wxPen(selected ? kCaptionBlue : kFrameGrey, 2));
    dc.DrawLine(x + w, y, x + w, y + h);
    dc.DrawLine(x, y + h, x + w, y + h);
    dc.DrawLine(x - 1, y, x + w, y);
    dc.DrawLine(x, y, x, y + h);
  } else {
    dc.SetPen(wxPen(ctrl->GetTagColour(), 1));
    dc.DrawLine(x + w - 1, y, x + w - 1, y + h - 1);
    dc.DrawLine(x, y + h - 1, x + w, y + h - 1);
    dc.DrawLine(x, y, x + w - 1, y);
    dc.DrawLine(x, y, x, y + h - 1);
  }

  const int margin = ctrl->GetThumbnailMargin();
  dc.SetFont(ctrl->GetFont());
  dc.SetTextForeground(kCaptionBlue);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  {
    // Keeps the number in the strip above the picture: a cell 200 high, a box 160 high and a
    // margin of 3 leave 20 - 6 = 14 pixels. The clip ends with this block, before the check mark
    // is drawn.
    wxDCClipper clip(dc, wxRect(x + margin, y + margin, w - 2 * margin,
                                (h - image_box.height) / 2 - 2 * margin));
    dc.DrawText(wxString::Format("%d", index + 1), x + margin + 5, y + margin);
  }

  const wxBitmap& check = ctrl->GetCheckMark();
  if (tagged && check.IsOk()) {
    dc.DrawBitmap(check, x + w - check.GetWidth() - margin, y + margin, true);
  }

  if (flags & vqTHUMB_STATE_DROP_TARGET) {
    dc.SetPen(wxPen(kCaptionBlue, 5));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const int right = image_box.x + image_box.width - 1;
    dc.DrawLine(right, image_box.y, right, image_box.y + image_box.height - 1);
  }
  return true;
}

vqImageThumbnailItem::vqImageThumbnailItem(const wxString& path, const wxImage* image)
    : vqThumbnailItem(path), image_(image) {}

bool vqImageThumbnailItem::LoadWithImage(vqThumbnailCtrl* ctrl, bool force,
                                         const wxImage* image) {
  // Without force an existing bitmap wins, and the new image is not remembered either.
  if (bitmap_.IsOk() && !force) return true;
  if (!wxFileName::FileExists(GetPath())) return false;
  // Remembered before the checks below; when they fail, the earlier bitmap and scale stay.
  image_ = image;
  if (ctrl == nullptr || image == nullptr || !image->IsOk()) return false;
  const wxSize box = ctrl->GetThumbnailImageSize();
  const ShrinkFit fit =
      ShrinkToFit({image->GetWidth(), image->GetHeight()}, {box.x, box.y});
  if (fit.scaled) {
    SetScale(fit.scale);
    bitmap_ = wxBitmap(image->Scale(fit.size.width, fit.size.height, wxIMAGE_QUALITY_NORMAL));
  } else {
    SetScale(1.0);
    bitmap_ = wxBitmap(*image);
  }
  return true;
}

bool vqImageThumbnailItem::Load(vqThumbnailCtrl* ctrl, bool force) {
  return LoadWithImage(ctrl, force, image_);
}

bool vqImageThumbnailItem::Draw(wxDC& dc, vqThumbnailCtrl*, const wxRect& box, int flags) {
  // An item without a bitmap still counts as drawn.
  if (!bitmap_.IsOk()) return true;
  const int bw = bitmap_.GetWidth(), bh = bitmap_.GetHeight();
  const int x0 = box.x + (box.width - bw) / 2;
  const int y0 = box.y + (box.height - bh) / 2;
  const int cx = x0 + bw / 2, cy = y0 + bh / 2;

  if (flags & vqTHUMB_STATE_ENABLED) {
    dc.DrawBitmap(bitmap_, x0, y0, false);
  } else {
    const wxImage grey = bitmap_.ConvertToImage().ConvertToGreyscale(0.299, 0.587, 0.114);
    dc.DrawBitmap(wxBitmap(grey), x0, y0, false);
    dc.SetPen(wxPen(kRed, 3));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const int r = std::min(bw, bh) / 2;
    // 1.4 is close to the square root of 2, so the stroke ends about on the circle: r = 70 gives k
    // = 50.
    const int k = static_cast<int>(r / 1.4);
    dc.DrawLine(cx - k, cy + k, cx + k, cy - k);
    dc.DrawEllipse(cx - r, cy - r, 2 * r, 2 * r);
  }

  if (GetCircleRadius() != 0) {
    // Turns image pixels into an offset in the box, rounded to nearest: a box 100 wide, a bitmap
    // 60 wide, x = 200 and scale 0.25 give 20 + 50 = 70.
    const int px =
        static_cast<int>((box.width - bw) * 0.5 + GetCircleX() * GetScale() + 0.5);
    const int py =
        static_cast<int>((box.height - bh) * 0.5 + GetCircleY() * GetScale() + 0.5);
    // Rounded up so that a small circle does not vanish: radius 10 at scale 0.25 gives 3.
    const int rr = static_cast<int>(std::ceil(GetCircleRadius() * GetScale()));
    dc.SetPen(wxPen(kRed, 1, wxPENSTYLE_DOT));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawEllipse(box.x + px - rr, box.y + py - rr, 2 * rr, 2 * rr);
  }

  if (flags & vqTHUMB_STATE_MARKED) {
    dc.SetPen(wxPen(kMarkYellow, 3));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawCircle(cx, cy, std::min(bw, bh) / 2);
    dc.SetPen(wxPen(kRed, 1));
    dc.SetBrush(wxBrush(kMarkYellow));
    dc.DrawEllipse(cx - 5, cy - 5, 10, 10);
    dc.DrawEllipse(cx + 15, cy - 5, 10, 10);
  }
  return true;
}

}  // namespace VQ::Widgets
