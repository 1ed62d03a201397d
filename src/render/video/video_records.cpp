/*
 * Keeps one frame's OpenCL events in numbered slots and derives the geometry of the sphere cut.
 * Commands look up what they wait for with WaitList and get the place for their own event from
 * Produce; slot 0 and numbers outside the table stand for no event. FillSphereCropRecord completes
 * the record that the sphere cut later reads.
 */
#include "render/video/video_records.h"

#include <algorithm>
#include <utility>

namespace zedadudazev::PanoRender {

cl_event FrameEventRecord::Get(int slot) const {
  return slot > 0 && slot < kSlots ? slots_[slot].get() : nullptr;
}

// The slot's old event moves into `previous` before the slot is handed out again, so the caller
// decides how long that handle lives.
cl_event* FrameEventRecord::Produce(int slot, VQ::Ocl::ClEvent& previous) {
  if (slot <= 0 || slot >= kSlots) return nullptr;
  previous = std::move(slots_[slot]);
  return slots_[slot].out();
}

// `list` needs room for as many entries as `slots` has. Empty slots are skipped, so the result can
// be 0, and OpenCL then requires a null list pointer.
cl_uint FrameEventRecord::WaitList(std::initializer_list<int> slots, cl_event* list) const {
  cl_uint n = 0;
  for (int s : slots)
    if (cl_event e = Get(s)) list[n++] = e;
  return n;
}

int FrameEventRecord::Count() const {
  int n = 0;
  for (const VQ::Ocl::ClEvent& e : slots_) n += e.get() != nullptr;
  return n;
}

void FrameEventRecord::Release() {
  for (VQ::Ocl::ClEvent& e : slots_) e.reset();
}

}  // namespace zedadudazev::PanoRender

namespace VQ::Video {

bool FillSphereCropRecord(zedadudazev::PanoRender::SphereCropRecord& s, int firstWidth,
                          int firstHeight) {
  const float r = s.radius;
  const int d = 2 * static_cast<int>(r);
  s.dstWidth = s.dstHeight = d;
  const int x0 = static_cast<int>(s.centerX - r), y0 = static_cast<int>(s.centerY - r);
  const int x1 = static_cast<int>(s.centerX + r), y1 = static_cast<int>(s.centerY + r);
  s.offsetX = x0;
  s.offsetY = y0;
  // Example: source 200 x 200, centre (90, 120), radius 100 give D = 200, x0 = -10 and y0 = 20.
  // The left edge cuts 10 columns, so leftLimit is 12; rightLimit stays 199 and topLimit 0; the
  // bottom edge leaves 180 rows, so bottomLimit is 178.
  const int left = std::max(x0, 0) - x0, top = std::max(y0, 0) - y0;
  const int wv = std::min(x1, s.srcWidth) - std::max(x0, 0) + left;
  const int hv = std::min(y1, s.srcHeight) - std::max(y0, 0) + top;
  const int right = std::min(wv, d - 1), bottom = std::min(hv, d - 1);
  s.leftLimit = left < 1 ? left : left + 2;
  s.topLimit = top < 1 ? top : top + 2;
  s.rightLimit = right >= d - 1 ? right : right - 2;
  s.bottomLimit = bottom >= d - 1 ? bottom : bottom - 2;
  return firstWidth == d && firstHeight == d;
}

bool UsesSphereMode(const zedadudazev::PanoRender::SphereCropRecord* record, int lensType,
                    bool drumToo) {
  return record && record->radius != 0 && (lensType == 0 || (drumToo && lensType == 1));
}

}  // namespace VQ::Video
