// The batch layout conversion's job through its events (recorded, no dialog), the run's log as
// a golden file, and the dialog's input checks, run folder and groups without a window.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>

#include <vigra/impex.hxx>
#include <vigra/stdimage.hxx>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/event_recorder.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "velquin/events/panel_events.h"
#include "velquin/standardization/conversion_checks.h"
#include "velquin/standardization/standardization_job.h"
#include "velquin/standardization/transaction_log.h"

namespace {

using velquin::ConversionGroup;
using velquin::StandardizationJob;
using velquin::StandardizationSettings;
using VQ::Test::EventRecorder;

// The pixels stay black: these tests depend on a picture's size and on the file format, which
// comes from the extension.
void WriteRgb(const std::string& path, int w, int h) {
  vigra::BRGBImage img(w, h);
  vigra::exportImage(vigra::srcImageRange(img), vigra::ImageExportInfo(path.c_str()));
}

// Records every event and, on the job's own thread, cancels the run at the first progress of
// task `cancel_at`: the cancel lands at a known point however fast the tasks run.
class CancellingRecorder : public EventRecorder {
 public:
  // The flag is set before the event is passed on, because QueueEvent takes ownership and the
  // event must not be touched afterwards. Posting happens on the job's thread, so the job finds
  // the flag set as soon as the call returns.
  void QueueEvent(wxEvent* event) override {
    if (event->GetEventType() == vqEVT_TASK_PROGRESS) {
      auto* p = static_cast<vqTaskProgressEvent*>(event);
      if (p->GetTaskIndex() == cancel_at) p->GetCancelToken()->store(true);
    }
    EventRecorder::QueueEvent(event);
  }
  // Task indexes start at 0, so the default of -1 matches none and cancels nothing.
  int cancel_at = -1;
};

// Copies the recorded events of one type, in order, into plain values. The cast is unchecked, so E
// has to be the class that belongs to the given type.
template <class E>
std::vector<E> Events(const EventRecorder& r, wxEventType type) {
  std::vector<E> out;
  for (const auto& e : r.OfType(type)) out.push_back(*static_cast<E*>(e.get()));
  return out;
}

// Runs the job against real files in a temporary directory with a recorder in place of the dialog.
// Tests build groups, call Run, then read the recorded events.
class StandardizationRun : public ::testing::Test {
 protected:
  void SetUp() override {
    StandardizationJob::SetFinalPauseMilliseconds(0);
    // The trailing slash is part of the value, because expected paths are made by joining out_ and
    // a file name directly.
    out_ = dir_.file("out/");
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(out_)));
  }
  void TearDown() override { StandardizationJob::SetFinalPauseMilliseconds(1500); }

  // A group is a flat list whose positions carry the meaning: 1 is the output folder, 2 the
  // extension, 3 the output name, and the sources start at 4. Position 0 is the last argument of
  // BuildConversionGroups, left empty here.
  ConversionGroup Group(const std::string& input, const std::string& name) {
    return {"", wxString::FromUTF8(out_), wxFileName(name).GetExt(), wxString::FromUTF8(name),
            wxString::FromUTF8(input)};
  }
  // Runs the job on this thread as an executer would, then delivers its queued events.
  void Run(EventRecorder& recorder, std::vector<ConversionGroup> groups, int type) {
    StandardizationSettings settings;
    settings.conversion_type = type;
    settings.transaction_name = "_stconv20240105093012";
    {
      // The job is destroyed at the end of this block, before the events are looked at, so what
      // they carry has to outlive it.
      StandardizationJob job(&recorder, std::move(groups), settings);
      job.execute();
    }
    // The end event closes a run, so waiting for it means the earlier ones are in as well. The
    // count must be exactly one, so each run needs a fresh recorder. A failed ASSERT leaves Run,
    // not the test that called it.
    ASSERT_TRUE(VQ::Test::WaitFor(
        [&] { return recorder.OfType(vqEVT_TRANSACTION_OVER).size() == 1; }));
  }

  VQ::Test::TempDir dir_;
  std::string out_;
};

