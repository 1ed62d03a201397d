// Job base and progress event: clamping, event contents, cloning and whom a cancel reaches.
#include <gtest/gtest.h>
#include <wx/app.h>

#include <memory>
#include <string>
#include <vector>

#include "probe_job.h"
#include "support/event_recorder.h"
#include "threadpool/job.h"
#include "threadpool/jobexecuter.h"
#include "threadpool/progressevent.h"

namespace {

using VQ::Test::EventRecorder;
using VQ::Test::Probe;
using VQ::Test::ProbeJob;
using VQ::ThreadPool::JobExecuter;

// Delivers every queued event. A handler's own ProcessPendingEvents takes one event per call
// and must not be called with none queued, so the application object does the rounds.
void Drain(wxEvtHandler&) { wxAppConsole::GetInstance()->ProcessPendingEvents(); }

// Returns the recorded progress events as plain pointers. `keep` owns them, so it must outlive the
// result and not be refilled while the pointers are in use. An event of another class gives a null
// pointer.
std::vector<const vqProgressEvent*> Progress(const EventRecorder& recorder,
                                             std::vector<std::shared_ptr<wxEvent>>& keep) {
  keep = recorder.OfType(vqEVT_PROGRESS);
  std::vector<const vqProgressEvent*> out;
  for (const auto& e : keep) out.push_back(dynamic_cast<const vqProgressEvent*>(e.get()));
  return out;
}

class TableHandler : public wxEvtHandler {
 public:
  // A percent that no test here sends, so a handler that was never called shows up.
  int seen = -100;

