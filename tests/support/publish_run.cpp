/*
 * Lets publishing be tested without rendering a panorama. PublishWorld builds a private folder
 * tree and points the global PublishFolders at it, and Settings then yields parameters that
 * publish there. FakeSceneCreator writes ready-made JPEGs under scene file names and reports to a
 * progress control, for which RecordingProgress keeps the values and can ask for cancellation.
 */
#include "support/publish_run.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#ifndef VQ_VIEWER_RESOURCES_DIR
#error "link vq_test_publish to get the build's viewer resources"
#endif

namespace VQ::Test {

namespace {

// A failed command ends the whole test process, so no test goes on with a half-built tree.
void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) std::abort();
}

// The quotes keep paths with spaces, such as the button folder's, in one piece.
std::string Quote(const std::string& path) { return "'" + path + "'"; }

// A JPEG of `width` x `height`: a gradient with fixed noise, about as hard to compress as a
// photograph's tile.
std::string Jpeg(int width, int height, unsigned char tint) {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
  wxImage image(width, height);
  // The seed depends on the tint alone, so equal arguments give equal pixels on every run.
  std::uint32_t seed = 12345u + tint;
  auto noise = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>(seed >> 27);  // 0..31
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Gradient plus noise peaks at 200 + 31 = 231 and fits a byte; blue can pass 255 with a high
      // tint and is capped below. The std::max avoids dividing by zero for an image one pixel
      // wide.
      const int r = x * 200 / std::max(1, width - 1) + noise();
      const int g = y * 200 / std::max(1, height - 1) + noise();
      const int b = (tint ^ ((x * 7 + y * 13) & 0x3F)) + noise();
      image.SetRGB(x, y, static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                   static_cast<unsigned char>(std::min(b, 255)));
    }
  }
  wxMemoryOutputStream out;
  image.SaveFile(out, wxBITMAP_TYPE_JPEG);
  std::string bytes(out.GetSize(), '\0');
  out.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

}  // namespace

PublishWorld::PublishWorld(bool html5_viewer) {
  const std::string built = VQ_VIEWER_RESOURCES_DIR;
  // Works on a copy, because the html5 parts may be deleted below and the build's own resources
  // must stay whole.
  Shell("cp -R " + Quote(built + "/resource") + " " + Quote(resource()));
  Shell("cp -R " + Quote(built + "/Libraries/Image/Control Button") + " " + Quote(buttons()));
  Shell("mkdir -p " + Quote(out()) + " " + Quote(user()));
  if (!html5_viewer) {
    Shell("rm -rf " + Quote(resource() + "/html5/javascript") + " " +
          Quote(resource() + "/html5/toolbar"));
  }
  PublishFolders::SetViewerResourceDir(wxString::FromUTF8(resource().c_str()));
  PublishFolders::SetButtonImageDir(wxString::FromUTF8(buttons().c_str()));
  PublishFolders::SetDefaultOutputDir(wxString::FromUTF8(out().c_str()));
}

// The folders are process-wide and get cleared, not restored, so two worlds must not overlap in
// time.
PublishWorld::~PublishWorld() {
  for (auto set : {&PublishFolders::SetViewerResourceDir, &PublishFolders::SetButtonImageDir,
                   &PublishFolders::SetDefaultOutputDir}) {
    set(wxString());
  }
}

PublishParam PublishWorld::Settings(int width) const {
  PublishParam p;  // built after the folders are set, so its defaults lie in this world
  p.ProjectionKind = 2;
  p.PanoWidth = width;
  p.PanoHeight = width / 2;
  p.CroppedHfov = 360;
  p.VersionText = "10.03.5436";
  p.Format.FileName = "pano1";
  p.Format.FilePath = wxString::FromUTF8(out().c_str());
  p.Format.FlashVr = false;
  p.Format.html5 = false;
  p.Format.Swf = false;
  return p;
}

bool RecordingProgress::IsCancelled() {
  std::lock_guard<std::mutex> lock(mutex_);
  const int after = cancelAfter.load();
  // Cancels once that many values have been reported: 0 cancels at once, a negative number never
  // does.
  return after >= 0 && static_cast<int>(reported_.size()) >= after;
}

