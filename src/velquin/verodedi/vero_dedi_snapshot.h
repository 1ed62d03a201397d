#pragma once
// An edit list that owns copies of what its records point to: the defog and contrast states
// and the rotation matrix are deep-copied when the snapshot is made, so a job that replays it
// reads nothing the preview panel may change or free meanwhile. The seam-adjust state and the
// rotation series are not carried (the full-size replay skips seam adjustment and needs only
// the matrix): those pointers are null in the snapshot's records.
//
// Threads: made on the thread that owns the originals (the GUI thread); afterwards used by one
// thread at a time. Moving a snapshot keeps its records valid.
#include <array>
#include <memory>
#include <vector>

#include "velquin/verodedi/vero_dedi_operation.h"

class VeroDediSnapshot {
 public:
  VeroDediSnapshot();
  explicit VeroDediSnapshot(const std::vector<VeroDediOperation>& edits);
  VeroDediSnapshot(const VeroDediSnapshot& other);
  VeroDediSnapshot& operator=(const VeroDediSnapshot& other);
  VeroDediSnapshot(VeroDediSnapshot&&) noexcept;
  VeroDediSnapshot& operator=(VeroDediSnapshot&&) noexcept;
  ~VeroDediSnapshot();

  // The records, in list order, pointing into this snapshot.
  const std::vector<VeroDediOperation>& operations() const { return operations_; }
  bool empty() const { return operations_.empty(); }

 private:
  std::vector<VeroDediOperation> operations_;
  std::vector<std::unique_ptr<DehazeState>> dehaze_;
  std::vector<std::unique_ptr<ClaheState>> clahe_;
  std::vector<std::unique_ptr<std::array<float, 9>>> matrices_;
};
