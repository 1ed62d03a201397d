#pragma once
// What a publishing run needs around it in tests and benchmarks: an application folder with
// the build's viewer resources (the HTML5 viewer among them), a progress control that maps
// percents into its window as the publish job's does and records them, and a scene creator
// that writes a JPEG or a tile set and reports 0 and 99.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "publishdatamodel/process/publish_process.h"
#include "publishdatamodel/publish_param.h"
#include "support/temp_dir.h"

namespace VQ::Test {

// A temporary application folder: "resource" and "Control Button" copied from the build's
// viewer resources (without the HTML5 viewer's "resource/html5/javascript" and
// "resource/html5/toolbar" when `html5_viewer` is false), set as the publish folders for the
// fixture's life. "out" is the output folder, "user" a folder for the user's files.
class PublishWorld {
 public:
  explicit PublishWorld(bool html5_viewer = true);
  ~PublishWorld();
  PublishWorld(const PublishWorld&) = delete;
  PublishWorld& operator=(const PublishWorld&) = delete;

  std::string resource() const { return dir_.file("resource"); }
  std::string buttons() const { return dir_.file("Control Button"); }
  std::string out() const { return dir_.file("out"); }
  std::string user() const { return dir_.file("user"); }
  std::string file(const std::string& name) const { return dir_.file(name); }

  // Settings of a spherical panorama of `width` x width/2 published as "pano1" into out().
  PublishParam Settings(int width = 4000) const;

 private:
  TempDir dir_;
};

// Maps a percent p into its window as trunc((end - start) * (p / 99) + start), like the publish
// job's control, and records every mapped value. Cancel is seen once `cancel_after` percents
// have been reported (never when negative).
class RecordingProgress : public PublishProgressControl {
 public:
  bool IsCancelled() override;
  void SetPercent(int percent) override;
  void SetRange(int start, int end) override;
  void GetRange(int& start, int& end) override;

  // The mapped values in order.
  std::vector<int> Reported() const;
  // What the job shows of them: clamped to 1..99, repeats dropped.
  std::vector<int> JobView() const;

  std::atomic<int> cancelAfter{-1};

 private:
  mutable std::mutex mutex_;
  std::vector<int> reported_;
  int start_ = 0;
  int end_ = 99;
};

// Writes FileName + ".jpg" (a single-image Flash scene) or the tile set of the settings' level
// count into the sub-folder FileName: "{l-1}_{face}_{row}_{column}.jpg" for levels 1..L with l
// tiles a side up to level 5 and 2^(l-3) above, and "preview.jpg". Tiles are copies of one
// JPEG of `tile_edge` pixels. Reports 0 and 99 through the progress control.
class FakeSceneCreator : public CreateSceneImage {
 public:
  FakeSceneCreator(const PublishParam& settings, PublishProgressControl* progress,
                   int tile_edge = 16);
  int CreateFlashScene(const wxString& folder) override;
  int CreateSwfScene(const wxString& folder) override;
  int CreateHtml5Scene(const wxString& folder) override;

  int result = 0;                  // what every operation returns
  std::vector<std::string> calls;  // "flash", "swf" or "html5", then a blank and the folder

  // Tiles of a pyramid of `levels`.
  static int TileCount(int levels);

 private:
  int Create(const std::string& op, const wxString& folder, bool tiles);

  const PublishParam& settings_;
  PublishProgressControl* progress_;
  std::string tile_;
  std::string image_;
};

}  // namespace VQ::Test
