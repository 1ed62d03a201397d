// The photo import on the real job pool against a GUI-side handler: the per-photo hand-shake,
// progress, duplicates, a broken photo, photos whose pixels cannot be read, cancellation and the
// empty list.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vigra/impex.hxx>
#include <wx/arrstr.h>
#include <wx/event.h>

#include "datamodel/image_mutex.h"
#include "datamodel/image_pool.h"
#include "support/synthetic_scene.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "threadpool/progressevent.h"
#include "threadpool/threadpool.h"
#include "velquin/events/job_events.h"
#include "velquin/velquindocview/common/load_image_job.h"

namespace {

using VQ::Test::TempDir;
using VQ::Test::WaitFor;

// Stands for the stitch view and document: records the job's events and releases the job
// once per photo, after `on_photo` has had its say.
class GuiSide : public wxEvtHandler {
 public:
  // The handlers run on the thread that delivers the events, so the vectors below need no lock of
  // their own.
  GuiSide() {
    Bind(vqEVT_IMAGE_LOADED, &GuiSide::OnLoaded, this);
    Bind(vqEVT_ADD_IMAGE_OVER, &GuiSide::OnOver, this);
    Bind(vqEVT_PROGRESS, &GuiSide::OnProgress, this);
  }

  // One entry per loaded event, in the order of arrival, which the tests compare with the order of
  // the list.
  struct Photo {
    wxString path;
    int result;
    bool ahead;  // the pool already held the next photo: the job ran ahead
  };
  std::vector<Photo> photos;
  std::vector<int> percents;
  std::vector<wxString> texts;
  // Null until the job's end event arrives, so it serves as the finished flag that Run waits on as
  // well as the record of the result.
  std::unique_ptr<vqAddImageOverEvent> over;
  // Optional. It runs after the photo is recorded and before the job is released, so a hook can
  // act on the job while it still waits for this photo.
  std::function<void(vqImageLoadedEvent&)> on_photo;
  // The list given to the job. OnLoaded needs it to look up the photo that follows the announced
  // one.
  wxArrayString paths;

 private:
  void OnLoaded(vqImageLoadedEvent& e) {
    bool ahead = false;
    // Taken before the push below, the count of photos so far is the list index of the announced
    // one, as there is one event per entry.
    const size_t i = photos.size();
    // The last photo has no successor to look up. A successor with the same path is in the pool by
    // right, so finding it there would say nothing about the job running ahead.
    if (i + 1 < paths.size() && paths[i + 1] != paths[i]) {
      // The lock ends with this block, so neither the hook nor the release below runs with the
      // pool locked.
      ScopedImageLock lock;
      ahead = ImagePool::Instance()->Contains(paths[i + 1].utf8_string());
    }
    // Recorded before the hook runs, so a size of 2 inside the hook means that the second photo is
    // being announced.
    photos.push_back({e.Path, e.Result, ahead});
    if (on_photo) on_photo(e);
    // This has to stay the last step. Once released, the job may register the next photo from its
    // own thread, and a look-up made after that could report it as ahead by mistake.
    e.Job->Unblock();
  }
  // The delivered event does not outlive its handling, so a copy is kept for the checks after the
  // run.
  void OnOver(vqAddImageOverEvent& e) { over.reset(static_cast<vqAddImageOverEvent*>(e.Clone())); }
  void OnProgress(vqProgressEvent& e) {
    // Both lists grow together, so texts[i] is the message sent with percents[i].
    percents.push_back(e.GetPercent());
    texts.push_back(e.GetMessage());
  }
};

class LoadImageJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The swap folder is set before the pool starts, so that no job meets the former one. The call
    // hands back the folder in force until now.
    previous_ = ImagePool::Instance()->SetSwapFolder(swap.path());
    ASSERT_TRUE(VQ::ThreadPool::ThreadPool::Instance()->Start());
  }
  // The job pool goes before the image pool is emptied, so no worker is left using the photos. The
  // image pool is shared by the whole process, and what stayed in it would still be known to the
  // next test.
  void TearDown() override {
    VQ::ThreadPool::ThreadPool::DestroyInstance();
    ImagePool::Instance()->Clear();
    ImagePool::Instance()->SetSwapFolder(previous_);
  }
  std::string Photo(const std::string& name) {
    const std::string path = photos.file(name);
    // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that has
    // a result.
    EXPECT_TRUE(VQ::Test::SavePhoto(
        VQ::Test::SceneImage8(32, 24, vigra::RGBValue<vigra::UInt8>(90, 120, 150)), path));
    return path;
  }
  // Runs one import to its end. The handler gets the list before the job is queued, since the very
  // first event already looks up its successor there. The wait ends with the end event, which the
  // tests expect after success, failure and cancellation alike.
  void Run(const wxArrayString& paths) {
    gui.paths = paths;
    VQ::ThreadPool::ThreadPool::Instance()->AddJob(new velquin::LoadImageJob(paths, &gui));
    ASSERT_TRUE(WaitFor([&] { return gui.over != nullptr; }, 60000));
  }
  // The folders are members, so they are destroyed after TearDown has run; the swap folder still
  // exists while the pool is being cleared.
  TempDir photos;
  TempDir swap;
  GuiSide gui;

 private:
  std::string previous_;
};

