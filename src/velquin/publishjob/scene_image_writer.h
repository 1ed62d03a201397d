#pragma once
// The scene images of a published tour, made by the panorama creator: one JPEG rendered as
// "PPano.jpg" in the work folder, or a flat folder of multi-resolution tiles "PPanoD" there
// (wider than 10000 pixels, a cube whose height times pi is, or the settings' MultiRes; the
// HTML5 viewer always takes tiles). Each is rendered at most once per writer and copied into
// every tour that asks: the image as <scene folder>/<tour name>.jpg, the tiles into
// <scene folder>/<tour name>/. When the run's tours take both (a Flash or SWF tour with the
// image beside an HTML5 tour), the first scene asked for makes both from one render
// (PanoCreator::CreateScene).
//
// The tour name must be one path component (IsTourName); anything else is refused before a
// file is touched, and no copy writes through a symbolic link. Folders are made 0755 under the
// umask. An old "PPanoD" is removed only when the work folder lies inside the run's private
// folder; elsewhere an existing one makes the tiles fail.
//
// Operations return 0 or -1 as the publishing engine expects; the creator's failures pass
// through as its exceptions. Runs on the publish job's executer; the settings and the creator
// are the job's and outlive the writer.
#include <wx/image.h>
#include <wx/string.h>

#include "publishdatamodel/process/publish_process.h"
#include "velquin/production/core/pano_output_spec.h"
#include "velquin/production/creators/pano_creator.h"
#include "velquin/savejob/job_logos.h"

class PublishParam;

namespace velquin {

// True for a non-empty name that is one path component: no separator, no "." or "..", no
// leading dot, no control character.
bool IsTourName(const wxString& name);

// The output a single scene image is rendered as: at least 20 pixels each way, the
// aspect ratio kept and the crop scaled with it.
PanoOutputSpec SceneImageSpec(const PanoOutputSpec& spec);

class CreateSceneImageImp : public CreateSceneImage {
 public:
  CreateSceneImageImp(const PublishParam* settings, PanoCreator* creator,
                      const PanoOutputSpec& spec, const wxString& workFolder, float resolution,
                      const JobLogos& logos);

  int CreateFlashScene(const wxString& folder) override;
  int CreateSwfScene(const wxString& folder) override;
  int CreateHtml5Scene(const wxString& folder) override;

  // The rendered files; empty until rendered.
  const wxString& SceneFile() const { return sceneFile_; }
  const wxString& TileFolder() const { return tileFolder_; }

 private:
  int SingleImage(const wxString& folder);
  int Tiles(const wxString& folder);
  bool RenderTiles();
  // Both forms from one render; false (nothing rendered) for a scene whose image would be
  // rendered at another size than its tiles, or when the tile folder cannot be made.
  bool RenderBoth();
  // A fresh "PPanoD" in the work folder.
  bool MakeTileFolder(wxString& folder) const;
  // What the run's tours take, from the settings.
  bool RunTakesImage() const;
  bool RunTakesTiles() const;

  const PublishParam* settings_;
  PanoCreator* creator_;
  PanoOutputSpec spec_;
  wxString workFolder_;
  wxString compression_;
  int bitDepth_ = 8;
  float resolution_;
  JobLogos logos_;  // shares the job's images
  wxString sceneFile_;
  wxString tileFolder_;
};

}  // namespace velquin
