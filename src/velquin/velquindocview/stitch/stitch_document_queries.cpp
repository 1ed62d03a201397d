// The stitch document's answers to the panels' queries and its handling of their changes.
// Queries end at the document; changes only the document needs end there too; changes the
// view must show are passed on (skipped) after the document applied them.
#include <wx/filename.h>
#include <wx/intl.h>

#include <cmath>

#include "datamodel/image_mutex.h"
#include "datamodel/image_pool.h"
#include "features/feature_image.h"
#include "velquin/app/configuration.h"
#include "velquin/app/velquin_app.h"
#include "velquin/inpaint/ceilfloor_patch.h"
#include "velquin/inpaint/wx_image_conv.h"
#include "velquin/optimize/control_points.h"
#include "velquin/velquindocview/common/document_steps.h"
#include "velquin/velquindocview/common/image_info.h"
#include "velquin/velquindocview/common/status_texts.h"
#include "velquin/velquindocview/stitch/stitch_document.h"

#include <wx/filename.h>
#include "velquin/velquindocview/stitch/stitch_preview_source.h"

namespace velquin {
namespace {

// A photo's geometry in the alignment's working picture.
struct WorkGeometry {
  ImageRect valid;
  bool fisheye = false;
  // Source size (sw, sh), working size (ww, wh) and the offsets ox, oy. The offsets are in source
  // pixels, because X and Y add them before scaling.
  double sw = 0, ww = 0, sh = 0, wh = 0, ox = 0, oy = 0;
  bool turned = false;
  double hfov = 0;