TEST_F(LoadImageJobTest, OnePhotoAtATimeWithItsProgress) {
  wxArrayString paths;
  for (int i = 0; i < 4; ++i) paths.Add(Photo("p" + std::to_string(i) + ".png"));
  Run(paths);
  ASSERT_EQ(gui.photos.size(), 4u);
  // Each photo has to be new to the pool (1), and its successor must not be there yet while the
  // handler still holds the job.
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(gui.photos[i].path, paths[i]);
    EXPECT_EQ(gui.photos[i].result, 1);
    EXPECT_FALSE(gui.photos[i].ahead) << "photo " << i;
  }
  // Four photos make steps of 25, but the last one is reported as 99, not 100.
  EXPECT_EQ(gui.percents, (std::vector<int>{25, 50, 75, 99}));
  // The message names the file without its folder; index 2 belongs to the third photo.
  EXPECT_EQ(gui.texts[2], "loading p2.png");
  EXPECT_EQ(gui.over->Result, 0);
  EXPECT_TRUE(gui.over->Message.empty());
  EXPECT_EQ(gui.over->FirstPath, paths[0]);
  EXPECT_EQ(gui.over->UserValue, -1);
  // Held until the test ends, because the item found below belongs to the pool.
  ScopedImageLock lock;
  EXPECT_TRUE(ImagePool::Instance()->FindItem(paths[3].utf8_string())->InMemory())
      << "the pixels were read by the job";
}

TEST_F(LoadImageJobTest, PhotosThePoolHoldsAreAnnouncedAsKnown) {
  const std::string known = Photo("known.png");
  {
    // The braces drop the lock before Run starts the import, which works on the same pool.
    ScopedImageLock lock;
    ImagePool::Instance()->LoadImage(known);
  }
  wxArrayString paths;
  paths.Add(Photo("a.png"));
  paths.Add(known);
  // Photo wrote no file under the upper-case spelling, so the expected -1 depends on the pool
  // comparing paths without regard to case.
  paths.Add(paths[0].Upper());  // the first again, in other letters
  Run(paths);
  // Known photos are announced too, so three entries give three events; -1 marks a photo already
  // held and is no failure, as the end result of 0 shows.
  ASSERT_EQ(gui.photos.size(), 3u);
  EXPECT_EQ(gui.photos[0].result, 1);
  EXPECT_EQ(gui.photos[1].result, -1);
  EXPECT_EQ(gui.photos[2].result, -1);
  EXPECT_EQ(gui.over->Result, 0);
}

