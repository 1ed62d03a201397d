/*
 * Counts references inside the object itself.
 */
#include "util/object.h"

namespace VQ::Util {

Object::~Object() = default;

int Object::AddRef() { return ++refCount_; }

int Object::Release() {
  // The count is copied because the member may be gone after the delete.
  const int count = --refCount_;
  if (count == 0 && deleteWhenUnreferenced_) delete this;
  return count;
}

}  // namespace VQ::Util
