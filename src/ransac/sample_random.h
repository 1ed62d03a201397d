#pragma once
// The sample generator of the RANSAC searches (match filtering, image-circle search): the
// classic C runtime recurrence x = x * 214013 + 2531011 with outputs (x >> 16) & 0x7FFF.
// Searches reseed it with the iteration index, so their draws are the same on every run and
// independent of any earlier call. Each search owns its generator: safe on any thread.
#include <cstdint>

namespace VQ::Sampling {

class CrtRandom {
 public:
  static constexpr int kMax = 0x7FFF;

  explicit CrtRandom(std::uint32_t seed = 1) : state_(seed) {}
  void Seed(std::uint32_t seed) { state_ = seed; }
  // Next value in 0..32767.
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
  }

 private:
  std::uint32_t state_;
};

}  // namespace VQ::Sampling