// Three strips of 48 x 8, exactly 6:1, go through type 1. The middle one fails, and the tasks on
// both sides of it must still succeed.
TEST_F(StandardizationRun, AFailingTaskIsReportedAndTheRunGoesOn) {
  WriteRgb(dir_.file("a.png"), 48, 8);
  {
    // Two channels per pixel are neither grey nor RGB. The file is a valid picture of the right
    // shape, so the task fails on its bands and not on reading or size.
    vigra::BasicImage<vigra::TinyVector<unsigned char, 2>> two(48, 8);
    vigra::exportImage(vigra::srcImageRange(two), vigra::ImageExportInfo(dir_.file("b.tif").c_str()));
  }
  WriteRgb(dir_.file("c.png"), 48, 8);
  EventRecorder recorder;
  Run(recorder,
      {Group(dir_.file("a.png"), "a.png"), Group(dir_.file("b.tif"), "b.tif"),
       Group(dir_.file("c.png"), "c.png")},
      1);
  const auto over = Events<vqTaskOverEvent>(recorder, vqEVT_TASK_OVER);
  ASSERT_EQ(over.size(), 3u);
  // The three arrays are indexed by task, so the middle column describes the failing one.
  const int status[] = {0, -1, 0};
  const char* reason[] = {"", "bands num error", ""};
  const char* name[] = {"a", "b", "c"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(over[i].TaskIndex, i);
    EXPECT_EQ(over[i].TaskCount, 3);
    EXPECT_EQ(over[i].ConversionType, 1);
    EXPECT_EQ(over[i].Status, status[i]);
    EXPECT_EQ(over[i].Reason, reason[i]);
    EXPECT_EQ(over[i].OutputFolder, wxString::FromUTF8(out_));
    EXPECT_EQ(over[i].LogFileName, "_stconv20240105093012.log");
    // The list names the files the task was meant to use and write, so it has seven entries for
    // the failed task too.
    ASSERT_EQ(over[i].Files.size(), 7u) << "the strip, then the six faces";
    // The output extension comes from each group, so the failed task's faces are listed as .tif
    // and the others as .png.
    const std::string ext = i == 1 ? ".tif" : ".png";
    EXPECT_EQ(over[i].Files[0], wxString::FromUTF8(dir_.file(std::string(name[i]) + ext)));
    const char* suffixes[] = {"_1left", "_2front", "_3right", "_4back", "_5ceil", "_6floor"};
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(over[i].Files[1 + k], wxString::FromUTF8(out_ + name[i] + suffixes[k] + ext));
  }
  // Progress stops at 99. Completion is told by the task and transaction events, not by a percent
  // of 100.
  for (const auto& p : Events<vqTaskProgressEvent>(recorder, vqEVT_TASK_PROGRESS)) {
    EXPECT_GE(p.GetPercent(), 0);
    EXPECT_LE(p.GetPercent(), 99);
    EXPECT_EQ(p.GetTaskCount(), 3);
    EXPECT_NE(p.GetCancelToken(), nullptr);
  }
  const auto end = Events<vqTransactionOverEvent>(recorder, vqEVT_TRANSACTION_OVER);
  // One failed task does not make the run a failure: the result is 0 and the message empty, and
  // the error appears in that task's own event.
  EXPECT_EQ(end[0].Result, 0);
  EXPECT_EQ(end[0].Reserved, -1);
  EXPECT_EQ(end[0].OutputFolder, wxString::FromUTF8(out_));
  EXPECT_TRUE(end[0].Message.empty());
  // The 4 is three task-over events and one transaction-over event.
  EXPECT_EQ(recorder.count(), recorder.OfType(vqEVT_TASK_PROGRESS).size() + 4)
      << "no other events";
}

