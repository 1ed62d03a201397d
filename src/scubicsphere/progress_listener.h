#pragma once
// How the long image transforms (sphere to cube and back, little planet, inpainting) report how
// far they are and learn that the user wants them to stop, without knowing jobs or windows.
// A transform is handed an IProgressListener; the owner of the work implements an
// IProgressControl; ProgressLisnerImp forwards the one to the other. The three form a chain of
// borrowed pointers: nothing here owns anything.
//
// Threads: transforms call OnProgress and IsCancelled from the worker threads of their
// parallel loops, concurrently, with percents that may repeat or arrive out of order.
// Implementations must accept that; ProgressLisnerImp keeps no state besides its pointer.

namespace zedadudazev::handler {

class IProgressListener {
 public:
  // Share of the work done, 0 to 100; not clamped or filtered on the way.
  virtual void OnProgress(int percent) = 0;
  // True once the work should stop; polled after every output row.
  virtual bool IsCancelled() = 0;
  virtual ~IProgressListener() {}
};

class IProgressControl {
 public:
  virtual ~IProgressControl() {}
  // The owner's cancel flag.
  virtual bool IsCancelled() = 0;
  // The owner decides what a transform's percent means for it (a job maps it into its window).
  virtual void SetProgress(int percent) = 0;
};

// A listener over a control; a null control reports nothing and never cancels.
class ProgressLisnerImp : public IProgressListener {
 public:
  explicit ProgressLisnerImp(IProgressControl* control);
  void OnProgress(int percent) override;
  bool IsCancelled() override;
  ~ProgressLisnerImp() override;

  IProgressControl* control;  // borrowed, never deleted
};

// Thrown by value when a transform stops on request. Deliberately not a std::exception, so
// handlers of ordinary failures let it pass to the owner of the work.
class CancelException {};

}  // namespace zedadudazev::handler
