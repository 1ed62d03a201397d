#pragma once
// A publishing run: one finished panorama and one PublishParam turned into the outputs the user
// asked for, in a fixed order below the tour's base folder (FilePath joined with FileName): a
// Flash tour in "_flash", an HTML5 tour in "_html5", a page offering both in "_flash_html5"
// (holding a Flash and an HTML5 tour of its own) and a standalone SWF in "_swf".
//
// Progress is counted in points, 99 per output share (the combined page has two), and reported
// as points divided by the number of shares; cancel is polled after every piece of work and
// ends the run with 1, leaving what was written on disk. Failures are thrown as
// std::runtime_error with a translated text; nothing is rolled back.
//
// The run formats every number without the process locale and never changes it. It runs on
// the publish job's thread; the settings, the creator and the progress control are the job's
// and outlive the run.
#include <wx/string.h>

#include <vector>

class PublishParam;

// Progress and cancel of a run, implemented by the publish job.
class PublishProgressControl {
 public:
  virtual ~PublishProgressControl() = default;
  // True once the user has cancelled.
  virtual bool IsCancelled() = 0;
  // Reports a percent 0..99, placed by the implementation inside its current window.
  virtual void SetPercent(int percent) = 0;
  // The window later percents are placed in; the job's implementation ignores end < start.
  virtual void SetRange(int start, int end) = 0;
  virtual void GetRange(int& start, int& end) = 0;
};

// The scene images of a tour, written by the publish job's scene-image writer. Each operation
// returns 0 on success and -1 on failure, and reports its own progress 0..99 through the job's
// progress control (so it lands in the window the run has set).
class CreateSceneImage {
 public:
  // A single image FileName + ".jpg", or a tile set in the sub-folder FileName, into `folder`.
  virtual int CreateFlashScene(const wxString& folder) = 0;
  // The same as CreateFlashScene, for the standalone SWF.
  virtual int CreateSwfScene(const wxString& folder) = 0;
  // Always the tile set in the sub-folder FileName.
  virtual int CreateHtml5Scene(const wxString& folder) = 0;
  virtual ~CreateSceneImage() = default;
};

class PublishProcess {
 public:
  enum OutputKind { kFlashTour, kHtml5Tour, kCombinedPage, kStandaloneSwf };
  enum ResourceKind { kFlashResources = 0, kHtml5Resources = 1 };

  // Keeps the three references; `progress` may be null (no progress, no cancel).
  PublishProcess(PublishParam& settings, CreateSceneImage* creator,
                 PublishProgressControl* progress);

  // 0 when every requested output was written, 1 when the user cancelled; throws on failure.
  int ExcutePublish();

  // The folder of one output kind; creates nothing.
  wxString GetOutputFolder(OutputKind kind) const;
  // The tour's base folder.
  wxString GetBaseFolder() const;

  // Adds `points`, reports the run's percent; false when the user has cancelled.
  bool AdvanceProgress(int points);
  // Sets the control's window to the share of the run that the points low..high cover, so a
  // scene creator's 0..99 fills them.
  void BeginSubRange(int low_points, int high_points);
  // The window the control had when the run began.
  void RestoreRange();

  // Zips the folder's tree (stored, breadth first, names starting with the folder's own name,
  // UTF-8) into `zip`, then removes the folder. A missing folder is logged and skipped; an
  // empty folder is removed without a zip. Throws, keeping the folder, when the zip or any of
  // its entries cannot be written.
  static void DirToZip(const wxString& folder, const wxString& zip);

  // The tour folders; 0 done, 1 cancelled; throw on failure.
  int PublishFlashTour(const wxString& folder);
  int PublishHtml5Tour(const wxString& folder);
  int PublishMergedPage(const wxString& folder);
  // The standalone SWF into `folder` ("_swf"), assembled in the private work folder
  // `folder`/FileName, which goes when the file is written.
  int OnPublishSwf(const wxString& folder);

  // The readme, the viewer files, the user's files and the control buttons' images and hints
  // of a tour folder; Flash zips the images and the map resources. Throws on failure.
  void CopyViewerResources(const wxString& folder, ResourceKind kind);
  void CopyFlashResources(const wxString& folder) { CopyViewerResources(folder, kFlashResources); }
  void CopyHtml5Resources(const wxString& folder) { CopyViewerResources(folder, kHtml5Resources); }
  // "autorun.inf" opening the tour page, when enabled; always true.
  bool WriteAutorun(bool enabled, const wxString& folder);
  // Scrambles the heads of the Flash scene images in `scene_folder` (the tile set's
  // "preview.jpg" stays plain); false when a file could not be scrambled or the tile folder
  // could not be listed.
  bool ScrambleSceneImages(const wxString& scene_folder);
  // Scrambles the file's first min(100, size) bytes in place; false when it does not exist or
  // cannot be rewritten.
  static bool ScrambleFileHead(const wxString& file);
  // "filesize.txt": every file below `folder`, breadth first, as relative path with
  // backslashes, "|", size, CRLF; false when the list cannot be written.
  bool WriteFileSizeList(const wxString& folder);
  // Copies each source to the target at the same index, replacing it; throws at the first
  // copy that fails.
  static void CopyFileList(const std::vector<wxString>& sources,
                           const std::vector<wxString>& targets);

 private:
  // Creates the folder and its parents; throws "Create Dir %s failed".
  static void MakeFolder(const wxString& folder);

  int outputCount_ = 0;
  int points_ = 0;
  int rangeStart_ = 0;
  int rangeEnd_ = 99;
  PublishParam& settings_;
  PublishProgressControl* progress_;
  CreateSceneImage* creator_;
};