TEST_F(LoadImageJobTest, ABrokenThirdPhotoOfFiveEndsTheImport) {
  wxArrayString paths;
  paths.Add(Photo("1.png"));
  paths.Add(Photo("2.png"));
  paths.Add(photos.file("3.jpg"));
  // The name promises a JPEG and the content is plain text, which brings the error quoted below.
  ASSERT_TRUE(VQ::Test::WriteFileText(photos.file("3.jpg"), "broken"));
  paths.Add(Photo("4.png"));
  paths.Add(Photo("5.png"));
  Run(paths);
  ASSERT_EQ(gui.photos.size(), 2u);
  EXPECT_EQ(gui.over->Result, -1);
  EXPECT_EQ(gui.over->Message, "ImagePool LoadImage error: " + paths[2] +
                                   ": the content is not JPEG as the extension says");
  EXPECT_EQ(gui.over->FirstPath, paths[0]);
  ScopedImageLock lock;
  EXPECT_TRUE(ImagePool::Instance()->Contains(paths[1].utf8_string())) << "done photos stay";
  // The fourth file is a good photo. Its absence shows that the import stopped at the third
  // instead of skipping it.
  EXPECT_FALSE(ImagePool::Instance()->Contains(paths[3].utf8_string()));
}

// Photos whose header registers but whose pixels cannot be read: the import breaks off with
// the reading's error naming the file, the photo is not taken, the photos before it stay.
struct UnreadableCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  const char* file;
  const char* reason;  // part of the error after "<path>: "
};
const UnreadableCase kUnreadable[] = {
    {"HalfLengthJpeg", "half.jpg", "truncated"},
    {"GreyscaleJpeg", "grey.jpg", "greyscale photos are not supported"},
};

// googletest finds this overload by the argument's type. Without it the parameter would be shown
// as raw bytes, pointers included.
void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class UnreadablePhoto : public LoadImageJobTest,
                        public ::testing::WithParamInterface<UnreadableCase> {
 protected:
  // A 640 x 480 JPEG: cut to half its length, or written with one grey band.
  std::string Write(const UnreadableCase& c) {
    const std::string path = photos.file(c.file);
    VQ::Test::SceneImage8 scene(640, 480);
    // A pattern instead of one flat colour, so that the JPEG has a fair amount of data to cut. The
    // casts wrap: at x = 100, y = 10 the red value 310 becomes 54, green is 110 and blue is 50.
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        scene(x, y) = vigra::RGBValue<vigra::UInt8>(static_cast<vigra::UInt8>(x * 3 + y),
                                                    static_cast<vigra::UInt8>(x ^ y),
                                                    static_cast<vigra::UInt8>(y * 5));
    // Compared as std::string because both sides would otherwise be pointers, and == would compare
    // addresses.
    if (std::string(c.file) == "half.jpg") {
      EXPECT_TRUE(VQ::Test::SavePhoto(scene, path));
      const std::string whole = VQ::Test::ReadFileText(path);
      // Guards against a file so small that the cut could fall into the header, which has to stay
      // readable for this case.
      EXPECT_GT(whole.size(), 1000u);
      EXPECT_TRUE(VQ::Test::WriteFileText(path, whole.substr(0, whole.size() / 2)));
    } else {
      // The single-band pixel type is what makes the exported JPEG greyscale; the extension
      // selects the format.
      vigra::BasicImage<vigra::UInt8> grey(640, 480);
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) grey(x, y) = static_cast<vigra::UInt8>((x * 7 + y) & 255);
      vigra::exportImage(vigra::srcImageRange(grey), vigra::ImageExportInfo(path.c_str()));
    }
    return path;
  }
};

TEST_P(UnreadablePhoto, EndsTheImportNamingTheFile) {
  const UnreadableCase& c = GetParam();
  wxArrayString paths;
  paths.Add(Photo("1.png"));
  paths.Add(Photo("2.png"));
  paths.Add(wxString::FromUTF8(Write(c).c_str()));
  paths.Add(Photo("4.png"));
  Run(paths);
  ASSERT_EQ(gui.photos.size(), 2u) << "the unreadable photo is never announced";
  EXPECT_EQ(gui.over->Result, -1);
  const std::string message = gui.over->Message.utf8_string();
  // A starts-with test: a backward search from position 0 can match nowhere else, so 0 means the
  // message begins with the path.
  EXPECT_EQ(message.rfind(paths[2].utf8_string() + ": ", 0), 0u) << message;
  EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  EXPECT_EQ(gui.over->FirstPath, paths[0]);
  ScopedImageLock lock;
  ImagePool* pool = ImagePool::Instance();
  EXPECT_TRUE(pool->Contains(paths[0].utf8_string())) << "done photos stay";
  EXPECT_TRUE(pool->Contains(paths[1].utf8_string())) << "done photos stay";
  EXPECT_FALSE(pool->Contains(paths[2].utf8_string())) << "no record without pixels";
  EXPECT_FALSE(pool->Contains(paths[3].utf8_string()));
}

