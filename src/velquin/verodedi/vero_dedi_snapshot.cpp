/*
 * Walks the given records once, clones the state or matrix each points to and redirects the copied
 * record to the clone. Copying a snapshot repeats the walk over the other's records, so the two
 * share no state. The clones sit behind unique_ptr, which keeps their addresses fixed when the
 * lists grow or the snapshot moves.
 */
#include "velquin/verodedi/vero_dedi_snapshot.h"

#include <algorithm>

#include "velquin/retouch/clahe.h"
#include "velquin/retouch/dehaze.h"

VeroDediSnapshot::VeroDediSnapshot(const std::vector<VeroDediOperation>& edits) {
  operations_.reserve(edits.size());
  for (VeroDediOperation op : edits) {
    switch (op.kind) {
      case kVeroDediSeamAdjust:
        op.state = nullptr;
        break;
      case kVeroDediDefog:
        if (op.state) {
          dehaze_.push_back(std::make_unique<DehazeState>(*static_cast<const DehazeState*>(op.state)));
          op.state = dehaze_.back().get();
        }
        break;
      case kVeroDediContrast:
        if (op.state) {
          clahe_.push_back(std::make_unique<ClaheState>(*static_cast<const ClaheState*>(op.state)));
          op.state = clahe_.back().get();
        }
        break;
      case kVeroDediYawPitchRoll:
        op.value.ptr = nullptr;
        if (op.matrix) {
          auto m = std::make_unique<std::array<float, 9>>();
          std::copy(op.matrix, op.matrix + 9, m->begin());
          matrices_.push_back(std::move(m));
          op.matrix = matrices_.back()->data();
        }
        break;
      default:
        break;
    }
    operations_.push_back(op);
  }
}

VeroDediSnapshot::VeroDediSnapshot(const VeroDediSnapshot& other)
    : VeroDediSnapshot(other.operations_) {}

VeroDediSnapshot& VeroDediSnapshot::operator=(const VeroDediSnapshot& other) {
  // The copy is completed before it is moved in, so an exception while copying leaves this
  // snapshot as it was.
  if (this != &other) *this = VeroDediSnapshot(other);
  return *this;
}

// Defaulted here, where both state types are complete, because destroying their unique_ptrs needs
// that.
VeroDediSnapshot::VeroDediSnapshot() = default;
VeroDediSnapshot::VeroDediSnapshot(VeroDediSnapshot&&) noexcept = default;
VeroDediSnapshot& VeroDediSnapshot::operator=(VeroDediSnapshot&&) noexcept = default;
VeroDediSnapshot::~VeroDediSnapshot() = default;