void RecordingProgress::SetPercent(int percent) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Maps 0 to 99 onto the current range: with 20 to 60, percent 50 is stored as 40 and 99 as 60.
  reported_.push_back(static_cast<int>((end_ - start_) * (percent / 99.0) + start_));
}

void RecordingProgress::SetRange(int start, int end) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (end < start) return;
  start_ = start;
  end_ = end;
}

void RecordingProgress::GetRange(int& start, int& end) {
  std::lock_guard<std::mutex> lock(mutex_);
  start = start_;
  end = end_;
}

std::vector<int> RecordingProgress::Reported() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reported_;
}

// Clamps to 1 to 99 and drops direct repeats, so 0, 1, 5, 5, 100 becomes 1, 5, 99. Steps backwards
// stay visible. Reported() takes the lock and returns a copy; locking here as well would deadlock.
std::vector<int> RecordingProgress::JobView() const {
  std::vector<int> shown;
  for (int p : Reported()) {
    const int c = std::clamp(p, 1, 99);
    if (shown.empty() || shown.back() != c) shown.push_back(c);
  }
  return shown;
}

FakeSceneCreator::FakeSceneCreator(const PublishParam& settings,
                                   PublishProgressControl* progress, int tile_edge)
    : settings_(settings),
      progress_(progress),
      tile_(Jpeg(tile_edge, tile_edge, 0x40)),
      image_(Jpeg(64, 32, 0x80)) {}

// Tiles per edge are 1 to 5 for the first five levels, then 8, 16 and so on. Two levels make 6 *
// (1 + 4) = 30 tiles. Create must use the same rule; its preview is not counted.
int FakeSceneCreator::TileCount(int levels) {
  int count = 0;
  for (int l = 1; l <= levels; ++l) {
    const int n = l <= 5 ? l : 1 << (l - 3);
    count += 6 * n * n;
  }
  return count;
}

int FakeSceneCreator::CreateFlashScene(const wxString& folder) {
  return Create("flash", folder, settings_.GetTileLevels() != -1);
}

int FakeSceneCreator::CreateSwfScene(const wxString& folder) {
  return Create("swf", folder, settings_.GetTileLevels() != -1);
}

int FakeSceneCreator::CreateHtml5Scene(const wxString& folder) {
  return Create("html5", folder, true);
}

int FakeSceneCreator::Create(const std::string& op, const wxString& folder, bool tiles) {
  const std::string f = folder.utf8_string();
  calls.push_back(op + " " + f);
  if (progress_) progress_->SetPercent(0);
  // The call is already recorded here, so a test can see a failing attempt, which leaves no files
  // and never reports 99.
  if (result != 0) return result;
  const std::string name = settings_.Format.FileName.utf8_string();
  Shell("mkdir -p " + Quote(f));
  if (!tiles) {
    WriteFileText(f + "/" + name + ".jpg", image_);
  } else {
    const std::string set = f + "/" + name;
    Shell("mkdir -p " + Quote(set));
    const int levels = settings_.GetMultiResLevels(settings_.ProjectionKind);
    for (int l = 1; l <= levels; ++l) {
      const int n = l <= 5 ? l : 1 << (l - 3);
      for (int face = 0; face < 6; ++face) {
        for (int r = 0; r < n; ++r) {
          for (int c = 0; c < n; ++c) {
            // Names are level, face, row and column, all from zero, so the first tile is
            // 0_0_0_0.jpg. Every tile has the same bytes, encoded once in the constructor.
            WriteFileText(set + "/" + std::to_string(l - 1) + "_" + std::to_string(face) + "_" +
                              std::to_string(r) + "_" + std::to_string(c) + ".jpg",
                          tile_);
          }
        }
      }
    }
    WriteFileText(set + "/preview.jpg", image_);
  }
  if (progress_) progress_->SetPercent(99);
  return 0;
}

}  // namespace VQ::Test