  // Turns a photo coordinate into a working one: relative to the valid area, shifted, then scaled
  // for fisheye photos only. With valid.x 100, ox 0, sw 2000 and ww 1024, x = 1100 becomes 1000 *
  // 0.512 = 512.
  double X(double x) const { return (x - valid.x + ox) * (fisheye ? ww / sw : 1.0); }
  double Y(double y) const { return (y - valid.y + oy) * (fisheye ? wh / sh : 1.0); }
};

// Prefers the sizes the model holds for the photo, and derives them from the photo's own
// rectangle, radius and centre when the model has none.
WorkGeometry GeometryOf(const SourceImage& photo, const DataModel& model) {
  WorkGeometry g;
  g.valid = photo.GetValidRect();
  g.fisheye = photo.Info.Type == 0 || photo.Info.Type == 1;
  g.hfov = photo.Info.HFov;
  FeatureSize source, work;
  int32_t offsets[4] = {0, 0, 0, 0};
  int32_t turned = 0;
  model.GetFeatureImageSize(photo.FileName, source, work, offsets, turned);
  // All four sizes must be positive before they are used, since X and Y divide by the source size.
  // Otherwise the derived geometry below applies.
  if (source.width > 0 && source.height > 0 && work.width > 0 && work.height > 0) {
    g.sw = source.width;
    g.ww = work.width;
    g.sh = source.height;
    g.wh = work.height;
    g.ox = offsets[0];
    g.oy = offsets[2];
    g.turned = turned != 0;
    return g;
  }
  const ImageRect shown = photo.GetRect();
  if (g.fisheye) {
    // The source is taken as the square around the image circle, one diameter wide, and scaled to
    // a 1024 square.
    g.sw = g.sh = 2.0 * photo.Info.Radius;
    g.ww = g.wh = 1024;
    // The offset moves the circle's centre to the middle of that square along the shorter side of
    // the photo. With Radius 1500 and Center_Y 1250, oy is 250, so the centre lands at 1500 of
    // 3000, which is 512 of 1024.
    if (photo.Info.Type == 1) {
      if (shown.height < shown.width) {
        g.oy = photo.Info.Radius - photo.Info.Center_Y;
      } else {
        g.ox = photo.Info.Radius - photo.Info.Center_X;
      }
    }
  } else {
    g.sw = g.ww = shown.width;
    g.sh = g.wh = shown.height;
  }
  return g;
}

}  // namespace

// The vertical angle treats the preview as a cylinder whose radius follows from the horizontal
// angle, and uses that angle after it was cut to whole degrees. A 1000 x 500 crop of a 4000 wide
// preview with hfov 360 gives 90 and, from 2 * atan(0.3927), 42 degrees.
wxString CropAngleStatus(int clip_width, int clip_height, int preview_width, double hfov) {
  const double w = clip_width, h = clip_height;
  // A rectangle or preview without width has no angle: 0 is shown.
  const int hdeg = preview_width > 0 ? static_cast<int>(w / preview_width * hfov) : 0;
  const int vdeg = w > 0 ? static_cast<int>(std::atan(h * hdeg * M_PI / (w * 360)) / M_PI * 360) : 0;
  return wxString::Format("HFOV:%d deg. VFOV:%d deg.", hdeg, vdeg);
}

// ---- Queries ----

void StitchDocument::OnGetCount(vqGetCountEvent& event) {
  event.Count = static_cast<int32_t>(data_model_.GetImageCount());
}

// An index out of range leaves event.Image as the sender created it; no error is raised.
void StitchDocument::OnGetImage(vqGetImageEvent& event) {
  if (event.Index >= 0 && static_cast<std::size_t>(event.Index) < data_model_.GetImageCount()) {
    event.Image = data_model_.GetImageAt(static_cast<std::size_t>(event.Index));
  }
}

void StitchDocument::OnGetEnableCount(vqGetEnableCountEvent& event) {
  event.Count = data_model_.GetEnabledCount();
}

void StitchDocument::OnGetEnableImage(vqGetEnableImageEvent& event) {
  event.Image = data_model_.GetEnabledImage(event.EnabledIndex);
  // An empty file name means there is no enabled photo at that position, which the sender sees as
  // Index -1. Otherwise Index is the position among all photos, not just the enabled ones.
  event.Index = event.Image.FileName.empty() ? -1 : data_model_.FindImage(event.Image.FileName);
}

// The two positions differ once a photo is disabled: for the third photo with the second one
// disabled, Index is 2 and EnabledIndex is 1.
void StitchDocument::OnGetImageInfo(vqGetImageInfoEvent& event) {
  const std::string name = event.FileName.utf8_string();
  event.Image = data_model_.GetImage(name);
  event.Index = data_model_.FindImage(name);
  event.EnabledIndex = data_model_.FindEnabledImage(name);
}

void StitchDocument::OnGetMatchPoint(vqGetMatchPointEvent& event) {
  std::vector<MatchPoint> points;
  // Only a result of 1 counts as found; anything else clears Points, so no points from an earlier
  // use of the event remain.
  if (data_model_.GetMatchPoints(event.LeftFileName.utf8_string(),
                                 event.RightFileName.utf8_string(), points) == 1) {
    event.Points = points;
  } else {
    event.Points.clear();
  }
  // Sized after Points is settled, so there is one zero mark for each point and none when the pair
  // has no points.
  event.Marks.assign(event.Points.size(), 0);
}

void StitchDocument::OnGetConnectInfo(vqGetConnectInfoEvent& event) {
  ComputeConnectInfo(data_model_, event.Groups, event.WeakPairs, event.Orphans);
}

void StitchDocument::OnGetAdjacency(vqGetAdjacencyEvent& event) {
  event.Images = GetAdjacentImages(event.Index, data_model_);
}

void StitchDocument::OnGetGPSInfo(vqGetGPSInfoEvent& event) {
  event.Longitude = gps_.Longitude;
  event.Latitude = gps_.Latitude;
  event.NorthPan = gps_.NorthPan;
  event.Skew = gps_.Skew;
}

// InfoOnly spares fetching the panorama: the picture handed to the patching is then empty, as it
// is without a preview, while type, angle and crop are still filled in.
void StitchDocument::OnGetPanoImage(vqGetPanoImageEvent& event) {
  wxImage image;
  if (!event.InfoOnly) {
    if (StitchPreviewSource* preview = Preview()) image = preview->GetDisplayedPanorama();
  }
  event.Image = WithCeilFloorPatches(image, Patches(), event.WithCeiling, event.WithFloor);
  event.Type = pano_info_.Type;
  event.HFov = pano_info_.HFov;
  event.ClipRect = wxRect(pano_info_.ClipRect.X, pano_info_.ClipRect.Y, pano_info_.ClipRect.Width,
                          pano_info_.ClipRect.Height);
  event.PanoReady = pano_ready_;
}

void StitchDocument::OnGetCeilFloor(vqGetCeilFloorEvent& event) {
  AnswerCeilFloor(event, Patches(), preview_width_, preview_height_);
}

// Gathers type, images and degrees in one place, so OnGetPanoImage and OnGetCeilFloor answer from
// the same state.
CeilFloorPatches StitchDocument::Patches() const {
  return {pano_info_.Type, ceiling_image_, ceil_floor_.CeilDegree, floor_image_,
          ceil_floor_.FloorDegree};
}

void StitchDocument::OnGetPanoInfo(vqGetPanoInfoEvent& event) {
  event.PanoReady = pano_ready_;
  event.StitchedHere = stitched_here_;
  event.Type = pano_info_.Type;
  event.IsMinus90 = Configuration::Instance()->LittlePlanet.IsMinus90;
  const wxSize size = GetPanoSize(), max = GetMaxPanoSize();
  event.Width = size.x;
  event.Height = size.y;
  event.MaxWidth = max.x;
  event.MaxHeight = max.y;
  // The best size is worked out only for a finished panorama; until then 0 is reported.
  event.BestHeight = pano_ready_ ? GetBestSizeCurrent().y : 0;
}

void StitchDocument::OnIsCubicPano(vqIsCubicPanoEvent& event) {
  // Set on every call, so that a false IsCubic can be told from a query nobody answered.
  event.Answered = true;
  event.IsCubic = pano_info_.Type == 1;
  event.IsPanoDoc = false;
}

// Predicts where a point of the left photo lies in the right one: the point goes to working
// coordinates, is moved by the mean displacement of the pair's known match points, and is mapped
// back to the right photo. An invalid index returns with the event's estimate untouched.
void StitchDocument::OnEstimatePoint(vqEstimatePointEvent& event) {
  const std::size_t count = data_model_.GetImageCount();
  if (event.Left < 0 || event.Right < 0 || static_cast<std::size_t>(event.Left) >= count ||
      static_cast<std::size_t>(event.Right) >= count) {
    return;
  }
  const SourceImage left = data_model_.GetImageAt(static_cast<std::size_t>(event.Left));
  const SourceImage right = data_model_.GetImageAt(static_cast<std::size_t>(event.Right));
  const WorkGeometry gl = GeometryOf(left, data_model_), gr = GeometryOf(right, data_model_);
  // Without known points the displacement stays 0 and the same working position is assumed. Two
  // points displaced by (-300, 4) and (-310, 6) average to (-305, 5), so a working position of
  // (800, 400) becomes (495, 405).
  double dx = 0, dy = 0;
  std::vector<MatchPoint> points;
  if (data_model_.GetMatchPoints(left.FileName, right.FileName, points) == 1 && !points.empty()) {
    for (const MatchPoint& p : points) {
      dx += gr.X(p.Right_X) - gl.X(p.Left_X);
      dy += gr.Y(p.Right_Y) - gl.Y(p.Left_Y);
    }
    dx /= static_cast<double>(points.size());
    dy /= static_cast<double>(points.size());
  }
  double t = gl.X(event.X) + dx, u = gl.Y(event.Y) + dy;
  if (gr.fisheye) {
    // The mapping writes its results to ft and fu, which keeps t and u intact as its inputs.
    double ft = t, fu = u;
    const auto ww = static_cast<unsigned>(gr.ww), wh = static_cast<unsigned>(gr.wh),
               sw = static_cast<unsigned>(gr.sw), sh = static_cast<unsigned>(gr.sh);
    // A working picture made from a turned photo has its axes exchanged, so it needs the swapped
    // mapping.
    if (gr.turned) {
      VQ::Features::MapEquirectPointToFisheyeSwapped(t, u, ww, wh, sw, sh, gr.hfov, gr.hfov, ft, fu);
    } else {
      VQ::Features::MapEquirectPointToFisheye(t, u, ww, wh, sw, sh, gr.hfov, gr.hfov, ft, fu);
    }
    // GeometryOf's offsets were added on the way in, so they come off again to get back to
    // coordinates relative to the valid area.
    t = ft - gr.ox;
    u = fu - gr.oy;
  }
  // The test is relative to the valid area, so its origin is added only afterwards. An estimate
  // outside falls back to the area's top left corner: with valid.x 100 and width 3000, t = 3200
  // gives EstX 100.
  const ImageRect area{0, 0, gr.valid.width, gr.valid.height};
  if (area.Contains(static_cast<int32_t>(t + 0.5), static_cast<int32_t>(u + 0.5))) {
    event.EstX = t + gr.valid.x;
    event.EstY = u + gr.valid.y;
  } else {
    event.EstX = gr.valid.x;
    event.EstY = gr.valid.y;
  }
}

void StitchDocument::OnUpdateImageStatusBar(vqUpdateImageStatusBarEvent& event) {
  // A project read from or written to a file goes by that file's name.
  const wxString project =
      GetDocumentSaved() ? wxFileName(GetFilename()).GetFullName() : wxString();
  FillStitchDocumentStatus(event, data_model_, pano_ready_, preview_width_, preview_height_,
                           project);
  // Unlike the other queries here, this one is passed on, so later handlers can add to the status
  // too.
  event.Skip();
}

// ---- Changes ending here ----

void StitchDocument::OnSetPanoRect(vqSetPanoRectEvent& event) {
  // The crop refers to a stitched panorama; without one the request is dropped and the document
  // stays unmodified.
  if (!pano_ready_) return;
  pano_info_.ClipRect = {event.Rect.x, event.Rect.y, event.Rect.width, event.Rect.height};
  Modify(true);
  auto* status = new vqSetStatusBarTextEvent();
  status->KeepAll();
  status->Texts[0] = wxString();
  status->Texts[4] = CropAngleStatus(pano_info_.ClipRect.Width, pano_info_.ClipRect.Height,
                                     preview_width_, pano_info_.HFov);
  if (wxWindow* frame = ViewFrame()) {
    // QueueEvent takes ownership of the event and delivers it later from the event loop. Without a
    // frame nobody takes it, so it is deleted below.
    frame->GetEventHandler()->QueueEvent(status);
  } else {
    delete status;
  }
}

void StitchDocument::OnSetGPSInfo(vqSetGPSInfoEvent& event) {
  gps_ = {event.Longitude, event.Latitude, event.NorthPan, event.Skew};
  Modify(true);
}

void StitchDocument::OnDelMatchPoint(vqDelMatchPointEvent& event) {
  data_model_.DeleteMatchPoints(event.Left, event.Right, event.Points);
  Modify(true);
}

void StitchDocument::OnAddMatchPoint(vqAddMatchPointEvent& event) {
  MatchPoint point;
  point.Left_X = event.Left_X;
  point.Left_Y = event.Left_Y;
  point.Right_X = event.Right_X;
  point.Right_Y = event.Right_Y;
  // OnModMatchPoint sets the same value, so a point keeps this mark whether it was added or edited
  // through these events.
  point.SysOrUser = 1;
  point.Dist = 0;
  data_model_.AddMatchPoint(event.Left, event.Right, point);
  Modify(true);
}

void StitchDocument::OnModMatchPoint(vqModMatchPointEvent& event) {
  MatchPoint point;
  point.Left_X = event.Left_X;
  point.Left_Y = event.Left_Y;
  point.Right_X = event.Right_X;
  point.Right_Y = event.Right_Y;
  point.SysOrUser = 1;
  // The point carries both ends, and SetLeft and SetRight are passed along to say which of them
  // are meant.
  data_model_.ModMatchPoint(event.Left, event.Right, event.PointIndex, point, event.SetLeft,
                            event.SetRight);
  Modify(true);
}

// The event's content is not read here; the document is only marked as modified.
void StitchDocument::OnMaskChanged(vqMaskChangedEvent&) { Modify(true); }
void StitchDocument::OnDocumentModified(wxCommandEvent&) { Modify(true); }

// ---- Changes passed on to the view ----

void StitchDocument::OnSetCeilFloor(vqSetCeilFloorEvent& event) {
  if (event.IsCeiling) {
    ceiling_image_ = event.Image;
    ceil_floor_.CeilDegree = event.Degree;
  } else {
    floor_image_ = event.Image;
    ceil_floor_.FloorDegree = event.Degree;
  }
  Modify(true);
  event.Skip();
}

// Works on the chosen side's stored degree through a reference. The new degree is kept even when
// that side has no image yet, but the view hears of it only when there is one to turn.
void StitchDocument::OnSetCeilFloorDegree(vqSetCeilFloorDegreeEvent& event) {
  int32_t& degree = event.IsCeiling ? ceil_floor_.CeilDegree : ceil_floor_.FloorDegree;
  // Repeating the current degree must not mark the document as modified or trouble the view.
  if (event.Degree == degree) return;
  degree = event.Degree;
  Modify(true);
  if ((event.IsCeiling ? ceiling_image_ : floor_image_).IsOk()) event.Skip();
}

// The radius goes to every photo, the centre only to the edited one unless ApplyToAll is set. With
// three photos and the second edited, the first and third keep their centres but take the new
// radius. Without Changed the event just travels on to the view.
void StitchDocument::OnModCenterRadius(vqModCenterRadiusEvent& event) {
  if (event.Changed) {
    // EnabledIndex counts enabled photos while the loop below counts all of them, so the edited
    // photo is recognised by its file name.
    const std::string edited = data_model_.GetEnabledImage(event.EnabledIndex).FileName;
    for (std::size_t i = 0; i < data_model_.GetImageCount(); ++i) {
      const SourceImage photo = data_model_.GetImageAt(i);
      const bool moved = event.ApplyToAll || photo.FileName == edited;
      data_model_.SetCenterRadius(static_cast<int32_t>(i),
                                  moved ? event.Center_X : photo.Info.Center_X,
                                  moved ? event.Center_Y : photo.Info.Center_Y, event.Radius);
      Modify(true);
    }
  }
  event.Skip();
}

void StitchDocument::OnSortImage(vqSortImageEvent& event) {
  std::vector<std::string> names;
  for (const wxString& n : event.FileNames) names.push_back(n.utf8_string());
  data_model_.SortImage(names);
  Modify(true);
  event.Skip();
}

void StitchDocument::OnEnableImage(vqEnableImageEvent& event) {
  data_model_.EnableImages(event.Indices, event.Enable);
  Modify(true);
  event.Skip();
}

void StitchDocument::OnSetShiftImage(vqSetShiftImageEvent& event) {
  data_model_.SetShiftImages(event.Indices, event.Shift);
  Modify(true);
  event.Skip();
}

void StitchDocument::OnDelImage(vqDelImageEvent& event) {
  std::vector<std::string> names;
  // The names must be collected before DeleteImage, because afterwards the same indices would
  // refer to other photos or to none.
  for (int32_t index : event.Indices) {
    vqGetImageEvent get(index);
    get.SetEventObject(this);
    ProcessEvent(get);
    names.push_back(get.Image.FileName);
  }
  data_model_.DeleteImage(event.Indices);
  {
    // One lock covers both the Contains check and the removal, so the pool cannot change between
    // them for others using the lock. The block ends it before the view is told.
    ScopedImageLock lock;
    ImagePool* pool = ImagePool::Instance();
    for (const std::string& name : names) {
      // Names left empty by an index without a photo are passed over, and asking the pool for each
      // name covers an index that was listed twice.
      if (!name.empty() && pool->Contains(name)) pool->RemoveImage(name);
    }
  }
  Modify(true);
  event.Skip();
}

void StitchDocument::OnCCWImage(vqCCWImageEvent& event) {
  data_model_.CCWImage(event.Indices);
  Modify(true);
  event.Skip();
}

void StitchDocument::OnCWImage(vqCWImageEvent& event) {
  data_model_.CWImage(event.Indices);
  Modify(true);
  event.Skip();
}

// Accepts angles above 0 and up to 360 and reports the verdict in Accepted: 360 passes, 0 and 361
// do not. A rejected value changes nothing, but the event still reaches the view.
void StitchDocument::OnSetImageHFov(vqSetImageHFovEvent& event) {
  event.Accepted = event.Degrees > 0 && event.Degrees <= 360;
  if (event.Accepted) {
    data_model_.SetImageHFov(event.Degrees);
    Modify(true);
  }
  event.Skip();
}

void StitchDocument::OnSetImageVFov(vqSetImageVFovEvent& event) {
  // The vertical angle has the same limits as the horizontal one in OnSetImageHFov.
  event.Accepted = event.Degrees > 0 && event.Degrees <= 360;
  if (event.Accepted) {
    data_model_.SetImageVFov(event.Degrees);
    Modify(true);
  }
  event.Skip();
}

void StitchDocument::OnCalImageInfo(vqCalImageInfoEvent& event) {
  // There is no photo to estimate from, and the view is not told because the event is not skipped.
  if (data_model_.GetEnabledCount() <= 0) return;
  const SourceImage first = data_model_.GetEnabledImage(0);
  const ImageInfo info =
      EstimateImageInfo(wxString::FromUTF8(first.FileName.c_str()),
                        VelquinApp::GetAppDir() + "/lens.xml", ViewFrame(), first.Orientation);
  // The estimate comes from the first enabled photo alone, and is handed to the model without
  // naming a photo.
  data_model_.SetImageInfo(info);
  Modify(true);
  event.Skip();
}

void StitchDocument::OnSetImageInfo(vqSetImageInfoEvent& event) {
  data_model_.SetImageInfo(event.Info);
  Modify(true);
  event.Skip();
}

void StitchDocument::OnSetPanoType(vqSetPanoTypeEvent& event) {
  pano_info_.Type = event.Type;
  // The planet's direction lives in the application's configuration, not in this document, and
  // OnGetPanoInfo reads it from there. PlanetUp 0 sets IsMinus90; other panorama types leave the
  // setting alone.
  if (event.Type == 3) Configuration::Instance()->LittlePlanet.IsMinus90 = event.PlanetUp == 0;
  Modify(true);
  event.Skip();
}

void StitchDocument::OnCustomPanoHeight(vqCustomPanoHeightEvent& event) {
  if (!pano_ready_) return;
  // Types 0 and 3 get twice the fixed height of the others: Kind 1 gives 2048 for them and 1024
  // otherwise. An unknown Kind keeps the starting value of 512.
  const bool wide = pano_info_.Type == 0 || pano_info_.Type == 3;
  int height = 512;
  switch (event.Kind) {
    case 0: height = wide ? 1024 : 512; break;
    case 1: height = wide ? 2048 : 1024; break;
    case 2: height = wide ? 4096 : 2048; break;
    case 3: height = GetBestSizeCurrent().y; break;
    case 4: height = event.Height; break;
    default: break;
  }
  // Only the computed and the entered height can fall below 1. Such a value leaves CustomHeight
  // and the modified state as they were, yet the view still gets the event.
  if ((event.Kind == 3 || event.Kind == 4) && height < 1) {
    event.Skip();
    return;
  }
  pano_info_.CustomHeight = height;
  Modify(true);
  event.Skip();
}

}  // namespace velquin
