#pragma once
// The source images panel's enabled list: the project indices of exactly the enabled photos,
// ascending. A photo's ordinal (its position among the enabled photos, which the crop view and
// the match-point panel go by) is the position of its index in the list. The panel rebuilds
// the list when it loads the thumbnails and keeps it exact through additions, removals and
// enable changes. Any thread, one at a time.
#include <vector>

namespace velquin {

class EnabledList {
 public:
  const std::vector<int>& indices() const { return indices_; }
  int size() const { return static_cast<int>(indices_.size()); }
  void Clear() { indices_.clear(); }

  // A photo was added at `index`: an enabled one joins the list and every later entry moves up
  // by one; for a disabled one only the entries at or above `index` move up.
  void InsertImageIndex(int index, bool enabled);
  // The photo at `index` was removed: it leaves the list and every greater entry moves down.
  void RemoveImageIndex(int index);
  // The photo's Enable flag is now `enabled`: it joins (in order) or leaves the list.
  void SetEnabled(int index, bool enabled);

  bool Contains(int index) const { return OrdinalOf(index) >= 0; }
  // The photo's ordinal; -1 when it is not enabled.
  int OrdinalOf(int index) const;
  // The ordinal, 0 for a photo that is not enabled (what the two views are given then).
  int OrdinalOrZero(int index) const;
  // The index of the enabled photo with that ordinal; -1 outside the list.
  int IndexAt(int ordinal) const;

 private:
  std::vector<int> indices_;
};

}  // namespace velquin
