/*
 * Puts one recursive mutex behind two flags, created and closed, which only ever go from false to
 * true. The lock and unlock functions reach the mutex only while the first is set and the second
 * is not.
 */
#include "datamodel/image_mutex.h"

#include <atomic>
#include <mutex>

namespace {

std::recursive_mutex g_mutex;
std::atomic<bool> g_created{false};
std::atomic<bool> g_closed{false};

}  // namespace

int CreateImageMutex() {
  bool expected = false;
  return g_created.compare_exchange_strong(expected, true) ? 0 : -1;
}

int LockImageMutexChecked() {
  if (!g_created.load()) return -2;
  if (!g_closed.load()) g_mutex.lock();
  return 0;
}

int UnlockImageMutexChecked() {
  if (!g_created.load()) return -2;
  if (!g_closed.load()) g_mutex.unlock();
  return 0;
}

void CloseImageMutex() {
  if (g_created.load()) g_closed.store(true);
}

void EnsureImageMutex() { CreateImageMutex(); }

void LockImageMutex() { LockImageMutexChecked(); }

void ReleaseImageMutex() { UnlockImageMutexChecked(); }

ScopedImageLock::ScopedImageLock() : locked_(false) {
  if (g_created.load() && !g_closed.load()) {
    g_mutex.lock();
    locked_ = true;
  }
}

ScopedImageLock::~ScopedImageLock() {
  // Goes by what the constructor did, not by the flags, so a lock taken before CloseImageMutex is
  // still released.
  if (locked_) g_mutex.unlock();
}