// A task's file list holds the sources first and the outputs after them. Type 0 joins six faces
// into one file, 6 + 1 = 7; type 2 turns one strip into another, 1 + 1 = 2.
TEST_F(StandardizationRun, FileListsFollowTheConversionType) {
  // The sizes fit the types: square faces for type 0, and an 8 x 48 strip, 1:6, for type 2.
  for (int k = 0; k < 6; ++k) WriteRgb(dir_.file("f" + std::to_string(k) + ".png"), 8, 8);
  WriteRgb(dir_.file("s.png"), 8, 48);
  struct Case {
    int type;
    std::vector<std::string> inputs;
    std::size_t files;
  };
  const Case cases[] = {
      {0, {"f0.png", "f1.png", "f2.png", "f3.png", "f4.png", "f5.png"}, 7}, {2, {"s.png"}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The four fixed positions come first and the sources are appended, so one loop serves both
    // six inputs and one.
    ConversionGroup g{"", wxString::FromUTF8(out_), "png", "x.png"};
    for (const std::string& i : c.inputs) g.push_back(wxString::FromUTF8(dir_.file(i)));
    EventRecorder recorder;
    Run(recorder, {g}, c.type);
    const auto over = Events<vqTaskOverEvent>(recorder, vqEVT_TASK_OVER);
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(over[0].Status, 0) << over[0].Reason;
    ASSERT_EQ(over[0].Files.size(), c.files);
    EXPECT_EQ(over[0].Files.back(), wxString::FromUTF8(out_ + "x.png"));
  }
}

TEST_F(StandardizationRun, ACancelInTheSecondTaskCancelsTheRest) {
  std::vector<ConversionGroup> groups;
  for (int i = 0; i < 4; ++i) {
    const std::string name = "p" + std::to_string(i) + ".png";
    WriteRgb(dir_.file(name), 48, 8);
    groups.push_back(Group(dir_.file(name), name));
  }
  CancellingRecorder recorder;
  // Task 0 runs to its end, and the flag is set at the first progress of task 1, before that task
  // has written a face.
  recorder.cancel_at = 1;
  Run(recorder, groups, 1);
  const auto over = Events<vqTaskOverEvent>(recorder, vqEVT_TASK_OVER);
  ASSERT_EQ(over.size(), 4u);
  EXPECT_EQ(over[0].Status, 0);
  // Tasks 2 and 3 never start but are still reported, so the receiver gets one task-over event per
  // group whatever happens.
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(over[i].Status, -2) << i;
    EXPECT_EQ(over[i].Reason, "Cancelled") << i;
    EXPECT_FALSE(wxFileName::FileExists(over[i].Files[1])) << "task " << i << " wrote nothing";
  }
  // Files[6] is the last of the six faces. A cancel stops what is to come and does not remove
  // finished output.
  EXPECT_TRUE(wxFileName::FileExists(over[0].Files[6])) << "the first task's faces stay";
  for (const auto& p : Events<vqTaskProgressEvent>(recorder, vqEVT_TASK_PROGRESS))
    EXPECT_LE(p.GetTaskIndex(), 1) << "cancelled tasks report no progress";
  const auto end = Events<vqTransactionOverEvent>(recorder, vqEVT_TRANSACTION_OVER);
  EXPECT_EQ(end[0].Result, -2);
  EXPECT_EQ(end[0].Message, "The requested operation has been cancelled by user!");
}

TEST_F(StandardizationRun, AnEmptyRunEndsAtOnceWithSuccess) {
  EventRecorder recorder;
  // The fixture had set the pause to 0, which would prove nothing. With 1500 ms back in force, a
  // pause would push the run past the 1400 ms limit. TearDown sets the same value again.
  StandardizationJob::SetFinalPauseMilliseconds(1500);
  const auto start = std::chrono::steady_clock::now();
  Run(recorder, {}, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400))
      << "no pause without tasks";
  EXPECT_EQ(recorder.count(), 1u);
  const auto end = Events<vqTransactionOverEvent>(recorder, vqEVT_TRANSACTION_OVER);
  EXPECT_EQ(end[0].Result, 0);
  // The output folder is taken from the groups, so a run without any has none to report.
  EXPECT_TRUE(end[0].OutputFolder.empty());
}

TEST(StandardizationPercent, TaskPercentsMapToTheRunAndClamp) {
  // The arguments are the task's percent, its index and the task count. The finished tasks count
  // 100 each, and the sum is divided and rounded down: (1 * 100 + 50) / 4 = 37.5 gives 37, and (3
  // * 100 + 99) / 4 = 99.75 gives 99.
  EXPECT_EQ(velquin::OverallPercent(50, 1, 4), 37);
  EXPECT_EQ(velquin::OverallPercent(99, 3, 4), 99);
  EXPECT_EQ(velquin::OverallPercent(99, 0, 1), 99);
  EXPECT_EQ(velquin::OverallPercent(0, 2, 4), 50);
  EventRecorder recorder;
  // The job is never executed; its posting function is called directly. Two empty groups are
  // enough to give the events a task count of 2.
  StandardizationJob job(&recorder, {ConversionGroup{}, ConversionGroup{}}, {});
  // One value above the range and one below it: 150 is sent as 99 and -5 as 0.
  job.PostTaskProgress(150, 1, "x");
  job.PostTaskProgress(-5, 0, "");
  ASSERT_TRUE(VQ::Test::WaitFor([&] { return recorder.count() == 2; }));
  const auto p = Events<vqTaskProgressEvent>(recorder, vqEVT_TASK_PROGRESS);
  EXPECT_EQ(p[0].GetPercent(), 99);
  EXPECT_EQ(p[0].GetMessage(), "x");
  EXPECT_EQ(p[0].GetTaskIndex(), 1);
  EXPECT_EQ(p[0].GetTaskCount(), 2);
  // This compares pointers, not flag values: the event must carry the job's own token, since the
  // receiver tells runs apart by it.
  EXPECT_EQ(p[0].GetCancelToken(), job.CancelToken());
  EXPECT_EQ(p[1].GetPercent(), 0);
  StandardizationJob silent(nullptr, {ConversionGroup{}}, {});
  silent.PostTaskProgress(50, 0, "no handler: nothing posted");
}

