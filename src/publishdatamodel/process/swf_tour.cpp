// The standalone SWF step: a Flash tour assembled in a private work folder, packed into one
// SWF with the viewer, then the work folder removed.
#include <wx/filefn.h>
#include <wx/log.h>

#include "duvoziza/duvoziza.h"
#include "platform/files.h"
#include "publishdatamodel/process/folder_listing.h"
#include "publishdatamodel/process/publish_failure.h"
#include "publishdatamodel/process/publish_process.h"
#include "publishdatamodel/publish_param.h"
#include "publishdatamodel/tour_config_writer.h"
#include "publishdatamodel/tour_file_helpers.h"
#include "util/wxfileutils.h"

using VQ::Publish::ThrowTranslated;
using VQ::Util::FileUtilities::JoinPath;

namespace {

// "204," then red, green and blue: the loading window's colours as the SWF viewer takes them.
wxString SwfColour(const wxColour& c) {
  return wxString::Format("204,%d,%d,%d", c.Red(), c.Green(), c.Blue());
}

// Uses the same SafeFileName as CopyViewerResources, so the parameter names the copy that was put
// into "resources".
wxString ResourcePath(const wxString& path) { return "resources/" + SafeFileName(path); }

void AddLoadingParams(duvOziza& swf, const PublishParam& settings) {
  const LoadingWndSettings& lw = settings.General.LoadingWndSettings;
  const bool custom_bar = lw.ProgressBarType == 2;
  wxString bounds = wxString::Format("%d,%d,%d,%d", lw.StandardProBarPosX, lw.StandardProBarPosY,
                                     lw.StandardProBarWidth, lw.StandardProBarHeight);
  // A custom bar brings its own size: the bounds start at 0,0 and take width and height from the
  // SWF file instead of the standard bar's settings.
  if (custom_bar) {
    CSWFFile bar;
    bar.ReadFile(lw.CustomProBarFilePath);
    bounds = wxString::Format("0,0,%d,%d", bar.Width, bar.Height);
  }
  // With no image set the parameter stays empty, rather than becoming a bare "resources/" path.
  swf.AddParam("lwImg", lw.BackgroundImgPath.empty() ? wxString()
                                                     : ResourcePath(lw.BackgroundImgPath));
  swf.AddParam("lwBgColor", SwfColour(lw.BackgroundColor));
  swf.AddParam("lwBarBgColor", SwfColour(lw.ProgressBarContainerColor));
  swf.AddParam("lwBarColor", SwfColour(lw.ProgressBarForeColor));
  swf.AddParam("lwBarBounds", bounds);
  swf.AddParam("lwlocation", "4");
  swf.AddParam("lwShowLoadingPercent", lw.IsDisplayProgress ? "true" : "false");
  swf.AddParam("lwTextColor", "255,0,0,0");
  swf.AddParam("buildSN", settings.VersionText);
  swf.AddParam("iniFile", "config_" + settings.Format.FileName + ".bin");
  // The viewer's value is one lower than the setting: the custom bar, type 2, is passed as 1.
  swf.AddParam("progressType", wxString::Format("%d", lw.ProgressBarType - 1));
  swf.AddParam("swfFile", custom_bar ? ResourcePath(lw.CustomProBarFilePath) : wxString());
  swf.AddParam("percentType", "0");
}

// A file the tour cannot do without.
void AddRequired(duvOziza& swf, const wxString& path, int kind) {
  if (!swf.add(path, kind)) ThrowTranslated("add file %s to swf failed", path);
}

// The copy of a user's file in `folder`, when the setting names one and the copy is there.
void AddIfPresent(duvOziza& swf, const wxString& folder, const wxString& setting) {
  if (setting.empty()) return;
  const wxString path = JoinPath(folder, SafeFileName(setting));
  if (wxFileExists(path)) swf.add(path, duvOziza::kFileKind);
}

}  // namespace

