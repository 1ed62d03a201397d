/*
 * Keeps a sorted vector of project indices in step with the project; the binary searches and the
 * early stop when a disabled photo is inserted depend on the ascending order, which each change
 * preserves.
 */
#include "velquin/sourceimages/model/enabled_list.h"

#include <algorithm>

namespace velquin {

void EnabledList::InsertImageIndex(int index, bool enabled) {
  if (enabled) {
    // The new entry goes before an equal old one, which is the photo that moved up.
    auto at = std::lower_bound(indices_.begin(), indices_.end(), index);
    // The insertion may reallocate, so the returned iterator replaces the old one. Adding an
    // enabled photo at 3 to {1, 3, 4} gives {1, 3, 3, 4} and then {1, 3, 4, 5}.
    at = indices_.insert(at, index);
    for (auto it = at + 1; it != indices_.end(); ++it) ++*it;
    return;
  }
  for (auto it = indices_.rbegin(); it != indices_.rend() && *it >= index; ++it) ++*it;
}

void EnabledList::RemoveImageIndex(int index) {
  // Erasing has to come first: with {1, 3, 4} and index 3, lowering the 4 beforehand would make it
  // a second 3 and drop it too.
  indices_.erase(std::remove(indices_.begin(), indices_.end(), index), indices_.end());
  for (int& entry : indices_) {
    if (entry > index) --entry;
  }
}

void EnabledList::SetEnabled(int index, bool enabled) {
  const bool listed = Contains(index);
  if (enabled && !listed) {
    indices_.insert(std::lower_bound(indices_.begin(), indices_.end(), index), index);
  } else if (!enabled && listed) {
    indices_.erase(std::find(indices_.begin(), indices_.end(), index));
  }
}

int EnabledList::OrdinalOf(int index) const {
  const auto it = std::find(indices_.begin(), indices_.end(), index);
  return it == indices_.end() ? -1 : static_cast<int>(it - indices_.begin());
}

// A result of 0 can also mean the first enabled photo; only OrdinalOf tells the two apart.
int EnabledList::OrdinalOrZero(int index) const {
  const int ordinal = OrdinalOf(index);
  return ordinal < 0 ? 0 : ordinal;
}

int EnabledList::IndexAt(int ordinal) const {
  if (ordinal < 0 || ordinal >= size()) return -1;
  return indices_[static_cast<std::size_t>(ordinal)];
}

}  // namespace velquin
