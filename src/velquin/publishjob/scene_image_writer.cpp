/*
 * Renders the panorama into the work folder and copies the result into each scene folder asked
 * for. The Create methods check the name and the folder, then hand over to SingleImage or Tiles.
 * Those two share sceneFile_ and tileFolder_ as a cache: a non-empty path means that form is
 * already rendered. While both are empty and the settings call for the other form too, RenderBoth
 * is tried first, and if it declines the method makes its own render. A path is stored only after
 * the creator returns, so an exception leaves it empty and a later call renders again.
 */
#include "velquin/publishjob/scene_image_writer.h"

#include <sys/stat.h>

#include <wx/filename.h>
#include <wx/log.h>

#include <cstdint>
#include <string>

#include "platform/files.h"
#include "platform/tempdir.h"
#include "publishdatamodel/publish_param.h"
#include "util/wxfileutils.h"

namespace velquin {

namespace FU = VQ::Util::FileUtilities;

namespace {

constexpr int kMinSceneEdge = 20;

// The folder and its missing parents, 0755 under the umask.
bool MakeFolder(const wxString& folder) {
  return wxFileName::DirExists(folder) || wxFileName::Mkdir(folder, 0755, wxPATH_MKDIR_FULL);
}

// A folder to copy into: a real folder, never a link to somewhere else.
bool IsPlainFolder(const wxString& folder) {
  struct stat st {};
  // lstat looks at the path itself, so a link to a folder reports as a link and fails S_ISDIR.
  return ::lstat(folder.utf8_string().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The work folder is the run's private folder or below it.
bool InsideRunFolder(const wxString& folder) {
  const std::string run = VQ::Platform::CanonicalPath(VQ::Platform::ProgramTempDir());
  const std::string path = VQ::Platform::CanonicalPath(folder.utf8_string());
  // An empty run path would turn the prefix below into "/", which every absolute path starts with.
  if (run.empty() || path.empty()) return false;
  // The added slash keeps a sibling out: with /tmp/a as the run folder, /tmp/a/x passes and
  // /tmp/ab does not.
  return path == run || path.rfind(run + "/", 0) == 0;
}

int ScaledCoordinate(int value, int oldSize, int newSize) {
  // The product is taken in 64 bits because two large picture sides can overflow an int; the
  // quotient is cut toward zero.
  return oldSize > 0 ? static_cast<int>(static_cast<int64_t>(value) * newSize / oldSize) : 0;
}

}  // namespace

bool IsTourName(const wxString& name) {
  return !name.empty() && PublishFormatSettings::IsValidFileName(name);
}

PanoOutputSpec SceneImageSpec(const PanoOutputSpec& spec) {
  // A side of zero or less also returns here, so the ratio below never divides by zero.
  if ((spec.width >= kMinSceneEdge && spec.height >= kMinSceneEdge) || spec.width <= 0 ||
      spec.height <= 0) {
    return spec;
  }
  PanoOutputSpec out = spec;
  const double ratio = static_cast<double>(spec.width) / spec.height;
  // The height is set to 20 first, and the width takes over if it comes out too small. 100 x 10
  // becomes 200 x 20; 10 x 40 gives a width of 5, so it is redone as 20 x 80.
  out.height = kMinSceneEdge;
  out.width = static_cast<int>(kMinSceneEdge * ratio);
  if (out.width < kMinSceneEdge) {
    out.width = kMinSceneEdge;
    out.height = static_cast<int>(kMinSceneEdge / ratio);
  }
  out.cropX = ScaledCoordinate(spec.cropX, spec.width, out.width);
  out.cropWidth = ScaledCoordinate(spec.cropWidth, spec.width, out.width);
  out.cropY = ScaledCoordinate(spec.cropY, spec.height, out.height);
  out.cropHeight = ScaledCoordinate(spec.cropHeight, spec.height, out.height);
  return out;
}

CreateSceneImageImp::CreateSceneImageImp(const PublishParam* settings, PanoCreator* creator,
                                         const PanoOutputSpec& spec, const wxString& workFolder,
                                         float resolution, const JobLogos& logos)
    : settings_(settings),
      creator_(creator),
      spec_(spec),
      workFolder_(workFolder),
      compression_(wxString::Format("JPEG QUALITY=%d", settings->General.JpegCompressionValue)),
      resolution_(resolution),
      logos_(logos) {}

int CreateSceneImageImp::CreateFlashScene(const wxString& folder) {
  if (!IsTourName(settings_->Format.FileName) || !MakeFolder(folder)) return -1;
  return settings_->GetTileLevels() > 0 ? Tiles(folder) : SingleImage(folder);
}

int CreateSceneImageImp::CreateSwfScene(const wxString& folder) { return CreateFlashScene(folder); }

int CreateSceneImageImp::CreateHtml5Scene(const wxString& folder) {
  if (!IsTourName(settings_->Format.FileName) || !MakeFolder(folder)) return -1;
  return Tiles(folder);
}

bool CreateSceneImageImp::RunTakesImage() const {
  const PublishFormatSettings& format = settings_->Format;
  // A combined page without tile levels satisfies both this and RunTakesTiles, which is one way to
  // reach RenderBoth.
  return (format.FlashVr || format.Swf || format.CombinedPage) && settings_->GetTileLevels() <= 0;
}

bool CreateSceneImageImp::RunTakesTiles() const {
  const PublishFormatSettings& format = settings_->Format;
  return format.html5 || format.CombinedPage ||
         ((format.FlashVr || format.Swf) && settings_->GetTileLevels() > 0);
}

bool CreateSceneImageImp::RenderBoth() {
  // Both forms at one size; a scene too small for the tiles' size gets its own image.
  const PanoOutputSpec image = SceneImageSpec(spec_);
  if (image.width != spec_.width || image.height != spec_.height) return false;
  const wxString file = FU::JoinPath(workFolder_, "PPano.jpg");
  wxString tiles;
  // The creator writes into this folder, so it has to exist before the render starts.
  if (!MakeTileFolder(tiles)) return false;
  creator_->CreateScene(file, tiles, compression_, spec_, bitDepth_, resolution_, logos_.top,
                        logos_.bottom, logos_.topSize, logos_.bottomSize);
  sceneFile_ = file;
  tileFolder_ = tiles;
  return true;
}

int CreateSceneImageImp::SingleImage(const wxString& folder) {
  const wxString target = FU::JoinPath(folder, settings_->Format.FileName + ".jpg");
  // The first scene of a run whose tours take the tiles as well renders both at once.
  if (sceneFile_.empty() && tileFolder_.empty() && RunTakesTiles()) RenderBoth();
  // Still empty when RenderBoth declined, was not wanted, or the tiles were rendered earlier on
  // their own.
  if (sceneFile_.empty()) {
    const PanoOutputSpec spec = SceneImageSpec(spec_);
    const wxString file = FU::JoinPath(workFolder_, "PPano.jpg");
    int32_t cropEdges[2] = {0, 0};
    creator_->CreatePano(file, compression_, spec, cropEdges, bitDepth_, resolution_, logos_.top,
                         logos_.bottom, logos_.topSize, logos_.bottomSize);
    sceneFile_ = file;
  }
  return FU::CopyFile(sceneFile_, target) ? 0 : -1;
}

int CreateSceneImageImp::Tiles(const wxString& folder) {
  const wxString target = FU::JoinPath(folder, settings_->Format.FileName);
  // MakeFolder accepts a path that already exists, so the second test is what turns away a link
  // standing at the target.
  if (!MakeFolder(target) || !IsPlainFolder(target)) return -1;
  if (tileFolder_.empty() && sceneFile_.empty() && RunTakesImage()) RenderBoth();
  if (tileFolder_.empty() && !RenderTiles()) return -1;
  // The tile folder is flat: its files are the whole set.
  return FU::CopyDirectory(tileFolder_, target, "*", FU::kFiles) ? 0 : -1;
}

bool CreateSceneImageImp::RenderTiles() {
  wxString tiles;
  if (!MakeTileFolder(tiles)) return false;
  creator_->CreateMultiResolution(tiles, compression_, spec_, bitDepth_, logos_.top,
                                  logos_.bottom, logos_.topSize, logos_.bottomSize);
  tileFolder_ = tiles;
  return true;
}

// Both callers come here only while tileFolder_ is empty, so the removal cannot take away tiles
// this writer still copies from. `folder` is set on success alone.
bool CreateSceneImageImp::MakeTileFolder(wxString& folder) const {
  const wxString tiles = FU::JoinPath(workFolder_, "PPanoD");
  struct stat st {};
  // lstat also finds a link whose target is gone, which would otherwise make the Mkdir below fail.
  if (::lstat(tiles.utf8_string().c_str(), &st) == 0) {
    if (!InsideRunFolder(workFolder_)) {
      wxLogError("publish: %s exists outside the run's folder and is left alone", tiles);
      return false;
    }
    if (!VQ::Platform::RemoveTree(tiles.utf8_string())) {
      wxLogError("publish: cannot remove the old tiles %s", tiles);
      return false;
    }
  }
  // Without the full-path flag this makes one level only, so the work folder must already exist.
  if (!wxFileName::Mkdir(tiles, 0755)) return false;
  folder = tiles;
  return true;
}

}  // namespace velquin
