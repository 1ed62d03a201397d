// The blend masks exchanged between the CommParam and the render engine.
#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "velquin/production/render_core.h"

namespace velquin {

namespace {

// Ties a render's pixel type to its own mask list in CommParam and to the list of the other depth.
// The primary template has no definition, so a third pixel type does not compile.
template <class T>
struct MaskOps;

template <>
struct MaskOps<vigra::UInt8> {
  using MaskList = BlendMask8List;
  using OtherList = BlendMask16List;
  static constexpr int kDepth = 8;
  static std::shared_ptr<MaskList>& Own(CommParam& c) { return c.Masks8; }
  static const std::shared_ptr<MaskList>& Own(const CommParam& c) { return c.Masks8; }
  static const std::shared_ptr<OtherList>& Other(const CommParam& c) { return c.Masks16; }
};

template <>
struct MaskOps<vigra::UInt16> {
  using MaskList = BlendMask16List;
  using OtherList = BlendMask8List;
  static constexpr int kDepth = 16;
  static std::shared_ptr<MaskList>& Own(CommParam& c) { return c.Masks16; }
  static const std::shared_ptr<MaskList>& Own(const CommParam& c) { return c.Masks16; }
  static const std::shared_ptr<OtherList>& Other(const CommParam& c) { return c.Masks8; }
};

// A stored mask as a cached mask of the render's depth: full where the stored one is full.
template <class T, class S>
MaskImageRef<T> ToRenderMask(const vigra::BasicImage<S>& stored) {
  const S storedFull = std::numeric_limits<S>::max();
  const T full = std::numeric_limits<T>::max();
  // An empty stored mask becomes a 1 x 1 mask of 0: the size is raised to 1 and the loops below do
  // not run.
  MaskImageRef<T> mask(std::max<int>(1, stored.width()), std::max<int>(1, stored.height()), T(0));
  for (int y = 0; y < stored.height(); ++y)
    for (int x = 0; x < stored.width(); ++x) {
      // Equal depths keep the value as it is, partial values included. Across depths only full
      // survives: a stored 255 becomes 65535 in a 16-bit render, while 254 becomes 0.
      const S v = stored(x, y);
      if constexpr (sizeof(S) == sizeof(T))
        mask.PixelRef(x, y) = v;
      else
        mask.PixelRef(x, y) = v == storedFull ? full : T(0);
    }
  return mask;
}

// The masks handed to the engine; true when the engine's masks are to be recorded.
template <class T>
bool PrepareMasks(const CommParam& comm, std::vector<MaskImageRef<T>>& masks) {
  using Ops = MaskOps<T>;
  masks.clear();
  const int D = comm.BitDepth, R = comm.IgnoreMasks;
  // Depth 0 hands over no masks, and the engine's own are to be recorded only when IgnoreMasks is
  // 1.
  if (D == 0) return R == 1;
  // With a depth set, any non-zero IgnoreMasks gives the engine no masks and asks for no
  // recording.
  if (R != 0) return false;
  if (D == Ops::kDepth) {
    if (const auto& list = Ops::Own(comm))
      for (const auto& m : *list) masks.push_back(ToRenderMask<T>(m));
  } else if (D == 8 || D == 16) {
    if (const auto& list = Ops::Other(comm))
      for (const auto& m : *list) masks.push_back(ToRenderMask<T>(m));
  }
  return false;
}

// Builds a complete new list before swapping it in, so a holder of the old shared list still sees
// its old masks. BitDepth has to change together with the list, because PrepareMasks chooses the
// list by it.
template <class T>
void RecordMasks(const std::vector<MaskImageRef<T>>& masks, CommParam& comm) {
  using Ops = MaskOps<T>;
  auto list = std::make_shared<typename Ops::MaskList>();
  for (const MaskImageRef<T>& m : masks) {
    vigra::BasicImage<T> copy(m.width(), m.height());
    for (int y = 0; y < m.height(); ++y)
      for (int x = 0; x < m.width(); ++x) copy(x, y) = m.PixelRef(x, y);
    list->push_back(std::move(copy));
  }
  Ops::Own(comm) = std::move(list);
  comm.BitDepth = Ops::kDepth;
}

}  // namespace

// The element type of `masks` selects the depth.
bool PrepareSeamMasks(const CommParam& comm, std::vector<MaskImageRef<vigra::UInt8>>& masks) {
  return PrepareMasks<vigra::UInt8>(comm, masks);
}
bool PrepareSeamMasks(const CommParam& comm, std::vector<MaskImageRef<vigra::UInt16>>& masks) {
  return PrepareMasks<vigra::UInt16>(comm, masks);
}
void RecordSeamMasks(const std::vector<MaskImageRef<vigra::UInt8>>& masks, CommParam& comm) {
  RecordMasks<vigra::UInt8>(masks, comm);
}
void RecordSeamMasks(const std::vector<MaskImageRef<vigra::UInt16>>& masks, CommParam& comm) {
  RecordMasks<vigra::UInt16>(masks, comm);
}

}  // namespace velquin
