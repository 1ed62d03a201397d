// The RAW decoding job on the real job pool against a GUI-side handler: the per-file
// hand-shake, progress, a failing file and cancellation between files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/filename.h>

#include "support/sample_data.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "threadpool/jobexecuter.h"
#include "threadpool/progressevent.h"
#include "threadpool/threadpool.h"
#include "velquin/decoderaw/decode_raw_job.h"
#include "velquin/events/job_events.h"

namespace {

using VQ::Test::TempDir;
using VQ::Test::WaitFor;

// The path is relative to the sample store, and SamplePath turns it into a real one. The tests
// that decode ask VQ_REQUIRE_SAMPLE for it first, because Chart() copies from it without a check
// of its own.
constexpr const char kChart[] = "raw-tinydng/colorchart.dng";

// A failing stat counts as absent whatever its cause, and a folder would count as present. That is
// enough here, because the paths asked about are those of output files.
bool Exists(const wxString& path) {
  struct stat st {};
  return ::stat(path.fn_str(), &st) == 0;
}

// Stands for the stitch view: records the job's events and releases the job once per file,
// after `on_file` has had its say.
class GuiSide : public wxEvtHandler {
 public:
  // The handlers are bound on the object itself, so the job needs only a pointer to this handler
  // to deliver its three kinds of event.
  GuiSide() {
    Bind(vqEVT_SINGLE_RAW_DECODED, &GuiSide::OnFile, this);
    Bind(vqEVT_RAW_DECODED_OVER, &GuiSide::OnOver, this);
    Bind(vqEVT_PROGRESS, &GuiSide::OnProgress, this);
  }

  // One record per decoded file, filled in before the job is released, so it shows the state at
  // the moment of the hand-shake and not a later one.
  struct File {
    wxString name;
    int result;
    bool waiting;     // the executer was waiting for the release
    bool next_done;   // the next file's output existed already: the job ran ahead
  };
  std::vector<File> files;
  std::vector<int> percents;
  std::vector<wxString> texts;
  // Null until the final event arrives. Run() waits for it to be set, so the tests read it only
  // after that.
  std::unique_ptr<vqRawDecodedOverEvent> over;
  // Empty unless a test sets it. It runs while the job still waits for its release, which is what
  // lets the cancel test act between two files.
  std::function<void(vqSingleRawDecodedEvent&)> on_file;
  // Filled by Run() in the order of the inputs before the job is added, so that OnFile can look up
  // the output of the file after the current one.
  wxArrayString expected_outputs;

 private:
  // The event can be handled before the executer reports that it is waiting, so the handler polls
  // for that state, for up to 60000 ms, and only then looks at the disk and releases the job.
  void OnFile(vqSingleRawDecodedEvent& e) {
    VQ::ThreadPool::JobExecuter* executer = e.Job->GetExecuter();
    const bool waiting = WaitFor([&] { return executer->IsWaiting(); }, 60000);
    // The count before the push is the index of this file. The bound on i + 1 covers the last one:
    // with four files, i = 3 gives 4 < 4, so next_done is false and nothing past the array is
    // read.
    const size_t i = files.size();
    const bool next_done = i + 1 < expected_outputs.size() && Exists(expected_outputs[i + 1]);
    files.push_back({e.Name, e.Result, waiting, next_done});
    // The hook comes before Unblock(), so a cancel requested in it is already set when the job
    // wakes. With the two calls swapped, the job could start on the next file first.
    if (on_file) on_file(e);
    e.Job->Unblock();
  }
  // The event is gone once the handler returns, so a clone is kept. Clone() returns a plain
  // wxEvent pointer, which is why the cast is needed before the unique_ptr takes ownership.
  void OnOver(vqRawDecodedOverEvent& e) {
    over.reset(static_cast<vqRawDecodedOverEvent*>(e.Clone()));
  }
  // Both lists grow together, so texts[i] is the message that came with percents[i].
  void OnProgress(vqProgressEvent& e) {
    percents.push_back(e.GetPercent());
    texts.push_back(e.GetMessage());
  }
};

class DecodeRawJobTest : public ::testing::Test {
 protected:
  // Each test starts the pool anew and takes it down in TearDown. That runs before the fixture's
  // members are destroyed, so the handler that the job points to outlives the pool.
  void SetUp() override { ASSERT_TRUE(VQ::ThreadPool::ThreadPool::Instance()->Start()); }
  void TearDown() override { VQ::ThreadPool::ThreadPool::DestroyInstance(); }

