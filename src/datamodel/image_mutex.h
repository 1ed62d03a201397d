#pragma once
// The image mutex: one process-wide lock that serialises every call into the image pool, made
// by the source-image records, the photo import and the mask editor. It is recursive, so code
// that holds it may call operations that take it again.
//
// The mutex exists only once created (the first source-image record built from a path creates
// it); until then locking and unlocking do nothing. Threads: any.

// Coded operations: create gives 0, or -1 when the mutex exists already (it never fails to be
// made); lock and unlock give -2 while it does not exist, else 0 (lock waits without time
// limit). Close ends its use: afterwards lock and unlock return 0 without locking, and it
// counts as existing still.
int CreateImageMutex();
int LockImageMutexChecked();
int UnlockImageMutexChecked();
void CloseImageMutex();

// Creates the mutex unless it exists.
void EnsureImageMutex();

// The void forms the data model uses; nothing happens while the mutex does not exist.
void LockImageMutex();
void ReleaseImageMutex();

// Holds the image mutex for its scope, so that an exception releases it.
class ScopedImageLock {
 public:
  ScopedImageLock();
  ~ScopedImageLock();
  ScopedImageLock(const ScopedImageLock&) = delete;
  ScopedImageLock& operator=(const ScopedImageLock&) = delete;

 private:
  bool locked_;
};
