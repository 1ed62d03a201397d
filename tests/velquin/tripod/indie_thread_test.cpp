// The tripod-removal thread without a display: the percent relay, the cancel token that
// outlives the thread, and the inpainting's progress control over it.
#include <gtest/gtest.h>
#include <wx/app.h>

#include <atomic>
#include <memory>
#include <vector>

#include "support/event_recorder.h"
#include "velquin/events/panel_events.h"
#include "velquin/tripod/indie_thread.h"

namespace {

using velquin::IndieCancelToken;
using velquin::IndieThread;

// A thread that is never started: the relay alone.
class Idle : public IndieThread {
 protected:
  ExitCode Entry() override { return nullptr; }
};

// Handles everything queued (a handler's own ProcessPendingEvents takes one event per call).
void HandleQueued(VQ::Test::EventRecorder&) { wxAppConsole::GetInstance()->ProcessPendingEvents(); }

std::vector<int> PostedPercents(VQ::Test::EventRecorder& owner) {
  HandleQueued(owner);
  std::vector<int> percents;
  for (const auto& e : owner.OfType(vqEVT_SHOW_TRIPOD_PERC))
    percents.push_back(static_cast<const vqShowTripodPercEvent&>(*e).GetPercent());
  return percents;
}

TEST(TripodRelay, MapsAndDropsRepeats) {
  struct RelayCase {
    std::vector<int> reported;
    std::vector<int> posted;
  };
  const RelayCase cases[] = {
      {{0, 1}, {1}},         // 0 becomes 1, the 1 after it is a repeat
      {{100, 150}, {99}},    // both map to 99
      {{40, 40, 41}, {40, 41}},
      {{-3}, {-3}},          // negative values pass
      {{1, 0, 2, 99, 100}, {1, 2, 99}},
  };
  for (const RelayCase& c : cases) {
    VQ::Test::EventRecorder owner;
    std::unique_ptr<Idle> thread(new Idle);
    thread->SetOwner(&owner);
    for (int p : c.reported) thread->ReportProgress(p, wxString());
    EXPECT_EQ(PostedPercents(owner), c.posted);
  }
}

TEST(TripodRelay, WithoutAnOwnerNothingIsPostedAndNothingRemembered) {
  std::unique_ptr<Idle> thread(new Idle);
  thread->ReportProgress(57, "x");
  EXPECT_EQ(thread->LastPercent(), 0);
  VQ::Test::EventRecorder owner;
  thread->SetOwner(&owner);
  thread->ReportProgress(57, "x");
  EXPECT_EQ(thread->LastPercent(), 57);
  EXPECT_EQ(PostedPercents(owner), std::vector<int>{57});
}

TEST(TripodRelay, EveryEventNamesItsRunByTheThreadsToken) {
  VQ::Test::EventRecorder owner;
  std::unique_ptr<Idle> thread(new Idle);
  thread->SetOwner(&owner);
  thread->ReportProgress(10, "a");
  thread->ReportProgress(20, wxString());
  HandleQueued(owner);
  const auto events = owner.OfType(vqEVT_SHOW_TRIPOD_PERC);
  ASSERT_EQ(events.size(), 2u);
  for (const auto& e : events) {
    const auto& perc = static_cast<const vqShowTripodPercEvent&>(*e);
    EXPECT_EQ(perc.GetCancelToken(), thread->CancelToken());
    EXPECT_EQ(perc.GetId(), 0);
  }
  EXPECT_EQ(static_cast<const vqShowTripodPercEvent&>(*events[0]).GetMessage(), "a");
  std::unique_ptr<wxEvent> copy(events[1]->Clone());
  EXPECT_EQ(static_cast<vqShowTripodPercEvent&>(*copy).GetCancelToken(), thread->CancelToken());
  EXPECT_EQ(static_cast<vqShowTripodPercEvent&>(*copy).GetPercent(), 20);
}

TEST(TripodCancel, SetOnceUnderTheLockAndNeverCleared) {
  std::unique_ptr<Idle> thread(new Idle);
  EXPECT_FALSE(thread->IsCancelled());
  thread->Cancel();
  EXPECT_TRUE(thread->IsCancelled());
  EXPECT_EQ(thread->CancelToken()->LockCount(), 1);
  thread->Cancel();
  thread->CancelToken()->Cancel();
  EXPECT_EQ(thread->CancelToken()->LockCount(), 1) << "a second cancel takes no lock";
  EXPECT_TRUE(thread->IsCancelled());
}

TEST(TripodProgressCtrl, ForwardsPercentAndReadsTheFlag) {
  VQ::Test::EventRecorder owner;
  std::unique_ptr<Idle> thread(new Idle);
  thread->SetOwner(&owner);
  velquin::RemoveTripodProgressCtrl control(thread.get());
  zedadudazev::handler::IProgressControl& asControl = control;
  asControl.SetProgress(57);
  asControl.SetProgress(0);
  EXPECT_EQ(PostedPercents(owner), (std::vector<int>{57, 1}));
  EXPECT_FALSE(asControl.IsCancelled());
  thread->Cancel();
  EXPECT_TRUE(asControl.IsCancelled());
}

// A real run: reports, then ends; the object deletes itself.
class Reporter : public IndieThread {
 public:
  explicit Reporter(std::atomic<bool>* deleted) : deleted_(deleted) {}
  ~Reporter() override { deleted_->store(true); }

 protected:
  ExitCode Entry() override {
    for (int p : {0, 50, 100}) ReportProgress(p, wxString());
    CancelToken()->MarkFinished();
    return nullptr;
  }

 private:
  std::atomic<bool>* deleted_;
};

TEST(TripodThread, ADetachedRunDeletesItselfAndItsTokenStaysUsable) {
  VQ::Test::EventRecorder owner;
  std::atomic<bool> deleted{false};
  auto* thread = new Reporter(&deleted);
  thread->SetOwner(&owner);
  const std::shared_ptr<IndieCancelToken> token = thread->CancelToken();
  ASSERT_EQ(thread->Create(), wxTHREAD_NO_ERROR);
  ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
  token->WaitFinished();
  EXPECT_TRUE(token->IsFinished());
  EXPECT_EQ(PostedPercents(owner), (std::vector<int>{1, 50, 99}));
  // Wait for the library to delete the object (it does so right after Entry returns).
  for (int i = 0; i < 500 && !deleted.load(); ++i) wxMilliSleep(10);
  EXPECT_TRUE(deleted.load());
  // A late cancel for the finished run reaches only the token.
  const auto events = owner.OfType(vqEVT_SHOW_TRIPOD_PERC);
  static_cast<const vqShowTripodPercEvent&>(*events.back()).GetCancelToken()->Cancel();
  EXPECT_TRUE(token->IsCancelled());
}

}  // namespace