// ---- The log. ----

vqTaskOverEvent Record(int type, int index, int count, int status, std::vector<wxString> files,
                       const std::string& folder) {
  // Builds an event without running a job. Any status other than 0 gets the same reason text. The
  // folder has to end in a slash, because the log's name is put directly behind it.
  vqTaskOverEvent e;
  e.ConversionType = type;
  e.TaskIndex = index;
  e.TaskCount = count;
  e.Status = status;
  e.Reason = status ? "bands num error" : "";
  e.OutputFolder = wxString::FromUTF8(folder);
  e.LogFileName = "_stconv20240105093012.log";
  e.Files = std::move(files);
  return e;
}

// The first record writes the start line and the time, and the last one, whose index is count - 1,
// writes the end line; the middle one adds just its group. The three calls therefore have to come
// in this order. Groups are numbered from 1 in the log, so index 0 reads "Group: 1".
TEST(TransactionLog, ThreeRecordsAsTheGoldenFile) {
  VQ::Test::TempDir dir;
  const std::string folder = dir.path() + "/_stconv20240105093012/";
  ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(folder)));
  const wxDateTime at(5, wxDateTime::Jan, 2024, 9, 30, 12);
  std::vector<wxString> faces;
  for (int k = 1; k <= 6; ++k) faces.push_back(wxString::Format("/in/f%d.png", k));
  // The conversion type decides where the list splits into sources and outputs: after six entries
  // for type 0, after one for types 1 and 4.
  std::vector<wxString> type0 = faces;
  type0.push_back(wxString::FromUTF8(folder + "cube_0.png"));
  std::vector<wxString> type1{wxString::FromUTF8("/in/Häuser.jpg")};
  for (const char* s : {"_1left", "_2front", "_3right", "_4back", "_5ceil", "_6floor"})
    type1.push_back(wxString::FromUTF8(folder + "Häuser" + s + ".jpg"));
  ASSERT_TRUE(velquin::AppendTransactionLogRecord(Record(0, 0, 3, 0, type0, folder), at));
  // The failed record is the one in the middle, so the log must show its reason and then go on
  // with the next group.
  ASSERT_TRUE(velquin::AppendTransactionLogRecord(Record(1, 1, 3, -1, type1, folder), at));
  ASSERT_TRUE(velquin::AppendTransactionLogRecord(
      Record(4, 2, 3, 0, {"/in/pano.tif", wxString::FromUTF8(folder + "pano.tif")}, folder), at));
  const std::string o = folder;
  // The text is put together at run time because the output paths lie in a temporary folder.
  // Everything else in it is fixed, down to the empty lines.
  const std::string golden =
      "Transaction Start.\r\nTime: 2024/01/05 09:30:12\r\nGroup: 1\r\nTotal: 3\r\n"
      "Source File: \r\n/in/f1.png\r\n/in/f2.png\r\n/in/f3.png\r\n/in/f4.png\r\n/in/f5.png\r\n"
      "/in/f6.png\r\nDest File: \r\n" + o + "cube_0.png\r\n"
      "Convert Type: Cube face to Cubic-6:1\r\nConvert Result: Success\r\n\r\n\r\n"
      "Group: 2\r\nTotal: 3\r\nSource File: \r\n/in/Häuser.jpg\r\nDest File: \r\n" +
      o + "Häuser_1left.jpg\r\n" + o + "Häuser_2front.jpg\r\n" + o + "Häuser_3right.jpg\r\n" +
      o + "Häuser_4back.jpg\r\n" + o + "Häuser_5ceil.jpg\r\n" + o + "Häuser_6floor.jpg\r\n"
      "Convert Type: Cubic-6:1 to Cube face\r\nConvert Result: failure\r\nReason: \r\n"
      "bands num error\r\n\r\n\r\n"
      "Group: 3\r\nTotal: 3\r\nSource File: \r\n/in/pano.tif\r\nDest File: \r\n" + o +
      "pano.tif\r\nConvert Type: Spherical 2:1 to Spherical 1:1\r\nConvert Result: Success\r\n"
      "Transaction End!...\r\n\r\n\r\n\r\n\r\n";
  EXPECT_EQ(VQ::Test::ReadFileText(folder + "_stconv20240105093012.log"), golden)
      << "CR LF, UTF-8 without a byte-order mark";
  // A log that cannot be opened loses its record and says so only to the caller.
  EXPECT_FALSE(velquin::AppendTransactionLogRecord(
      Record(4, 0, 1, 0, {"/a", "/b"}, dir.path() + "/missing/"), at));
}

