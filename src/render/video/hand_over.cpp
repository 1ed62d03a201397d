/*
 * Builds a map of pixel owners on the host and lets a kernel apply it to one camera's masks at a
 * time. Begin, AddCoverage per camera and Finish must run in that order before Upload and Apply.
 * takes_ spares cameras that own no pixel a kernel run.
 */
#include "render/video/hand_over.h"

#include <algorithm>

namespace VQ::Video {

namespace {

constexpr int kMaxOwners = 255;  // owners are camera + 1 in one byte

}  // namespace

void HandOver::Begin(int w, int h, int cameras) {
  w_ = std::max(w, 0);
  h_ = std::max(h, 0);
  owners_.assign(std::size_t(w_) * std::size_t(h_), 0);
  takes_.assign(std::size_t(std::max(cameras, 0)), 0);
  count_ = 0;
  surveyed_ = false;
}

void HandOver::AddCoverage(int camera, const unsigned char* coverage) {
  if (camera < 0 || camera >= kMaxOwners || !coverage) return;
  const unsigned char label = static_cast<unsigned char>(camera + 1);
  // The first full coverage wins: if cameras 0 and 2 both have 255 here, the byte stays 1. Partial
  // coverage such as 254 claims nothing.
  for (std::size_t p = 0; p < owners_.size(); ++p)
    if (owners_[p] == 0 && coverage[p] == 255) owners_[p] = label;
}

long long HandOver::Finish(const unsigned char* roi) {
  count_ = 0;
  for (std::size_t p = 0; p < owners_.size(); ++p) {
    if (roi[p] != 1) owners_[p] = 0;
    if (owners_[p] == 0) continue;
    ++count_;
    const std::size_t camera = owners_[p] - 1u;
    if (camera < takes_.size()) takes_[camera] = 1;
  }
  surveyed_ = true;
  return count_;
}

bool HandOver::Upload(VideoDevice& device) {
  if (count_ == 0) return true;
  // The buffer is reused while the pixel count stays the same. Its size is recorded only after
  // creation succeeds, so a failed attempt is repeated next time.
  if (bufferBytes_ != owners_.size()) {
    buffer_.reset();
    bufferBytes_ = 0;
    if (!device.Create(buffer_, owners_.size(), "handOverOwners")) return false;
    bufferBytes_ = owners_.size();
  }
  return device.core.env->WriteBuffer(device.kernelQueue, buffer_.get(), CL_TRUE, 0,
                                      owners_.size(), owners_.data(), 0, nullptr, nullptr);
}

void HandOver::Release() {
  Drop(kernel);
  buffer_.reset();
  bufferBytes_ = 0;
  surveyed_ = false;
  count_ = 0;
}

bool HandOver::Takes(int camera) const {
  return count_ > 0 && camera >= 0 && std::size_t(camera) < takes_.size() && takes_[camera];
}

bool HandOver::Apply(VideoDevice& device, int camera, cl_mem projMask, cl_mem roiMask,
                     cl_mem blendMask, int w, int h) {
  if (!Takes(camera)) return true;
  if (!kernel || !buffer_ || w != w_ || h != h_) return false;
  return device.On(*kernel).Run(projMask, roiMask, blendMask, buffer_.get(), camera + 1, w, h) ==
         0.0f;
}

}  // namespace VQ::Video
