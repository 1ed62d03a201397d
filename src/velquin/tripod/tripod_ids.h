#pragma once
// Window ids of the tripod-removal dialog and its marking view, fixed for the event tables and
// the tests.

namespace velquin::TripodIds {

inline constexpr int kDialog = 10000;
inline constexpr int kRemove = 10001;
inline constexpr int kReset = 10002;
inline constexpr int kZoomBox = 10003;
inline constexpr int kDescriptorSlider = 10004;
inline constexpr int kDescriptorSpin = 10005;
inline constexpr int kResemblanceSlider = 10006;
inline constexpr int kResemblanceSpin = 10007;
inline constexpr int kView = 10009;

}  // namespace velquin::TripodIds
