#pragma once
// Items of the thumbnail grid. vqThumbnailItem holds an item's sort keys and paints its cell:
// fill, frame, position number, check mark and drop marker. vqImageThumbnailItem adds the
// picture: the image it is given, fitted into the control's image box (never enlarged), drawn
// grey with a prohibition sign while disabled, with an optional dotted circle and the ring of a
// marked item.
// The caller hands each image item a small ready-made thumbnail (the image pool's, made by the
// photo-import job away from the GUI thread) and keeps it alive while it may reload the item;
// items never read image files, so loading and painting stay cheap. GUI thread only.
#include <wx/bitmap.h>
#include <wx/object.h>
#include <wx/string.h>

#include <cstdint>

class wxDC;
class wxImage;
class wxRect;

namespace VQ::Widgets {

class vqThumbnailCtrl;

class vqThumbnailItem : public wxObject {
 public:
  explicit vqThumbnailItem(const wxString& path = wxString());
  vqThumbnailItem(const vqThumbnailItem&) = default;
  vqThumbnailItem& operator=(const vqThumbnailItem&) = default;
  ~vqThumbnailItem() override = default;

  // Paints the picture into the image box; the base item has none (false).
  virtual bool Draw(wxDC& dc, vqThumbnailCtrl* ctrl, const wxRect& image_rect, int flags);
  // Paints the cell: fill, frame, caption (index + 1), check mark and drop marker. `flags`:
  // the vqTHUMB_STATE_ bits.
  virtual bool DrawBackground(wxDC& dc, vqThumbnailCtrl* ctrl, const wxRect& item_rect,
                              const wxRect& image_rect, int flags, int index);
  // Makes the picture from `image`; the base item keeps none (false).
  virtual bool LoadWithImage(vqThumbnailCtrl* ctrl, bool force, const wxImage* image);
  // Makes the picture again from the image given last; the base item keeps none (false).
  virtual bool Load(vqThumbnailCtrl* ctrl, bool force);

  const wxString& GetPath() const { return path_; }
  void SetPath(const wxString& path) { path_ = path; }
  // Capture date and time: year, month, day, hour, minute, second separated by any of
  // "/", "-", ":", "." and space; the key of the date orders.
  const wxString& GetDateText() const { return date_text_; }
  void SetDateText(const wxString& text) { date_text_ = text; }
  // State flags saved by a sort.
  int GetState() const { return state_; }
  void SetState(int state) { state_ = state; }
  // Overlay circle in image pixels; radius 0: none.
  void SetCircle(int x, int y, int radius);
  int GetCircleX() const { return circle_x_; }
  int GetCircleY() const { return circle_y_; }
  int GetCircleRadius() const { return circle_radius_; }
  // Factor from image pixels to the item's picture.
  double GetScale() const { return scale_; }
  void SetScale(double scale) { scale_ = scale; }
  // Position at which the item was appended (sort orders 9 and 10).
  std::int64_t GetInsertionIndex() const { return insertion_index_; }
  void SetInsertionIndex(std::int64_t index) { insertion_index_ = index; }
  // Position after the last sort (orders 13 and 14); a re-ordering drop rewrites it.
  std::int64_t GetPositionKey() const { return position_key_; }
  void SetPositionKey(std::int64_t key) { position_key_ = key; }

 private:
  wxString path_;
  wxString date_text_;
  int state_ = 0;
  int circle_x_ = 0, circle_y_ = 0;
  int circle_radius_ = 0;
  double scale_ = 1.0;
  std::int64_t insertion_index_ = 0;
  std::int64_t position_key_ = 0;
};

class vqImageThumbnailItem : public vqThumbnailItem {
 public:
  // `image` stays the caller's; it must outlive every Load, Append or Insert of this item.
  vqImageThumbnailItem(const wxString& path, const wxImage* image);
  vqImageThumbnailItem(const vqImageThumbnailItem&) = default;
  vqImageThumbnailItem& operator=(const vqImageThumbnailItem&) = default;

  bool Draw(wxDC& dc, vqThumbnailCtrl* ctrl, const wxRect& image_rect, int flags) override;
  // Keeps the picture it has unless `force`; fails (changing nothing) when no regular file is
  // at the item's path; otherwise remembers `image` and fits it into the control's image box.
  bool LoadWithImage(vqThumbnailCtrl* ctrl, bool force, const wxImage* image) override;
  bool Load(vqThumbnailCtrl* ctrl, bool force) override;

  const wxBitmap& GetBitmap() const { return bitmap_; }
  const wxImage* GetImage() const { return image_; }

 private:
  wxBitmap bitmap_;
  const wxImage* image_ = nullptr;
};

}  // namespace VQ::Widgets