// ---- The dialog's checks, folder and groups. ----

TEST(StandardizationChecks, TheFirstFailingCheckSpeaks) {
  struct Case {
    const char* name;
    int type;
    std::vector<std::pair<int, int>> sizes;
    const char* dest;
    int code;
    const char* message;  // "%p": the path of the failing source
  };
  using S = std::vector<std::pair<int, int>>;
  // Every face is square, so the shape check has nothing to say. Index 7 lies in the second group,
  // 6 to 11, and its width of 90 differs from the 100 of the others, which leaves the consistency
  // check to report group 2.
  S twelve(12, {100, 100});
  twelve[7] = {90, 90};
  // This list is wrong twice, with seven images and one that is not square. Expecting the message
  // about the count fixes the order of the two checks.
  S seven(7, {100, 100});
  seven[2] = {100, 90};
  S six_faces(6, {100, 100});
  six_faces[3] = {100, 90};
  const Case cases[] = {
      {"NoSources", 0, {}, "/out/", 0, "No source images!"},
      {"NotAMultipleOfSixBeforeSquareness", 0, seven, "/out/", 2,
       "The count of cube face images is not a multiple of 6!"},
      {"ANonSquareFace", 0, six_faces, "/out/", 3, "%p is not a 1:1 type image!"},
      {"TheSecondGroupsWidthsDiffer", 0, twelve, "/out/", -1,
       "The size of 2rd group images are not consistent!"},
      {"NotSixToOne", 1, {{6000, 1000}, {4000, 1000}}, "/out/", 6, "%p is not a 6:1 type image!"},
      {"NotOneToSix", 2, {{1000, 6000}, {1000, 5000}}, "/out/", 4, "%p is not a 1:6 type image!"},
      {"NotOneToOne", 3, {{100, 100}, {100, 99}}, "/out/", 3, "%p is not a 1:1 type image!"},
      {"NotTwoToOne", 4, {{4000, 2000}, {4000, 2001}}, "/out/", 5, "%p is not a 2:1 type image!"},
      {"NoDestination", 4, {{4000, 2000}}, "", 1, "Please select or create a destination folder!"},
  };
  // The near misses in the table, such as 100 x 99 and 4000 x 2001, differ by a single row, so the
  // shapes have to match exactly.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<wxString> sources;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) sources.push_back(wxString::Format("/in/%zu.tif", i));
    // Replaces reading headers: the path's position in the list selects the size from the table,
    // so the paths need not exist.
    auto size_of = [&](const wxString& p) {
      const std::size_t i = std::find(sources.begin(), sources.end(), p) - sources.begin();
      return wxSize(c.sizes[i].first, c.sizes[i].second);
    };
    try {
      velquin::CheckInputs(c.type, sources, c.dest, size_of);
      // Reached when nothing was thrown. ADD_FAILURE marks the test as failed and lets the loop go
      // on to the other cases.
      ADD_FAILURE() << "no check failed";
    } catch (const velquin::StConv_Constraints& f) {
      EXPECT_EQ(f.GetCode(), c.code);
      wxString want(c.message);
      // In the type 0 case the bad face is at index 3; in the other cases that name a path it is
      // the last source. Without sources the subtraction wraps around, and the test for an empty
      // list below keeps that index from being used.
      const std::size_t failing = c.code == 3 && c.type == 0 ? 3 : c.sizes.size() - 1;
      if (!sources.empty()) want.Replace("%p", sources[failing]);
      EXPECT_EQ(f.GetMessage(), want);
    }
  }
  // The counterpart to the table: an exact 2:1 source with a destination passes every check.
  EXPECT_NO_THROW(velquin::CheckInputs(4, {"/in/a.tif"}, "/out/",
                                       [](const wxString&) { return wxSize(4000, 2000); }));
}