  // The chart copied under `name` into the input folder.
  wxString Chart(const std::string& name) {
    const std::string path = inputs.file(name);
    std::ifstream in(VQ::Test::SamplePath(kChart), std::ios::binary);
    // The output stream is a temporary that closes at the end of the statement, so the copy is
    // complete on disk before its path is handed out.
    std::ofstream(path, std::ios::binary) << in.rdbuf();
    return wxString::FromUTF8(path);
  }
  wxString OutputFolder() const { return wxString::FromUTF8(outputs.path() + "/"); }
  // The expected name is the full input name followed by its index and ".tiff": c2.dng at index 2
  // gives c2.dng2.tiff. The list must be complete before AddJob, since OnFile may read it as soon
  // as the job runs.
  void Run(const wxArrayString& paths) {
    for (size_t i = 0; i < paths.size(); ++i) {
      gui.expected_outputs.Add(OutputFolder() + wxFileName(paths[i]).GetFullName() +
                               wxString::Format("%zu.tiff", i));
    }
    VQ::ThreadPool::ThreadPool::Instance()->AddJob(
        new velquin::DecodeRawJob(paths, OutputFolder(), &gui));
    ASSERT_TRUE(WaitFor([&] { return gui.over != nullptr; }, 240000));
  }

  TempDir inputs;
  TempDir outputs;
  GuiSide gui;
};

TEST_F(DecodeRawJobTest, OneFileAtATimeWithItsProgress) {
  VQ_REQUIRE_SAMPLE(kChart);
  wxArrayString paths;
  for (int i = 0; i < 4; ++i) paths.Add(Chart("c" + std::to_string(i) + ".dng"));
  Run(paths);
  ASSERT_EQ(gui.files.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(gui.files[i].name, wxString::Format("c%zu.dng", i));
    EXPECT_EQ(gui.files[i].result, 0);
    EXPECT_TRUE(gui.files[i].waiting) << "file " << i;
    EXPECT_FALSE(gui.files[i].next_done) << "file " << i;
  }
  // Four files give one report each, before the file is decoded: i * 100 / 4 is 0, 25, 50 and 75,
  // with the first shown as 1. No closing 100 is expected, as the end is told by the over event.
  EXPECT_EQ(gui.percents, (std::vector<int>{1, 25, 50, 75}));
  EXPECT_EQ(gui.texts[2], "Decoding c2.dng");
  EXPECT_EQ(gui.over->Result, 0);
  EXPECT_TRUE(gui.over->Message.empty());
  EXPECT_EQ(gui.over->UserValue, -1);
  ASSERT_EQ(gui.over->Outputs.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(gui.over->Outputs[i], gui.expected_outputs[i]);
    EXPECT_TRUE(Exists(gui.over->Outputs[i]));
  }
}

TEST_F(DecodeRawJobTest, AFailingThirdFileEndsTheJobKeepingTheFirstTwo) {
  VQ_REQUIRE_SAMPLE(kChart);
  wxArrayString paths;
  paths.Add(Chart("a.dng"));
  paths.Add(Chart("b.dng"));
  const wxString jpeg = wxString::FromUTF8(inputs.file("c.dng"));
  // The name has a raw extension but the content is no raw image, so the failure has to come from
  // the decoding itself and not from the file's name.
  std::ofstream(jpeg.utf8_string()) << "\xff\xd8\xff\xe0 not a raw file";
  paths.Add(jpeg);
  paths.Add(Chart("d.dng"));
  paths.Add(Chart("e.dng"));
  Run(paths);
  // Only a.dng and b.dng are announced. The failing file brings no event of its own and shows up
  // just in the result and message of the over event.
  EXPECT_EQ(gui.files.size(), 2u);
  EXPECT_EQ(gui.over->Result, -1);
  EXPECT_EQ(gui.over->Message, "Decoding image failed");
  ASSERT_EQ(gui.over->Outputs.size(), 2u);
  EXPECT_TRUE(Exists(gui.over->Outputs[1]));
  // Index 3 is d.dng, the first file after the failure. Its missing output shows that the job
  // stopped there instead of skipping the bad file.
  EXPECT_FALSE(Exists(gui.expected_outputs[3]));
}

TEST_F(DecodeRawJobTest, ACancelBetweenFilesEndsWithOne) {
  VQ_REQUIRE_SAMPLE(kChart);
  wxArrayString paths;
  for (int i = 0; i < 3; ++i) paths.Add(Chart("k" + std::to_string(i) + ".dng"));
  // The cancel is requested while the job waits, and OnFile still calls Unblock() afterwards, so
  // the job wakes up to find it.
  gui.on_file = [](vqSingleRawDecodedEvent& e) { e.Job->GetExecuter()->CancelJob(); };
  Run(paths);
  EXPECT_EQ(gui.files.size(), 1u);
  // A cancel has a result of its own, 1, next to 0 for success and -1 for a failure, and it leaves
  // the message empty. The file finished before the cancel stays in the list of outputs.
  EXPECT_EQ(gui.over->Result, 1);
  EXPECT_TRUE(gui.over->Message.empty());
  ASSERT_EQ(gui.over->Outputs.size(), 1u);
  EXPECT_FALSE(Exists(gui.expected_outputs[1]));
}

// With no paths there is no hand-shake and no progress, yet the over event must still come, or
// Run() would wait until its limit.
TEST_F(DecodeRawJobTest, AnEmptyListOnlyEnds) {
  Run(wxArrayString());
  EXPECT_TRUE(gui.files.empty());
  EXPECT_TRUE(gui.percents.empty());
  EXPECT_EQ(gui.over->Result, 0);
  EXPECT_TRUE(gui.over->Outputs.empty());
}

}  // namespace
