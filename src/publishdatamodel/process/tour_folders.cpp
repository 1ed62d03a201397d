// The folder-producing steps of a run: the Flash tour, the HTML5 tour and the combined page,
// with the pieces they are built from.
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <deque>
#include <utility>

#include "publishdatamodel/config_scrambler.h"
#include "publishdatamodel/pages/tour_page_writer.h"
#include "publishdatamodel/process/folder_listing.h"
#include "publishdatamodel/process/hint_image.h"
#include "publishdatamodel/process/publish_failure.h"
#include "publishdatamodel/process/publish_process.h"
#include "publishdatamodel/publish_param.h"
#include "publishdatamodel/tour_config_writer.h"
#include "publishdatamodel/tour_file_helpers.h"
#include "util/wxfileutils.h"

using VQ::Publish::FolderEntry;
using VQ::Publish::ListFolder;
using VQ::Publish::ThrowTranslated;
using VQ::Util::FileUtilities::JoinPath;

namespace {

// The most that is scrambled of one file, and the size of both buffers in ScrambleFileHead, so its
// read cannot overrun them.
constexpr size_t kSceneHeadBytes = 100;

bool WriteUtf8(const wxString& path, const wxString& text) {
  wxLogNull quiet;  // the callers report the failure
  wxFFile file(path, "wb");
  // The length compared below is in UTF-8 bytes, not characters, so text outside ASCII is checked
  // correctly.
  const wxScopedCharBuffer utf8 = text.utf8_str();
  const bool ok = file.IsOpened() && file.Write(utf8.data(), utf8.length()) == utf8.length();
  // Closing flushes the buffer and can fail by itself, so its result counts as well; the file is
  // closed even after a short write.
  return file.IsOpened() && file.Close() && ok;
}

// The (source, target) pairs a tour folder copies, collected in order.
struct CopyList {
  // Two parallel vectors in which sources[i] belongs to targets[i]; adding through Add keeps them
  // the same length.
  std::vector<wxString> sources;
  std::vector<wxString> targets;
  void Add(const wxString& source, const wxString& target) {
    sources.push_back(source);
    targets.push_back(target);
  }
};

// Gives the copy a fixed name but keeps the source's extension: "print_normal" for a source ending
// in ".png" becomes "print_normal.png".
wxString Dotted(const wxString& stem, const wxString& source) {
  return stem + "." + FileExtension(source);
}

// A button's three state images: rest, under the mouse, pressed.
void AddButtonImages(CopyList& list, const ButtonImages& images, const wxString& folder,
                     const wxString& kind, const wxString& state) {
  // The state goes between name and extension, so kind "sound" with state "1" and a PNG gives
  // "sound_over1.png"; plain buttons pass an empty state.
  list.Add(images.Normal, JoinPath(folder, Dotted(kind + "_normal" + state, images.Normal)));
  list.Add(images.Over, JoinPath(folder, Dotted(kind + "_over" + state, images.Over)));
  list.Add(images.Down, JoinPath(folder, Dotted(kind + "_down" + state, images.Down)));
}

// Draws and writes the file at once instead of queueing it, so the target folder must exist before
// the call. A hint without text leaves no file.
void WriteHint(const ButtonHint& hint, const wxString& file) {
  CreateHintImage(hint.Text, hint.Font, hint.TextColor, hint.BorderColor, hint.BackgroundColor,
                  file);
}

// A button of one state: its images and its hint.
void AddPlainButton(CopyList& list, const ControlButton& button, const wxString& images,
                    const wxString& kind) {
  AddButtonImages(list, button.DefaultImagePath, images, kind, "");
  WriteHint(button.Hint, JoinPath(images, kind + "_hint.jpg"));
}

}  // namespace

