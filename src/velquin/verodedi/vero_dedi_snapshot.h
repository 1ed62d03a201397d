#pragma once
// An edit list that owns copies of what its records point to: the defog and contrast states
// and the rotation matrix are deep-copied when the snapshot is made, so a job that replays it
// reads nothing the preview panel may change or free meanwhile.
//
// What the records of kind 0 (the seam-adjust state) and kind 4 (the rotation series) point
// to is carried only when the maker says what it is (kCarryAll: a StructDeformData and a
// VeroDediRotationSeries), as the preview panel does for the list it hands out; otherwise
// (the full-size replay, which skips seam adjustment and needs only the matrix) those
// pointers are null in the snapshot's records.
//
// Threads: made on the thread that owns the originals (the GUI thread); afterwards used by one
// thread at a time. Moving a snapshot keeps its records valid; a copy owns copies again.
#include <array>
#include <memory>
#include <vector>

#include "velquin/verodedi/vero_dedi_operation.h"

namespace zedadudazev::PanoStructDeform {
struct StructDeformData;
}

class VeroDediSnapshot {
 public:
  enum Carry { kReplayOnly, kCarryAll };

  VeroDediSnapshot();
  explicit VeroDediSnapshot(const std::vector<VeroDediOperation>& edits,
                            Carry carry = kReplayOnly);
  VeroDediSnapshot(const VeroDediSnapshot& other);
  VeroDediSnapshot& operator=(const VeroDediSnapshot& other);
  VeroDediSnapshot(VeroDediSnapshot&&) noexcept;
  VeroDediSnapshot& operator=(VeroDediSnapshot&&) noexcept;
  ~VeroDediSnapshot();

  // The records, in list order, pointing into this snapshot.
  const std::vector<VeroDediOperation>& operations() const { return operations_; }
  bool empty() const { return operations_.empty(); }
  std::size_t size() const { return operations_.size(); }
  Carry carry() const { return carry_; }

 private:
  std::vector<VeroDediOperation> operations_;
  Carry carry_ = kReplayOnly;
  std::vector<std::unique_ptr<DehazeState>> dehaze_;
  std::vector<std::unique_ptr<ClaheState>> clahe_;
  std::vector<std::unique_ptr<std::array<float, 9>>> matrices_;
  std::vector<std::unique_ptr<zedadudazev::PanoStructDeform::StructDeformData>> seams_;
  std::vector<std::unique_ptr<VeroDediRotationSeries>> series_;
};