 private:
  void OnProgress(vqProgressEvent& e) { seen = e.GetPercent(); }
  wxDECLARE_EVENT_TABLE();
};

wxBEGIN_EVENT_TABLE(TableHandler, wxEvtHandler)
  EVT_VQ_PROGRESS(wxID_ANY, TableHandler::OnProgress)
wxEND_EVENT_TABLE()

std::unique_ptr<ProbeJob> MakeJob(wxEvtHandler* handler) {
  // The probe job gets no body because these tests never execute it; they call the job's methods
  // directly on the test thread.
  return std::make_unique<ProbeJob>(std::make_shared<Probe>(), nullptr, handler);
}

TEST(ThreadPoolEnvironment, QueuedEventsNeedAnApplicationObject) {
  // wxQueueEvent drops events when there is no application object.
  ASSERT_NE(wxAppConsole::GetInstance(), nullptr);
}

// One series of reports to a single job and the events it should cause. `name` becomes part of the
// test's name, so it must be unique and hold only letters, digits or underscores. `sent` must not
// be empty, as its last value is also the expected final progress.
struct ClampCase {
  const char* name;
  std::vector<int> reported;
  std::vector<int> sent;  // percents of the events, one per sending call
};

// Repeats are judged after clamping: 100, 250 and 99 all count as 99, so only the first of them
// sends. In the same way 0 after 1 counts as 1 again and sends nothing.
const ClampCase kClampCases[] = {
    {"ZeroBecomesOne", {0}, {1}},
    {"HundredBecomes99", {100}, {99}},
    {"AboveHundredBecomes99", {250}, {99}},
    {"NegativeStays", {-5}, {-5}},
    {"MiddleStays", {50}, {50}},
    {"RepeatSendsNothing", {40, 40}, {40}},
    {"RepeatAfterClampSendsNothing", {100, 250, 99}, {99}},
    {"ZeroAfterOneSendsNothing", {1, 0}, {1}},
    {"EachChangeSends", {10, 20, 10}, {10, 20, 10}},
};

class ThreadPoolReportProgress : public ::testing::TestWithParam<ClampCase> {};

// Works out alongside the job which calls should send, then compares this list with the events
// that arrived, in order.
TEST_P(ThreadPoolReportProgress, SendsOneEventPerChange) {
  const auto& c = GetParam();
  EventRecorder recorder;
  auto job = MakeJob(&recorder);
  std::vector<int> sending_calls;  // index of the call each event should come from
  // A job starts at progress 0, so the first report counts as a change in each of the cases.
  int last = 0;
  for (std::size_t i = 0; i < c.reported.size(); ++i) {
    // Message and value are made from the call's index, so an event reveals which call sent it:
    // the third call sends "step 2" and 14.
    job->ReportProgress(c.reported[i], wxString::Format("step %d", int(i)), int(i) * 7);
    // The expected clamping: 0 becomes 1, 100 and above become 99, and the rest, negatives
    // included, passes unchanged. For the reports 10, 20, 10 each differs from the one before, so
    // the calls are 0, 1 and 2.
    const int clamped = c.reported[i] == 0 ? 1 : (c.reported[i] >= 100 ? 99 : c.reported[i]);
    if (clamped != last) sending_calls.push_back(int(i));
    last = clamped;
  }
  // Events are only queued by the reports, so the recorder is empty until this runs.
  Drain(recorder);

  std::vector<std::shared_ptr<wxEvent>> keep;
  const auto events = Progress(recorder, keep);
  // Both sizes must match before the loop, which uses one index for all three lists.
  ASSERT_EQ(events.size(), c.sent.size());
  ASSERT_EQ(sending_calls.size(), c.sent.size());
  for (std::size_t k = 0; k < events.size(); ++k) {
    ASSERT_NE(events[k], nullptr);
    const int call = sending_calls[k];
    EXPECT_EQ(events[k]->GetPercent(), c.sent[k]) << "event " << k;
    EXPECT_EQ(events[k]->GetMessage(), wxString::Format("step %d", call));
    EXPECT_EQ(events[k]->GetValue(), call * 7);
    EXPECT_EQ(events[k]->GetId(), 0);
    EXPECT_TRUE(events[k]->IsAllowed());
    EXPECT_EQ(events[k]->GetExecuter(), nullptr) << "the job was never handed out";
    EXPECT_EQ(events[k]->GetJobSequenceId(), job->GetSequenceId());
  }
  // The job remembers the clamped percent, not the reported one: 250 leaves 99.
  EXPECT_EQ(job->GetProgress(), c.sent.back());
}

INSTANTIATE_TEST_SUITE_P(All, ThreadPoolReportProgress, ::testing::ValuesIn(kClampCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ThreadPoolProgress, SetProgressSendsEmptyMessageAndMinusOne) {
  EventRecorder recorder;
  auto job = MakeJob(&recorder);
  job->SetProgress(40);
  Drain(recorder);
  std::vector<std::shared_ptr<wxEvent>> keep;
  const auto events = Progress(recorder, keep);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->GetPercent(), 40);
  EXPECT_TRUE(events[0]->GetMessage().empty());
  EXPECT_EQ(events[0]->GetValue(), -1);
  EXPECT_EQ(job->GetProgress(), 40);
}

// Progress is stored only along with a sent event, so a job without a handler stays at 0 whatever
// is reported.
TEST(ThreadPoolProgress, WithoutHandlerNothingIsSentAndProgressStaysZero) {
  auto job = MakeJob(nullptr);
  for (int p : {0, 50, 100, -5}) job->ReportProgress(p, "x", 1);
  job->SetProgress(40);
  // Looks at the application's pending events, since there is no recorder here that could catch a
  // stray one.
  EXPECT_FALSE(wxAppConsole::GetInstance()->HasPendingEvents()) << "an event was queued somewhere";
  EXPECT_EQ(job->GetProgress(), 0);
}

// The second Cancel guards against a toggle, which would switch the flag off again.
TEST(ThreadPoolJob, CancelOnlyEverTurnsOn) {
  auto job = MakeJob(nullptr);
  EXPECT_FALSE(job->IsCancelled());
  job->Cancel();
  EXPECT_TRUE(job->IsCancelled());
  job->Cancel();
  EXPECT_TRUE(job->IsCancelled());
}

// Both jobs are alive together, so the ids must differ even though neither has been given to a
// pool.
TEST(ThreadPoolJob, SequenceIdUniqueAndNeverZero) {
  auto a = MakeJob(nullptr);
  auto b = MakeJob(nullptr);
  EXPECT_NE(a->GetSequenceId(), 0u);
  EXPECT_NE(b->GetSequenceId(), 0u);
  EXPECT_NE(a->GetSequenceId(), b->GetSequenceId());
}

TEST(ThreadPoolProgressEvent, NewEventHasProgressTypeIdZeroAndIsAllowed) {
  // A real, newly registered type, so the checks below can tell whether the constructor took it
  // over.
  const wxEventType other = wxNewEventType();
  vqProgressEvent e(other, 0);
  EXPECT_EQ(e.GetEventType(), vqEVT_PROGRESS) << "the type is fixed whatever is passed";
  EXPECT_NE(vqEVT_PROGRESS, wxEVT_NULL);
  EXPECT_NE(vqEVT_PROGRESS, other);
  EXPECT_EQ(e.GetId(), 0);
  EXPECT_TRUE(e.IsAllowed());
  EXPECT_TRUE(e.ShouldPropagate()) << "progress climbs to parents like a command event";
}

TEST(ThreadPoolProgressEvent, CloneCopiesEveryField) {
  // Never started; only its address matters, to show that the clone points to the same executer.
  JobExecuter executer(nullptr);
  vqProgressEvent e;
  e.SetPercent(37);
  e.SetExecuter(&executer);
  e.SetMessage("Matching 3/8");
  e.SetValue(12);
  e.SetJobSequenceId(99);
  // A new event is allowed, so the veto makes sure that the flag is copied and not merely set up
  // afresh.
  e.Veto();
  std::unique_ptr<wxEvent> copy(e.Clone());
  auto* p = dynamic_cast<vqProgressEvent*>(copy.get());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetEventType(), vqEVT_PROGRESS);
  EXPECT_EQ(p->GetPercent(), 37);
  EXPECT_EQ(p->GetExecuter(), &executer);
  EXPECT_EQ(p->GetMessage(), "Matching 3/8");
  EXPECT_EQ(p->GetValue(), 12);
  EXPECT_EQ(p->GetJobSequenceId(), 99u);
  EXPECT_FALSE(p->IsAllowed());
}