TEST(StandardizationChecks, AnUnreadableHeaderCountsAsOneByOne) {
  VQ::Test::TempDir dir;
  const std::string text = dir.file("x.jpg");
  // The file exists and has a picture's extension, so it is the content that cannot be read.
  ASSERT_TRUE(VQ::Test::WriteFileText(text, "not a picture"));
  const wxString path = wxString::FromUTF8(text);
  EXPECT_EQ(velquin::ReadImageSize(path), wxSize(1, 1));
  // Without a size function the check reads the file itself. 1 x 1 meets the 1:1 rule of type 3
  // and breaks 6:1, 1:6 and 2:1, which is why the other three types refuse the same file.
  EXPECT_NO_THROW(velquin::CheckInputs(3, {path}, "/out/"));
  for (int type : {1, 2, 4}) {
    EXPECT_THROW(velquin::CheckInputs(type, {path}, "/out/"), velquin::StConv_Constraints) << type;
  }
  // A readable file with unequal sides shows that the result is width by height and not the
  // fallback.
  WriteRgb(dir.file("r.png"), 30, 5);
  EXPECT_EQ(velquin::ReadImageSize(wxString::FromUTF8(dir.file("r.png"))), wxSize(30, 5));
}

TEST(StandardizationChecks, TheRunFolderIsNamedByTheClockAndMadeOnce) {
  VQ::Test::TempDir dir;
  // Neither "new" nor "deeper" exists yet, so the missing parents have to be created as well.
  const wxString dest = wxString::FromUTF8(dir.file("new/deeper"));
  const wxDateTime at(5, wxDateTime::Jan, 2024, 9, 30, 12);
  // The return value is the new folder's name with a slash, not its full path; callers put the
  // destination in front of it.
  EXPECT_EQ(velquin::MakeOutputFolder(dest, at), "_stconv20240105093012/");
  EXPECT_TRUE(wxFileName::DirExists(dest + "/_stconv20240105093012"));
  // The destination may end in a slash or not; both mean the same place, so the name is already
  // taken here. The suffix starts at 2 for the second folder, and the next call gets 3.
  EXPECT_EQ(velquin::MakeOutputFolder(dest + "/", at), "_stconv20240105093012_2/")
      << "a run of the same second gets a folder of its own";
  EXPECT_EQ(velquin::MakeOutputFolder(dest, at), "_stconv20240105093012_3/");
  // A regular file stands where the parent folder should be, so no name can be created below it.
  // The call has to report that with code 7 rather than keep trying further suffixes.
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("file"), "x"));
  try {
    velquin::MakeOutputFolder(wxString::FromUTF8(dir.file("file")), at);
    ADD_FAILURE() << "a folder inside a file";
  } catch (const velquin::StConv_Constraints& f) {
    EXPECT_EQ(f.GetCode(), 7);
    EXPECT_EQ(f.GetMessage(), "Unknown errors occurred when trying to create new folder!");
  }
}

// Runs started together, in one second, never share a folder.
TEST(StandardizationChecks, RunsStartedTogetherGetFoldersOfTheirOwn) {
  VQ::Test::TempDir dir;
  const wxString dest = wxString::FromUTF8(dir.path());
  const wxDateTime at(5, wxDateTime::Jan, 2024, 9, 30, 12);
  constexpr int kRuns = 8;
  // The vector has its full size before the threads start. Each thread writes its own element, so
  // no lock is needed, and the joins come before the first read.
  std::vector<std::string> names(kRuns);
  std::vector<std::thread> runs;
  // Holds the threads back until all eight exist. Without it the first could be finished before
  // the last is started, and the calls would hardly overlap.
  std::atomic<bool> go{false};
  for (int i = 0; i < kRuns; ++i) {
    runs.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      names[i] = velquin::MakeOutputFolder(dest, at).utf8_string();
    });
  }
  go = true;
  for (std::thread& t : runs) t.join();
  // A set drops repeats, so it has eight entries only when all the names differ.
  std::set<std::string> distinct(names.begin(), names.end());
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kRuns));
  for (const std::string& n : names) {
    // Which thread gets which suffix depends on scheduling, so just the common beginning of the
    // name is checked.
    EXPECT_EQ(n.rfind("_stconv20240105093012", 0), 0u) << n;
    EXPECT_TRUE(wxFileName::DirExists(dest + "/" + wxString::FromUTF8(n))) << n;
  }
}