// Works in two phases: folders, HTML5 directories and hint images are written straight away, while
// single files are only collected in the list and copied together near the end. For Flash the
// zipping follows the copying.
void PublishProcess::CopyViewerResources(const wxString& folder, ResourceKind kind) {
  const ViewerResourcePaths res;
  const bool flash = kind == kFlashResources;
  const wxString& name = settings_.Format.FileName;
  CopyList list;
  list.Add(res.ReadmeFile, JoinPath(folder, SafeFileName(res.ReadmeFile)));
  if (flash) {
    list.Add(res.FlashViewerP, JoinPath(folder, "flashviewer.swf"));
    list.Add(res.SwfObjectScript, JoinPath(folder, "swfobject.js"));
  } else {
    // Copying a missing folder counts as success; a tour without its viewer is none.
    const wxString scripts = JoinPath(folder, "javascript");
    MakeFolder(scripts);
    if (!wxDirExists(res.Html5ScriptDir) ||
        !VQ::Util::FileUtilities::CopyDirectory(res.Html5ScriptDir, scripts, "*", 3)) {
      ThrowTranslated("copy html5 js failed");
    }
    const wxString style = JoinPath(folder, "style");
    MakeFolder(style);
    if (!wxDirExists(res.Html5ToolbarDir) ||
        !VQ::Util::FileUtilities::CopyDirectory(res.Html5ToolbarDir, JoinPath(style, "toolbar"),
                                                "*", 3)) {
      ThrowTranslated("copy html5 icons failed");
    }
    list.Add(res.Html5LoadingImage, JoinPath(style, "scene_loading.gif"));
  }
  const wxString images = JoinPath(folder, "images_" + name);
  const wxString resources = JoinPath(folder, "resources");
  // Both folders are made even if nothing goes into them; the images folder must be there before
  // the first hint is written below.
  MakeFolder(images);
  MakeFolder(resources);

  const ViewerSettings& general = settings_.General;
  // A named sound that is not on disk is left out without an error, whereas the background image
  // below is queued unchecked and ends the run if its copy fails.
  if (!general.SoundFilePath.empty() && wxFileExists(general.SoundFilePath)) {
    const wxString sounds = JoinPath(folder, "sounds");
    MakeFolder(sounds);
    list.Add(general.SoundFilePath, JoinPath(sounds, SafeFileName(general.SoundFilePath)));
  }
  const LoadingWndSettings& lw = general.LoadingWndSettings;
  if (!lw.BackgroundImgPath.empty()) {
    list.Add(lw.BackgroundImgPath, JoinPath(resources, SafeFileName(lw.BackgroundImgPath)));
  }
  // Custom bar and toolbar files go into Flash folders only, which also serves OnPublishSwf, as it
  // builds its work folder with the Flash kind.
  if (lw.ProgressBarType == 2 && flash) {
    list.Add(lw.CustomProBarFilePath,
             JoinPath(resources, SafeFileName(lw.CustomProBarFilePath)));
  }
  const ControlButtonSet& buttons = general.ControlButtons;
  if (buttons.Toolbar.IsCreate && flash) {
    list.Add(buttons.Toolbar.ToolbarFile,
             JoinPath(resources, SafeFileName(buttons.Toolbar.ToolbarFile)));
  }

  if (buttons.PrintBtn.IsCreate) AddPlainButton(list, buttons.PrintBtn, images, "print");
  if (buttons.EmailBtn.IsCreate) AddPlainButton(list, buttons.EmailBtn, images, "email");
  if (buttons.HelpBtn.IsCreate) {
    AddPlainButton(list, buttons.HelpBtn, images, "help");
    const wxString& source = buttons.HelpBtn.SourceFile;
    if (!source.empty()) list.Add(source, JoinPath(images, Dotted("help_source", source)));
  }
  if (buttons.SoundBtn.IsCreate) {
    const ControlBtnSound& sound = buttons.SoundBtn;
    // Suffix 0 marks the default images and hint, suffix 1 those of the switched state.
    AddButtonImages(list, sound.DefaultImagePath, images, "sound", "0");
    AddButtonImages(list, sound.SwitchedImagePath, images, "sound", "1");
    WriteHint(sound.Hint, JoinPath(images, "sound_hint0.jpg"));
    WriteHint(sound.SwitchedHint, JoinPath(images, "sound_hint1.jpg"));
  }
  const wxString map = JoinPath(folder, "map");
  const wxString markers = JoinPath(map, "map_resource");
  if (buttons.MapBtn.IsCreate) {
    AddPlainButton(list, buttons.MapBtn, images, "map");
    // Creates "map" along with "map_resource", so the map viewer queued below has a folder to land
    // in.
    MakeFolder(markers);
    if (flash) {
      const wxString& service = buttons.MapBtn.MapSettings.MapName;
      // A service name other than "baidu" or "bing", an empty one included, gets the Google
      // viewer.
      const wxString& viewer = service == "baidu" ? res.BaiduMapSwf
                               : service == "bing" ? res.BingMapSwf
                                                   : res.GoogleMapSwf;
      list.Add(viewer, JoinPath(map, "map.swf"));
    }
    for (int i = 0; i < 3; ++i) {
      const wxString n = wxString::Format("%d", i);
      // Markers go to the map's folder and close images to the button images, so in a Flash tour
      // they end up in different zips.
      list.Add(res.MapMarkerImages[i], JoinPath(markers, Dotted("map_marker" + n,
                                                                res.MapMarkerImages[i])));
      list.Add(res.MapCloseImages[i],
               JoinPath(images, Dotted("map_close" + n, res.MapCloseImages[i])));
    }
  }

  // Has to come before the zipping: DirToZip packs what is in the folder at that moment and then
  // removes the folder.
  CopyFileList(list.sources, list.targets);
  if (flash) {
    DirToZip(images, images + ".zip");
    // Without a map button this folder was never made, and DirToZip skips it.
    DirToZip(markers, markers + ".zip");
  }
}

