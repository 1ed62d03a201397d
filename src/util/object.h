#pragma once
// Intrusive reference counting for classes whose instances are shared through handles
// (XML nodes, notebook-bar renderers). Counts are plain integers: an object and every handle
// to it are used by one thread at a time.
#include <utility>

namespace VQ::Util {

class Object {
 public:
  Object() = default;
  // A copy is a new object: it starts unreferenced.
  Object(const Object& other) : deleteWhenUnreferenced_(other.deleteWhenUnreferenced_) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object();

  // Adds one reference; returns the new count.
  int AddRef();
  // Drops one reference; deletes the object when none is left (and deletion is enabled).
  // Returns the new count.
  int Release();

 protected:
  int refCount_ = 0;
  bool deleteWhenUnreferenced_ = true;
};

// Handle that holds one reference to a T (T derives from Object, possibly virtually).
template <class T>
class ObjectPtr {
 public:
  ObjectPtr() = default;
  explicit ObjectPtr(T* p) : p_(p) { Acquire(); }
  ObjectPtr(const ObjectPtr& o) : p_(o.p_) { Acquire(); }
  ObjectPtr(ObjectPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <class U>
  ObjectPtr(const ObjectPtr<U>& o) : p_(o.get()) { Acquire(); }  // NOLINT: upcast
  ~ObjectPtr() { Drop(); }

  ObjectPtr& operator=(const ObjectPtr& o) {
    ObjectPtr(o).swap(*this);
    return *this;
  }
  ObjectPtr& operator=(ObjectPtr&& o) noexcept {
    ObjectPtr(std::move(o)).swap(*this);
    return *this;
  }

  void reset(T* p = nullptr) { ObjectPtr(p).swap(*this); }
  void swap(ObjectPtr& o) noexcept { std::swap(p_, o.p_); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

  friend bool operator==(const ObjectPtr& a, const ObjectPtr& b) { return a.p_ == b.p_; }
  friend bool operator!=(const ObjectPtr& a, const ObjectPtr& b) { return a.p_ != b.p_; }

 private:
  void Acquire() {
    if (p_) static_cast<Object*>(p_)->AddRef();
  }
  void Drop() {
    if (p_) {
      T* p = p_;
      p_ = nullptr;
      static_cast<Object*>(p)->Release();
    }
  }

  T* p_ = nullptr;
};

}  // namespace VQ::Util