// Covers both ways of receiving the event: a static event table and a handler bound at run time.
// The percents 63 and 7 differ, so one route can't pass for the other.
TEST(ThreadPoolProgressEvent, ReachesEventTableAndBoundHandlers) {
  TableHandler table;
  auto job = MakeJob(&table);
  job->ReportProgress(63, "", 0);
  Drain(table);
  EXPECT_EQ(table.seen, 63);

  struct Bound : wxEvtHandler {
    int seen = -100;
    void OnProgress(vqProgressEvent& e) { seen = e.GetPercent(); }
  } bound;
  bound.Bind(vqEVT_PROGRESS, &Bound::OnProgress, &bound);
  auto other = MakeJob(&bound);
  other->SetProgress(7);
  Drain(bound);
  EXPECT_EQ(bound.seen, 7);
}

// The executer runs job A and later job B; a late cancel from A's event must not reach B.
TEST(ThreadPoolProgressEvent, CancelReachesOnlyTheJobThatSentIt) {
  EventRecorder recorder;
  JobExecuter executer(nullptr);  // never started: only its job slot is used
  auto a = MakeJob(&recorder);
  auto b = MakeJob(&recorder);
  // Done by hand here, since no pool hands the job out. It must come before SetProgress for the
  // event to carry the executer.
  a->SetExecuter(&executer);
  a->SetProgress(30);
  Drain(recorder);
  std::vector<std::shared_ptr<wxEvent>> keep;
  auto events = Progress(recorder, keep);
  ASSERT_EQ(events.size(), 1u);
  // A copy of its own, which stands for an event handled long after it was sent.
  auto from_a = std::unique_ptr<vqProgressEvent>(static_cast<vqProgressEvent*>(events[0]->Clone()));
  EXPECT_EQ(from_a->GetExecuter(), &executer);

  executer.SetJob(nullptr);
  from_a->CancelJob();  // no job: nothing happens
  EXPECT_FALSE(a->IsCancelled());

  // The event still names this executer but carries A's sequence id, while the slot now holds B
  // with another id.
  executer.SetJob(b.get());
  from_a->CancelJob();
  EXPECT_FALSE(b->IsCancelled()) << "a later job of the same executer was cancelled";
  EXPECT_FALSE(a->IsCancelled());

  // The control: with A back in the slot the same event does cancel, so the earlier calls had no
  // effect because of the slot and not because the event was dead.
  executer.SetJob(a.get());
  from_a->CancelJob();
  EXPECT_TRUE(a->IsCancelled());

  executer.SetJob(b.get());
  executer.CancelJob();  // the executer's own cancel takes whatever it holds
  EXPECT_TRUE(b->IsCancelled());
  executer.SetJob(nullptr);  // the jobs belong to this test, not to the executer
}

}  // namespace