void PublishProcess::CopyFileList(const std::vector<wxString>& sources,
                                  const std::vector<wxString>& targets) {
  // Entries without a partner in the other vector are ignored.
  const size_t n = std::min(sources.size(), targets.size());
  for (size_t i = 0; i < n; ++i) {
    if (!VQ::Util::FileUtilities::CopyFile(sources[i], targets[i])) {
      ThrowTranslated("copy file %s to %s failed", sources[i], targets[i]);
    }
  }
}

// A disabled autorun counts as success, so the callers throw only when a wanted file could not be
// written. The page it opens has the name under which the tour steps save theirs in the same
// folder.
bool PublishProcess::WriteAutorun(bool enabled, const wxString& folder) {
  if (!enabled) return true;
  return WriteUtf8(JoinPath(folder, "autorun.inf"),
                   "[autorun]\nshellexecute=" + settings_.Format.FileName + ".html");
}

bool PublishProcess::ScrambleFileHead(const wxString& file) {
  if (!wxFileExists(file)) return false;
  wxLogNull quiet;  // the answer is false
  // Opened for update without truncating, so the bytes after the head stay as they are.
  wxFFile f(file, "r+b");
  if (!f.IsOpened()) return false;
  unsigned char head[kSceneHeadBytes];
  unsigned char scrambled[kSceneHeadBytes];
  // A short file gives a smaller n: of 40 bytes all 40 are scrambled and written back, and the
  // size does not change.
  const size_t n = f.Read(head, kSceneHeadBytes);
  if (f.Error()) return false;
  MyCryptoop().ScrambleConfigBlocks(head, scrambled, static_cast<std::int32_t>(n));
  // Seeking back puts the result over the bytes just read; C streams also require a seek when
  // going from reading to writing.
  const bool ok = f.Seek(0) && f.Write(scrambled, n) == n;
  return f.Close() && ok;
}

bool PublishProcess::ScrambleSceneImages(const wxString& scene_folder) {
  // Serves both layouts: the tile set's folder, or the single image's path without its extension.
  const wxString base = JoinPath(scene_folder, settings_.Format.FileName);
  // A tile level of -1 means one image, so there is no folder to walk.
  if (settings_.GetTileLevels() == -1) return ScrambleFileHead(base + ".jpg");
  std::vector<FolderEntry> entries;
  // Hidden entries are left out here, unlike in the default listing, and therefore stay
  // unscrambled.
  if (!ListFolder(base, entries, false)) return false;
  for (const FolderEntry& e : entries) {
    if (e.folder || e.name == "preview.jpg") continue;
    // Stops at the first failure, with the earlier images already scrambled in place.
    if (!ScrambleFileHead(JoinPath(base, e.name))) return false;
  }
  return true;
}