// PNG holds at most 16 bits per sample: a 32-bit source is refused before the run, by name.
TEST(StandardizationChecks, ThirtyTwoBitSourcesAreRefusedForPng) {
  // The first source has 16 bits and is acceptable, so the message must name the second one and
  // not simply the first in the list.
  const std::vector<wxString> sources = {"/in/a.tif", "/in/deep.tif"};
  auto bits = [](const wxString& p) { return p.Contains("deep") ? 32 : 16; };
  for (int format = 0; format < 5; ++format) {
    // PNG is found by its name in the format table and not by a fixed index, so the test holds if
    // the table is reordered.
    if (std::string(velquin::kOutputFormats[format]) == "png") {
      try {
        velquin::CheckOutputFormat(format, sources, bits);
        ADD_FAILURE() << "accepted";
      } catch (const velquin::StConv_Constraints& f) {
        EXPECT_EQ(f.GetCode(), 8);
        EXPECT_EQ(f.GetMessage(), "/in/deep.tif has 32 bits per channel, which a PNG file cannot "
                                  "hold: choose TIFF, JPEG or BMP as the output format.");
      }
    } else {
      EXPECT_NO_THROW(velquin::CheckOutputFormat(format, sources, bits)) << format;
    }
  }
  // With just the 16-bit source in the list, the check has nothing to refuse.
  EXPECT_NO_THROW(velquin::CheckOutputFormat(3, {"/in/a.tif"}, bits));
}

TEST(StandardizationChecks, GroupsNameTheirOutputs) {
  const wxString folder = "_stconv20240105093012/";
  std::vector<wxString> faces;
  // Twelve faces make two groups of six. The two-digit numbers keep the names in list order.
  for (int i = 0; i < 12; ++i) faces.push_back(wxString::Format("/in/f%02d.png", i));
  // The destination has no slash at its end, and the group's folder still comes out as "/out/"
  // followed by the run folder. Format 1 gives the extension jpg.
  auto groups = velquin::BuildConversionGroups(0, faces, 1, "/out", folder, "/tmp/run");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0], (ConversionGroup{"/tmp/run", "/out/_stconv20240105093012/", "jpg",
                                        "cube_0.jpg", "/in/f00.png", "/in/f01.png", "/in/f02.png",
                                        "/in/f03.png", "/in/f04.png", "/in/f05.png"}));
  // The cube number is the group's index, and the second group's sources start at face 6.
  EXPECT_EQ(groups[1][3], "cube_1.jpg");
  EXPECT_EQ(groups[1][4], "/in/f06.png");

  groups = velquin::BuildConversionGroups(2, {"/in/pano.TIF"}, 0, "/out/", folder, "/tmp/run");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0][2], "TIF") << "Auto keeps the source's extension as written";
  EXPECT_EQ(groups[0][3], "pano.TIF");

  // Names are kept apart by output name, not by source path. pano.tif is taken, so the second
  // source gets pano_2.tif. The third would be pano_2.tif by its own name, finds that taken and
  // becomes pano_2_2.tif. For the fourth, pano and pano_2 are both gone, so it gets pano_3.tif.
  groups = velquin::BuildConversionGroups(
      4, {"/a/pano.jpg", "/b/pano.jpg", "/c/pano_2.jpg", "/a/pano.jpg"}, 4, "/out/", folder, "");
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0][3], "pano.tif");
  EXPECT_EQ(groups[1][3], "pano_2.tif") << "a second source of the same name writes apart";
  EXPECT_EQ(groups[2][3], "pano_2_2.tif");
  EXPECT_EQ(groups[3][3], "pano_3.tif") << "the same file added twice too";
}

}  // namespace