// The steps add 8, 5, 10, 60, 5, 5 and 6 points, together the 99 of one output share; a changed
// weight must be balanced by another.
int PublishProcess::OnPublishSwf(const wxString& folder) {
  const wxString& name = settings_.Format.FileName;
  const wxString work = JoinPath(folder, name);
  const wxString scene = JoinPath(work, "scene");
  const wxString resources = JoinPath(work, "resources");
  // Without its viewer there is no SWF: said before anything is copied.
  if (!wxFileExists(ViewerResourcePaths().FlashViewerP)) {
    wxLogError("Publish swf Fail! Resource damaged!");
    ThrowTranslated("flash viewer not found");
  }
  // The output folder is made the ordinary way first, as the parent of the restricted work folder.
  MakeFolder(folder);
  // The work folder holds the tour's files until they are packed: this user's only.
  if (!VQ::Platform::EnsurePrivateDir(work.utf8_string())) {
    ThrowTranslated("Create Dir %s failed", work);
  }
  // Fills the work folder with what is packed further down: the viewer copy, "resources", the
  // zipped button images and, when enabled, the sound and the map.
  CopyViewerResources(work, kFlashResources);
  if (!AdvanceProgress(8)) return 1;

  const wxString viewer = JoinPath(work, "flashviewer.swf");
  if (!wxFileExists(viewer)) {
    wxLogError("Publish swf Fail! Resource damaged!");
    ThrowTranslated("flash viewer not found");
  }
  const ViewerSettings& general = settings_.General;
  duvOziza swf(viewer, general.ViewerSizeWidth, general.ViewerSizeHeight, work);
  if (!swf.IsOk()) {
    wxLogError("Publish swf Fail! Resource damaged!");
    ThrowTranslated("flash viewer damaged");
  }
  AddLoadingParams(swf, settings_);
  if (!AdvanceProgress(5)) return 1;

  const wxString config = JoinPath(work, "config_" + name + ".bin");
  TourConfigWriter(settings_).WriteFlashConfig(config);
  // The config's file name has to match the "iniFile" parameter set in AddLoadingParams.
  AddRequired(swf, config, duvOziza::kConfigKind);
  if (!AdvanceProgress(10)) return 1;

  // 23 points are counted by now, so the scene creator's own 0..99 is spread over points 24 to 83
  // of this output.
  BeginSubRange(points_ + 1, points_ + 60);
  // The order of the tests matters: scrambling needs the image files on disk, so it runs only
  // after the creator has reported success.
  if (!creator_ || creator_->CreateSwfScene(scene) != 0 || !ScrambleSceneImages(scene)) {
    ThrowTranslated("create swf scene failed");
  }
  // AdvanceProgress reports a percent of the whole run, so the full window must be back before it
  // is called.
  RestoreRange();
  if (!AdvanceProgress(60)) return 1;

  std::vector<wxString> scene_files;
  // A scene folder that can be listed but holds no file is a failure too, since the SWF would
  // carry no panorama.
  if (!VQ::Publish::ListFilesRecursively(scene, scene_files) || scene_files.empty()) {
    ThrowTranslated("create swf scene failed");
  }
  for (const wxString& file : scene_files) AddRequired(swf, file, duvOziza::kFileKind);
  if (!AdvanceProgress(5)) return 1;

  const LoadingWndSettings& lw = general.LoadingWndSettings;
  // What gets packed depends on the copy, not on the setting alone: a toolbar file that is named
  // while the toolbar is switched off was not copied by CopyViewerResources, and is passed over
  // here.
  AddIfPresent(swf, resources, lw.BackgroundImgPath);
  AddIfPresent(swf, resources, lw.CustomProBarFilePath);
  AddIfPresent(swf, resources, general.ControlButtons.Toolbar.ToolbarFile);
  AddIfPresent(swf, JoinPath(work, "sounds"), general.SoundFilePath);
  // Made by DirToZip from the button images; without any button the images folder was empty and
  // there is no zip to add.
  AddIfPresent(swf, work, "images_" + name + ".zip");
  const wxString map = JoinPath(work, "map");
  // The map folder exists only when the map button is enabled, and then both the map viewer and
  // the zipped markers are required.
  if (wxDirExists(map)) {
    AddRequired(swf, JoinPath(map, "map.swf"), duvOziza::kFileKind);
    AddRequired(swf, JoinPath(map, "map_resource.zip"), duvOziza::kFileKind);
  }
  if (!AdvanceProgress(5)) return 1;

  // The SWF is written beside the work folder, not inside it: for the name "tour" these are
  // "tour.swf" and "tour" in the same folder, so removing the second keeps the first.
  const wxString output = JoinPath(folder, name + ".swf");
  if (!swf.Save(output)) ThrowTranslated("create swf file %s failed", output);
  if (!AdvanceProgress(6)) return 1;

  // The packer was opened on the viewer copy inside the work folder, so it is released before that
  // folder is removed.
  swf.Release();
  VQ::Util::FileUtilities::RemoveDirectory(work);
  return 0;
}