// Walks with a queue of folders, each paired with the prefix its entries get. For the name "tour",
// a tile "scene/tour/a.jpg" is listed as "tour\a.jpg", but a single image "scene/tour.jpg" keeps
// its part as "scene\tour.jpg", because only folders directly under "scene" drop it.
bool PublishProcess::WriteFileSizeList(const wxString& folder) {
  std::deque<std::pair<wxString, wxString>> queue{{folder, wxString()}};
  wxString lines;
  while (!queue.empty()) {
    // Copied out of the queue, since pop_front destroys the element.
    const auto [path, prefix] = queue.front();
    queue.pop_front();
    std::vector<FolderEntry> entries;
    if (!ListFolder(path, entries)) return false;
    for (const FolderEntry& e : entries) {
      const wxString full = JoinPath(path, e.name);
      if (e.folder) {
        // The scene's tile folder is listed without the scene part, as the viewer asks.
        queue.emplace_back(full, (prefix == "scene\\" ? wxString() : prefix) + e.name + "\\");
      } else {
        const wxULongLong size = wxFileName::GetSize(full);
        // One unreadable size gives up the whole list, and no file is written.
        if (size == wxInvalidSize) return false;
        lines += prefix + e.name + "|" + size.ToString() + "\r\n";
      }
    }
  }
  // Written after the walk has ended, so the list does not pick up the file being created.
  return WriteUtf8(JoinPath(folder, "filesize.txt"), lines);
}

// The weights 10, 2, 7, 70, 5 and 5 add up to the 99 points of one share.
int PublishProcess::PublishFlashTour(const wxString& folder) {
  const wxString& name = settings_.Format.FileName;
  MakeFolder(folder);
  CopyViewerResources(folder, kFlashResources);
  if (!AdvanceProgress(10)) return 1;
  if (!WriteAutorun(settings_.Format.CreateAutoRun, folder)) {
    ThrowTranslated("create file %s failed", JoinPath(folder, "autorun.inf"));
  }
  if (!AdvanceProgress(2)) return 1;
  TourConfigWriter(settings_).WriteFlashConfig(JoinPath(folder, "config_" + name + ".bin"));
  if (!AdvanceProgress(7)) return 1;
  const wxString scene = JoinPath(folder, "scene");
  // As the first output this starts at 19 points, so the scene images cover points 20 to 89.
  BeginSubRange(points_ + 1, points_ + 70);
  // The viewer takes every scene image as scrambled: a plain one would not show.
  if (!creator_ || creator_->CreateFlashScene(scene) != 0 || !ScrambleSceneImages(scene)) {
    ThrowTranslated("create flash scene failed");
  }
  RestoreRange();
  if (!AdvanceProgress(70)) return 1;
  TourPageWriter(settings_).WriteFlashPage(JoinPath(folder, name + ".html"));
  if (!AdvanceProgress(5)) return 1;
  // Comes last because it records sizes: the config, scene images and page must be final, and the
  // images already scrambled.
  if (!WriteFileSizeList(folder)) {
    ThrowTranslated("create file %s failed", JoinPath(folder, "filesize.txt"));
  }
  if (!AdvanceProgress(5)) return 1;
  return 0;
}

// The weights 4, 7, 11, 70 and 7 again make 99. Unlike the Flash tour, the scene images stay as
// the creator wrote them and no size list is made.
int PublishProcess::PublishHtml5Tour(const wxString& folder) {
  const wxString& name = settings_.Format.FileName;
  MakeFolder(folder);
  if (!WriteAutorun(settings_.Format.CreateAutoRun, folder)) {
    ThrowTranslated("create file %s failed", JoinPath(folder, "autorun.inf"));
  }
  if (!AdvanceProgress(4)) return 1;
  TourPageWriter(settings_).WriteHtml5Page(JoinPath(folder, name + ".html"));
  if (!AdvanceProgress(7)) return 1;
  CopyViewerResources(folder, kHtml5Resources);
  if (!AdvanceProgress(11)) return 1;
  BeginSubRange(points_ + 1, points_ + 70);
  if (!creator_ || creator_->CreateHtml5Scene(JoinPath(folder, "scene")) != 0) {
    ThrowTranslated("create html5 scene failed");
  }
  // Puts the run's window back before the next percent, which is measured over the whole run.
  RestoreRange();
  if (!AdvanceProgress(70)) return 1;
  TourConfigWriter(settings_).WriteHtml5Config(JoinPath(folder, "config_" + name + ".js"));
  if (!AdvanceProgress(7)) return 1;
  return 0;
}

int PublishProcess::PublishMergedPage(const wxString& folder) {
  // Both tours are complete ones in sub-folders of their own, and creating those also creates
  // `folder` for the page below. Each adds its own 99 points, which uses up both shares, so
  // writing the page adds none.
  if (PublishFlashTour(JoinPath(folder, "_flash")) == 1) return 1;
  if (PublishHtml5Tour(JoinPath(folder, "_html5")) == 1) return 1;
  WriteMergedPage(settings_, JoinPath(folder, settings_.Format.FileName + ".html"));
  return 0;
}
