// The listener that forwards to a control, and the cancel exception's place beside
// std::exception.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "scubicsphere/progress_listener.h"

namespace {

using zedadudazev::handler::CancelException;
using zedadudazev::handler::IProgressControl;
using zedadudazev::handler::ProgressLisnerImp;

// Keeps the percents in order of arrival, repeats included, so a dropped, sorted or merged report
// would show.
class FakeControl : public IProgressControl {
 public:
  bool IsCancelled() override { return cancelled; }
  void SetProgress(int percent) override { received.push_back(percent); }
  bool cancelled = false;
  std::vector<int> received;
};

TEST(ProgressListener, NullControlIgnoresProgressAndNeverCancels) {
  ProgressLisnerImp listener(nullptr);
  listener.OnProgress(57);
  EXPECT_FALSE(listener.IsCancelled());
}

TEST(ProgressListener, ForwardsPercentsUnchangedAndTheCancelFlag) {
  FakeControl control;
  {
    ProgressLisnerImp listener(&control);
    // The values fall, exceed 100 and repeat, which rules out clamping to 100, forcing a rising
    // order and skipping percents already sent.
    for (int p : {57, 0, 100, 130, 57}) listener.OnProgress(p);
    EXPECT_FALSE(listener.IsCancelled());
    // The flag changes after the listener was built and already asked once, so the listener has to
    // query the control again instead of remembering an answer.
    control.cancelled = true;
    EXPECT_TRUE(listener.IsCancelled());
  }
  // Destroying the listener leaves the control alone.
  EXPECT_EQ(control.received, (std::vector<int>{57, 0, 100, 130, 57}));
}

TEST(ProgressListener, CancelPassesHandlersOfOrdinaryFailures) {
  bool caughtAsStd = false, caughtAsCancel = false;
  try {
    // The inner handler gets the first chance. If CancelException derived from std::exception, it
    // would stop there and the outer handler would never run.
    try {
      throw CancelException();
    } catch (const std::exception&) {
      caughtAsStd = true;
    }
  } catch (const CancelException&) {
    caughtAsCancel = true;
  }
  EXPECT_FALSE(caughtAsStd);
  EXPECT_TRUE(caughtAsCancel);
}

}  // namespace
