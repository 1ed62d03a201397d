#pragma once
// Helpers of the video engines' records that the engines and their hosts share: the derived
// fields of the sphere crop record, and the stage clock of the timing reports.
//
// Threads: any; no state.
#include <chrono>

#include "render/video/video_engine.h"

namespace VQ::Video {

// The record's destination square, offsets and limits from its source size, centre and radius
// (every conversion truncates toward zero): D = 2 int(r); offsets int(c - r); the limits stop
// two pixels inside where the frame edge cuts the square. False, the derived fields written
// all the same, when the first camera's frame (firstWidth x firstHeight) is not D x D.
bool FillSphereCropRecord(zedadudazev::PanoRender::SphereCropRecord& record, int firstWidth,
                          int firstHeight);

// Sphere mode: a record with a radius other than 0 and a circular-fisheye first camera
// (lens 0, and with `drumToo` lens 1 as well).
bool UsesSphereMode(const zedadudazev::PanoRender::SphereCropRecord* record, int lensType,
                    bool drumToo);

// Seconds since it was made or last restarted, by the steady clock.
class StageClock {
 public:
  StageClock() : start_(std::chrono::steady_clock::now()) {}
  float Seconds() const {
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - start_).count();
  }
  // The seconds so far, and a new start.
  float Lap() {
    const auto now = std::chrono::steady_clock::now();
    const float s = std::chrono::duration<float>(now - start_).count();
    start_ = now;
    return s;
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace VQ::Video