INSTANTIATE_TEST_SUITE_P(All, UnreadablePhoto, ::testing::ValuesIn(kUnreadable),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(LoadImageJobTest, CancelledWhileWaitingItEndsAtOnce) {
  wxArrayString paths;
  for (int i = 0; i < 4; ++i) paths.Add(Photo("c" + std::to_string(i) + ".png"));
  gui.on_photo = [&](vqImageLoadedEvent& e) {
    // The handler releases the job right after this hook, so the job wakes up already cancelled
    // and has to notice that before it loads the third photo.
    if (gui.photos.size() == 2) e.Job->Cancel();
  };
  Run(paths);
  EXPECT_EQ(gui.photos.size(), 2u);
  // A cancelled import counts as an ordinary end: no error, and the first path is still reported.
  EXPECT_EQ(gui.over->Result, 0);
  EXPECT_EQ(gui.over->FirstPath, paths[0]);
  ScopedImageLock lock;
  EXPECT_FALSE(ImagePool::Instance()->Contains(paths[2].utf8_string()));
}

TEST_F(LoadImageJobTest, AnEmptyListOnlyEnds) {
  // Even without a photo the end event has to come, or the wait in Run would run out.
  Run(wxArrayString());
  EXPECT_TRUE(gui.photos.empty());
  EXPECT_TRUE(gui.percents.empty());
  EXPECT_EQ(gui.over->Result, 0);
  EXPECT_TRUE(gui.over->FirstPath.empty());
}

TEST_F(LoadImageJobTest, ProgressOfManyPhotosChangesOnlyWithItsPercent) {
  const std::string one = Photo("same.png");
  wxArrayString paths;
  // One file 300 times keeps the test quick: the first entry is loaded and the others are already
  // known, yet each one is announced and counted.
  for (int i = 0; i < 300; ++i) paths.Add(one);
  Run(paths);
  ASSERT_EQ(gui.photos.size(), 300u);
  // Progress is sent when the whole percent changes. Photos 1 and 2 of 300 come to 0, photo 3 to 1
  // and photo 297 to 99; photo 300 would be 100, which is held at 99 and so brings no further
  // event.
  ASSERT_EQ(gui.percents.size(), 99u);
  for (int p = 1; p <= 99; ++p) EXPECT_EQ(gui.percents[static_cast<size_t>(p - 1)], p);
}

TEST_F(LoadImageJobTest, StoppingThePoolReleasesAWaitingImport) {
  wxArrayString paths;
  paths.Add(Photo("s0.png"));
  paths.Add(Photo("s1.png"));
  velquin::LoadImageJob* job = nullptr;
  // The GUI never releases the job: this handler keeps the events to itself.
  class Holder : public wxEvtHandler {
   public:
    // TryBefore comes ahead of all bound handlers, and returning true ends the processing. Nothing
    // therefore calls Unblock, and the job stays blocked after its first photo.
    bool TryBefore(wxEvent& e) override {
      if (e.GetEventType() == vqEVT_IMAGE_LOADED) ++loaded;
      if (e.GetEventType() == vqEVT_ADD_IMAGE_OVER) over = true;
      return true;
    }
    int loaded = 0;
    bool over = false;
  } holder;
  job = new velquin::LoadImageJob(paths, &holder);
  VQ::ThreadPool::ThreadPool::Instance()->AddJob(job);
  // From here on the job is known to be waiting, with the second photo still ahead of it.
  ASSERT_TRUE(WaitFor([&] { return holder.loaded == 1; }, 30000));
  // Cancel has to precede Stop: when Stop wakes the job, it must find itself cancelled, or it
  // could go on to the second photo.
  job->Cancel();
  VQ::ThreadPool::ThreadPool::Instance()->Stop();  // resumes the waiting job
  ASSERT_TRUE(WaitFor([&] { return holder.over; }, 30000));
  EXPECT_EQ(holder.loaded, 1) << "the cancelled job went no further";
}

}  // namespace
