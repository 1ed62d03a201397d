/*
 * Hosts a panel in a real wx frame with a fake document and view behind it, and replaces dialogs
 * by scripted answers. An event that comes to the view goes to the document first, which records
 * it and answers or applies it to its model. Handlers that skip the event let it go on to the
 * view, where test hooks run. PanelTest builds all this in SetUp and takes it down in a strict
 * order; the free functions at the end act as the user on single controls.
 */
#include "support/panel_fixture.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/ctrlsub.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "velquin/events/status_routing.h"
#include "velquin/optimize/control_points.h"
#include "velquin/shell/frame_ids.h"
#include "velquin/velquindocview/common/doc_commands.h"
#include "velquin/velquindocview/common/status_texts.h"

namespace VQ::Test {

// The document template creates documents and views from this class information, so each class
// needs a default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(FakeStitchDocument, wxDocument);
wxIMPLEMENT_DYNAMIC_CLASS(FakePanoDocument, FakeStitchDocument);
wxIMPLEMENT_DYNAMIC_CLASS(FakeStitchView, wxView);

// A handler that returns without Skip ends the event at the document. One that calls Skip lets the
// view see it afterwards.
wxBEGIN_EVENT_TABLE(FakeStitchDocument, wxDocument)
  EVT_VQ_EVENT(vqEVT_GET_COUNT, vqGetCountEvent, FakeStitchDocument::OnGetCount)
  EVT_VQ_EVENT(vqEVT_GET_IMAGE, vqGetImageEvent, FakeStitchDocument::OnGetImage)
  EVT_VQ_EVENT(vqEVT_GET_ENABLE_COUNT, vqGetEnableCountEvent, FakeStitchDocument::OnGetEnableCount)
  EVT_VQ_EVENT(vqEVT_GET_ENABLE_IMAGE, vqGetEnableImageEvent, FakeStitchDocument::OnGetEnableImage)
  EVT_VQ_EVENT(vqEVT_GET_IMAGE_INFO, vqGetImageInfoEvent, FakeStitchDocument::OnGetImageInfo)
  EVT_VQ_EVENT(vqEVT_GET_MATCH_POINT, vqGetMatchPointEvent, FakeStitchDocument::OnGetMatchPoint)
  EVT_VQ_EVENT(vqEVT_GET_PANO_INFO, vqGetPanoInfoEvent, FakeStitchDocument::OnGetPanoInfo)
  EVT_VQ_EVENT(vqEVT_GET_PANO_IMAGE, vqGetPanoImageEvent, FakeStitchDocument::OnGetPanoImage)
  EVT_VQ_EVENT(vqEVT_GET_CEIL_FLOOR, vqGetCeilFloorEvent, FakeStitchDocument::OnGetCeilFloor)
  EVT_VQ_EVENT(vqEVT_SET_CEIL_FLOOR, vqSetCeilFloorEvent, FakeStitchDocument::OnSetCeilFloor)
  EVT_VQ_EVENT(vqEVT_SET_CEIL_FLOOR_DEGREE, vqSetCeilFloorDegreeEvent,
               FakeStitchDocument::OnSetCeilFloorDegree)
  EVT_VQ_EVENT(vqEVT_GET_LT_IMAGE, vqGetLTImageEvent, FakeStitchDocument::OnGetLTImage)
  EVT_VQ_EVENT(vqEVT_GET_GPS_INFO, vqGetGPSInfoEvent, FakeStitchDocument::OnGetGPSInfo)
  EVT_VQ_EVENT(vqEVT_SET_GPS_INFO, vqSetGPSInfoEvent, FakeStitchDocument::OnSetGPSInfo)
  EVT_VQ_EVENT(vqEVT_DO_SEAM_ADJUST, vqDoSeamAdjustEvent, FakeStitchDocument::OnDoSeamAdjust)
  EVT_VQ_EVENT(vqEVT_IS_CUBIC_PANO, vqIsCubicPanoEvent, FakeStitchDocument::OnIsCubicPano)
  EVT_VQ_EVENT(vqEVT_SET_PANO_TYPE, vqSetPanoTypeEvent, FakeStitchDocument::OnSetPanoType)
  EVT_VQ_EVENT(vqEVT_CUSTOM_PANO_HEIGHT, vqCustomPanoHeightEvent,
               FakeStitchDocument::OnCustomPanoHeight)
  EVT_VQ_EVENT(vqEVT_UPDATE_IMAGE_STATUS_BAR, vqUpdateImageStatusBarEvent,
               FakeStitchDocument::OnUpdateImageStatus)
  EVT_VQ_EVENT(vqEVT_MOD_CENTER_RADIUS, vqModCenterRadiusEvent,
               FakeStitchDocument::OnModCenterRadius)
  EVT_VQ_EVENT(vqEVT_MASK_CHANGED, vqMaskChangedEvent, FakeStitchDocument::OnMaskChanged)
  EVT_VQ_EVENT(vqEVT_SET_IMAGE_H_FOV, vqSetImageHFovEvent, FakeStitchDocument::OnSetImageHFov)
  EVT_VQ_EVENT(vqEVT_SET_IMAGE_V_FOV, vqSetImageVFovEvent, FakeStitchDocument::OnSetImageVFov)
  EVT_VQ_EVENT(vqEVT_SET_IMAGE_INFO, vqSetImageInfoEvent, FakeStitchDocument::OnSetImageInfo)
  EVT_VQ_EVENT(vqEVT_GET_ADJACENCY, vqGetAdjacencyEvent, FakeStitchDocument::OnGetAdjacency)
  EVT_VQ_EVENT(vqEVT_GET_CONNECT_INFO, vqGetConnectInfoEvent,
               FakeStitchDocument::OnGetConnectInfo)
  EVT_VQ_EVENT(vqEVT_ESTIMATE_POINT, vqEstimatePointEvent, FakeStitchDocument::OnEstimatePoint)
  EVT_VQ_EVENT(vqEVT_ADD_MATCH_POINT, vqAddMatchPointEvent, FakeStitchDocument::OnAddMatchPoint)
  EVT_VQ_EVENT(vqEVT_MOD_MATCH_POINT, vqModMatchPointEvent, FakeStitchDocument::OnModMatchPoint)
  EVT_VQ_EVENT(vqEVT_DEL_MATCH_POINT, vqDelMatchPointEvent, FakeStitchDocument::OnDelMatchPoint)
  EVT_VQ_EVENT(vqEVT_SORT_IMAGE, vqSortImageEvent, FakeStitchDocument::OnSortImage)
  EVT_VQ_EVENT(vqEVT_ENABLE_IMAGE, vqEnableImageEvent, FakeStitchDocument::OnEnableImage)
  EVT_VQ_EVENT(vqEVT_SET_SHIFT_IMAGE, vqSetShiftImageEvent, FakeStitchDocument::OnSetShiftImage)
  EVT_VQ_EVENT(vqEVT_DEL_IMAGE, vqDelImageEvent, FakeStitchDocument::OnDelImage)
  EVT_VQ_EVENT(vqEVT_CW_IMAGE, vqCWImageEvent, FakeStitchDocument::OnCWImage)
  EVT_VQ_EVENT(vqEVT_CCW_IMAGE, vqCCWImageEvent, FakeStitchDocument::OnCCWImage)
wxEND_EVENT_TABLE()

bool FakeStitchDocument::IsChangeType(wxEventType type) {
  // Two places rely on this list: TryBefore records these events, and FakeStitchView::TryBefore
  // hands them to after_change and ends them there. A change event missing from it gets neither.
  static const std::set<wxEventType> kChanges = {
      vqEVT_DOCUMENT_MODIFIED, vqEVT_SET_PANO_RECT,     vqEVT_SET_CEIL_FLOOR,
      vqEVT_SET_CEIL_FLOOR_DEGREE, vqEVT_SET_GPS_INFO,  vqEVT_DEL_MATCH_POINT,
      vqEVT_ADD_MATCH_POINT,   vqEVT_MOD_MATCH_POINT,   vqEVT_MOD_CENTER_RADIUS,
      vqEVT_MASK_CHANGED,      vqEVT_SORT_IMAGE,        vqEVT_ENABLE_IMAGE,
      vqEVT_SET_SHIFT_IMAGE,   vqEVT_DEL_IMAGE,         vqEVT_CCW_IMAGE,
      vqEVT_CW_IMAGE,          vqEVT_SET_IMAGE_H_FOV,   vqEVT_SET_IMAGE_V_FOV,
      vqEVT_SET_IMAGE_INFO,    vqEVT_SET_PANO_TYPE,     vqEVT_CUSTOM_PANO_HEIGHT,
  };
  return kChanges.count(type) != 0;
}

bool FakeStitchDocument::IsQueryType(wxEventType type) {
  // Of a query just the type is kept. It is counted whether or not a handler answers it;
  // vqEVT_CAL_IMAGE_INFO, for one, has no entry in the table above.
  static const std::set<wxEventType> kQueries = {
      vqEVT_GET_IMAGE_INFO,   vqEVT_GET_PANO_IMAGE,    vqEVT_GET_CEIL_FLOOR,
      vqEVT_GET_LT_IMAGE,     vqEVT_GET_GPS_INFO,      vqEVT_GET_COUNT,
      vqEVT_GET_IMAGE,        vqEVT_GET_ENABLE_COUNT,  vqEVT_GET_ENABLE_IMAGE,
      vqEVT_GET_MATCH_POINT,  vqEVT_GET_CONNECT_INFO,  vqEVT_GET_ADJACENCY,
      vqEVT_ESTIMATE_POINT,   vqEVT_CAL_IMAGE_INFO,    vqEVT_GET_PANO_INFO,
      vqEVT_IS_CUBIC_PANO,
  };
  return kQueries.count(type) != 0;
}

bool FakeStitchDocument::TryBefore(wxEvent& event) {
  const wxEventType type = event.GetEventType();
  if (IsChangeType(type)) {
    // A clone, because the sender's event is gone after the call. It is taken before the handler
    // runs, so it holds the values as sent, without what a handler fills in, such as Accepted.
    changes.push_back({std::shared_ptr<wxEvent>(event.Clone()), event.GetEventObject()});
  } else if (IsQueryType(type)) {
    queries.push_back(type);
  }
  return wxDocument::TryBefore(event);
}

// In the order they came. The results share the recorded clones, so they stay usable after
// ClearRecords.
std::vector<RecordedChange> FakeStitchDocument::ChangesOf(wxEventType type) const {
  std::vector<RecordedChange> out;
  for (const RecordedChange& change : changes) {
    if (change.event->GetEventType() == type) out.push_back(change);
  }
  return out;
}

std::size_t FakeStitchDocument::QueryCount(wxEventType type) const {
  std::size_t count = 0;
  for (const wxEventType query : queries) count += query == type;
  return count;
}

void FakeStitchDocument::ClearRecords() {
  changes.clear();
  queries.clear();
}

void FakeStitchDocument::OnGetCount(vqGetCountEvent& event) {
  event.Count = static_cast<int32_t>(model.GetImageCount());
}

void FakeStitchDocument::OnGetImage(vqGetImageEvent& event) {
  // An index out of range leaves Image as the sender set it, yet the event still ends here as
  // handled.
  if (event.Index >= 0 && static_cast<std::size_t>(event.Index) < model.GetImageCount()) {
    event.Image = model.GetImageAt(event.Index);
  }
}

void FakeStitchDocument::OnGetEnableCount(vqGetEnableCountEvent& event) {
  event.Count = model.GetEnabledCount();
}

void FakeStitchDocument::OnGetEnableImage(vqGetEnableImageEvent& event) {
  event.Image = model.GetEnabledImage(event.EnabledIndex);
  // EnabledIndex counts enabled photos only, while Index is the place among all of them. An empty
  // file name means there is no such photo and gives -1.
  event.Index = event.Image.FileName.empty() ? -1 : model.FindImage(event.Image.FileName);
}

void FakeStitchDocument::OnGetImageInfo(vqGetImageInfoEvent& event) {
  const std::string name = event.FileName.utf8_string();
  event.Image = model.GetImage(name);
  event.Index = model.FindImage(name);
  // The same photo has two positions: Index among all photos, EnabledIndex among the enabled ones.
  event.EnabledIndex = model.FindEnabledImage(name);
}

void FakeStitchDocument::OnGetMatchPoint(vqGetMatchPointEvent& event) {
  model.GetMatchPoints(event.LeftFileName.utf8_string(), event.RightFileName.utf8_string(),
                       event.Points);
  // One mark for each point, so both lists have the same length.
  event.Marks.assign(event.Points.size(), 0);
}

// As the stitch document answers: the output size at the custom height, and the type's
// default size from the best size of the photos.
void FakeStitchDocument::OnGetPanoInfo(vqGetPanoInfoEvent& event) {
  event.PanoReady = pano.ready;
  event.StitchedHere = pano.stitched_here;
  event.Type = pano.type;
  event.IsMinus90 = pano.is_minus90;
  const bool best = pano.best_width > 0 && pano.best_height > 0;
  // The output size needs a finished panorama, while the default size further down needs only the
  // best size. A sender can thus get either one without the other.
  if (pano.ready) {
    const int h = pano.custom_height;
    event.Height = h;
    event.BestHeight = best ? pano.best_height : 0;
    switch (pano.type) {
      // Type 1 is the cubic one, six square faces in a row: height 1024 gives width 6144.
      case 1: event.Width = 6 * h; break;
      case 2:
        // Keeps the proportions of the best size: best 6000 x 3000 at height 1000 gives width
        // 2000. Without a best size the width is 0.
        event.Width = best ? static_cast<int>(std::lround(double(h) * pano.best_width /
                                                          pano.best_height))
                           : 0;
        break;
      case 3: event.Width = h; break;
      default: event.Width = 2 * h; break;
    }
  }
  if (!best) return;
  switch (pano.type) {
    case 1: event.MaxWidth = 6144, event.MaxHeight = 1024; break;
    case 2: {
      // Scales the best size to about 8 million pixels: 8000 x 4000 has 32 million, so the scale
      // is 0.5 and the result 4000 x 2000. The product is formed as double because it could
      // overflow an int.
      const double scale = std::sqrt(8e6 / (double(pano.best_width) * pano.best_height));
      event.MaxWidth = static_cast<int>(std::lround(pano.best_width * scale));
      event.MaxHeight = static_cast<int>(std::lround(pano.best_height * scale));
      break;
    }
    case 3: event.MaxWidth = 2048, event.MaxHeight = 2048; break;
    default: event.MaxWidth = 4096, event.MaxHeight = 2048; break;
  }
}

void FakeStitchDocument::OnGetPanoImage(vqGetPanoImageEvent& event) {
  event.PanoReady = pano.ready;
  event.Type = pano.type;
  event.HFov = pano.hfov;
  event.ClipRect = pano.clip;
  // The facts above are answered in any case; the image only when it was asked for and is ready.
  if (!event.InfoOnly && pano.ready) event.Image = pano.image;
}

void FakeStitchDocument::OnGetCeilFloor(vqGetCeilFloorEvent& event) {
  event.CeilingImage = pano.ceiling;
  event.FloorImage = pano.floor;
  event.CeilingPos = pano.ceiling_pos;
  event.FloorPos = pano.floor_pos;
  event.CeilDegree = pano.ceiling_degree;
  event.FloorDegree = pano.floor_degree;
}

// As the documents: the stored patch and angle of that side, and on to the view.
void FakeStitchDocument::OnSetCeilFloor(vqSetCeilFloorEvent& event) {
  (event.IsCeiling ? pano.ceiling : pano.floor) = event.Image;
  (event.IsCeiling ? pano.ceiling_degree : pano.floor_degree) = event.Degree;
  Modify(true);
  event.Skip();
}

// An unchanged angle is ignored; a new one is kept, and reaches the view only when that side
// has a patch to redraw.
void FakeStitchDocument::OnSetCeilFloorDegree(vqSetCeilFloorDegreeEvent& event) {
  int& degree = event.IsCeiling ? pano.ceiling_degree : pano.floor_degree;
  // Returning without Skip ends the event here, so the view hears nothing and the document is not
  // marked as modified.
  if (degree == event.Degree) return;
  degree = event.Degree;
  Modify(true);
  if ((event.IsCeiling ? pano.ceiling : pano.floor).IsOk()) event.Skip();
}

void FakeStitchDocument::OnGetLTImage(vqGetLTImageEvent& event) {
  // Kept before the images are filled in, so tests see the request as the sender made it. The cast
  // holds because Clone returns an event of the same class.
  planet_requests.push_back(
      std::shared_ptr<vqGetLTImageEvent>(static_cast<vqGetLTImageEvent*>(event.Clone())));
  if (event.WantNorth) event.NorthImage = pano.north_planet;
  if (event.WantSouth) event.SouthImage = pano.south_planet;
}

void FakeStitchDocument::OnGetGPSInfo(vqGetGPSInfoEvent& event) {
  event.Longitude = pano.longitude;
  event.Latitude = pano.latitude;
  event.NorthPan = pano.north;
  event.Skew = pano.skew;
}

void FakeStitchDocument::OnSetGPSInfo(vqSetGPSInfoEvent& event) {
  pano.longitude = event.Longitude;
  pano.latitude = event.Latitude;
  pano.north = event.NorthPan;
  pano.skew = event.Skew;
  Modify(true);
  event.Skip();
}

void FakeStitchDocument::OnDoSeamAdjust(vqDoSeamAdjustEvent& event) {
  // A skipped event goes on as if nobody had handled it, which is how the sender can tell. In a
  // stitch project the request is recorded and ends here.
  if (IsPanoProject()) {
    event.Skip();  // no seam adjustment in a panorama project
    return;
  }
  seam_requests.push_back(
      std::shared_ptr<vqDoSeamAdjustEvent>(static_cast<vqDoSeamAdjustEvent*>(event.Clone())));
}

void FakeStitchDocument::OnIsCubicPano(vqIsCubicPanoEvent& event) {
  // Lets the sender tell a real "not cubic" from having had no document to ask.
  event.Answered = true;
  event.IsCubic = pano.type == 1;
  event.IsPanoDoc = IsPanoProject();
}

void FakeStitchDocument::OnSetPanoType(vqSetPanoTypeEvent& event) {
  pano.type = event.Type;
  // Only type 3 has this setting: PlanetUp 0 turns it on, another value turns it off. The other
  // types leave the last choice in place.
  if (event.Type == 3) pano.is_minus90 = event.PlanetUp == 0;
  Modify(true);
  event.Skip();
}

void FakeStitchDocument::OnCustomPanoHeight(vqCustomPanoHeightEvent& event) {
  if (!pano.ready) return;  // handled: nothing to size
  // Types 0 and 3 take twice the height of the others for the same Kind. Kind 1 gives 2048 or
  // 1024, which OnGetPanoInfo turns into 4096 x 2048 for type 0 and 6144 x 1024 for type 1.
  const bool wide = pano.type == 0 || pano.type == 3;
  int height = 512;
  switch (event.Kind) {
    case 0: height = wide ? 1024 : 512; break;
    case 1: height = wide ? 2048 : 1024; break;
    case 2: height = wide ? 4096 : 2048; break;
    case 3: height = pano.best_height; break;
    case 4: height = event.Height; break;
    // An unknown Kind keeps the 512 set above.
    default: break;
  }
  // Kind 3 without a best height and Kind 4 with a height below 1 keep the old height and do not
  // mark the document. The event still goes on to the view.
  if (height >= 1) {
    pano.custom_height = height;
    Modify(true);
  }
  event.Skip();
}

// As the stitch document: filled, and on to the view.
void FakeStitchDocument::OnUpdateImageStatus(vqUpdateImageStatusBarEvent& event) {
  velquin::FillStitchDocumentStatus(event, model, pano.ready, pano.stitched_width,
                                    pano.stitched_height);
  event.Skip();
}

// A commit stores the radius into every photo and the centre into every photo or only into
// the enabled photo it names, each clamped to its photo; a preview changes nothing.
void FakeStitchDocument::OnModCenterRadius(vqModCenterRadiusEvent& event) {
  if (event.Changed) {
    // An index that names no enabled photo gives an empty name. Unless ApplyToAll is set, no
    // centre changes then and only the radius is stored.
    const SourceImage named = model.GetEnabledImage(event.EnabledIndex);
    for (std::size_t i = 0; i < model.GetImageCount(); ++i) {
      const SourceImage s = model.GetImageAt(i);
      const bool centre = event.ApplyToAll ||
                          (!named.FileName.empty() && SameFileName(s.FileName, named.FileName));
      // Photos whose centre is not meant to change get their own centre back, as centre and radius
      // are set in one call.
      model.SetCenterRadius(static_cast<int32_t>(i), centre ? event.Center_X : s.Info.Center_X,
                            centre ? event.Center_Y : s.Info.Center_Y, event.Radius);
    }
    Modify(true);
  }
  event.Skip();
}

void FakeStitchDocument::OnMaskChanged(vqMaskChangedEvent& event) {
  Modify(true);
  event.Skip();
}

// Fields of view in (0, 360] are stored into every photo; others are refused.
void FakeStitchDocument::OnSetImageHFov(vqSetImageHFovEvent& event) {
  // 360 is accepted, 0 is not, and NaN fails both comparisons. The sender reads Accepted after the
  // call; a refused value changes nothing but still goes on to the view.
  event.Accepted = event.Degrees > 0 && event.Degrees <= 360;
  if (event.Accepted) {
    model.SetImageHFov(event.Degrees);
    Modify(true);
  }
  event.Skip();
}

void FakeStitchDocument::OnSetImageVFov(vqSetImageVFovEvent& event) {
  event.Accepted = event.Degrees > 0 && event.Degrees <= 360;
  if (event.Accepted) {
    model.SetImageVFov(event.Degrees);
    Modify(true);
  }
  event.Skip();
}

void FakeStitchDocument::OnSetImageInfo(vqSetImageInfoEvent& event) {
  model.SetImageInfo(event.Info);
  Modify(true);
  event.Skip();
}

// A change applied to the model: the document is modified and the view sees the change.
void FakeStitchDocument::Applied(wxEvent& event) {
  // Called after the model has changed, so a hook in the view already finds the new state.
  Modify(true);
  event.Skip();
}

// As the stitch document: ascending, each once.
void FakeStitchDocument::OnGetAdjacency(vqGetAdjacencyEvent& event) {
  event.Images = GetAdjacentImages(event.Index, model);
  std::sort(event.Images.begin(), event.Images.end());
}

void FakeStitchDocument::OnGetConnectInfo(vqGetConnectInfoEvent& event) {
  // A test that sets this hook supplies the whole answer itself; nothing below is computed then.
  if (connect_info) return connect_info(event);
  ComputeConnectInfo(model, event.Groups, event.WeakPairs, event.Orphans);
  // The fake finds no pairs with big errors; a test that wants some uses the hook above.
  event.BigErrorPairs.clear();
}

// The source point moved by the pair's mean displacement (none without points); a prediction
// off the destination's valid area answers the area's top-left corner.
void FakeStitchDocument::OnEstimatePoint(vqEstimatePointEvent& event) {
  // The negative test comes first, so the cast below cannot turn -1 into a huge index. Comparing
  // the larger of the two covers both. A bad index leaves EstX and EstY as they were.
  if (event.Left < 0 || event.Right < 0 ||
      static_cast<std::size_t>(std::max(event.Left, event.Right)) >= model.GetImageCount()) {
    return;
  }
  const SourceImage source = model.GetImageAt(static_cast<std::size_t>(event.Left));
  const SourceImage destination = model.GetImageAt(static_cast<std::size_t>(event.Right));
  std::vector<MatchPoint> points;
  model.GetMatchPoints(source.FileName, destination.FileName, points);
  double dx = 0, dy = 0;
  // Points displaced by (10, 0) and (20, 4) have the mean (15, 2), so a source point at (100, 50)
  // is expected at (115, 52).
  for (const MatchPoint& p : points) {
    dx += p.Right_X - p.Left_X;
    dy += p.Right_Y - p.Left_Y;
  }
  // Without points the sums stay 0 and the estimate is the source position itself.
  if (!points.empty()) {
    dx /= static_cast<double>(points.size());
    dy /= static_cast<double>(points.size());
  }
  event.EstX = event.X + dx;
  event.EstY = event.Y + dy;
  const ImageRect valid = destination.GetValidRect();
  // Rounded for this test only; the estimate that is sent back keeps its fraction.
  if (!valid.Contains(static_cast<int32_t>(std::lround(event.EstX)),
                      static_cast<int32_t>(std::lround(event.EstY)))) {
    event.EstX = valid.x;
    event.EstY = valid.y;
  }
}

namespace {

// The user's point of an add or move.
template <class E>
MatchPoint UserPoint(const E& event) {
  MatchPoint p;
  p.Left_X = event.Left_X;
  p.Left_Y = event.Left_Y;
  p.Right_X = event.Right_X;
  p.Right_Y = event.Right_Y;
  p.SysOrUser = 1;
  p.Dist = 0;
  return p;
}

}  // namespace

void FakeStitchDocument::OnAddMatchPoint(vqAddMatchPointEvent& event) {
  model.AddMatchPoint(event.Left, event.Right, UserPoint(event));
  Applied(event);
}

void FakeStitchDocument::OnModMatchPoint(vqModMatchPointEvent& event) {
  model.ModMatchPoint(event.Left, event.Right, event.PointIndex, UserPoint(event), event.SetLeft,
                      event.SetRight);
  Applied(event);
}

void FakeStitchDocument::OnDelMatchPoint(vqDelMatchPointEvent& event) {
  model.DeleteMatchPoints(event.Left, event.Right, event.Points);
  Applied(event);
}

void FakeStitchDocument::OnSortImage(vqSortImageEvent& event) {
  std::vector<std::string> names;
  // The model holds file names as UTF-8, the events as wxString.
  for (const wxString& name : event.FileNames) names.push_back(name.utf8_string());
  model.SortImage(names);
  Applied(event);
}

void FakeStitchDocument::OnEnableImage(vqEnableImageEvent& event) {
  model.EnableImages(event.Indices, event.Enable);
  Applied(event);
}

void FakeStitchDocument::OnSetShiftImage(vqSetShiftImageEvent& event) {
  model.SetShiftImages(event.Indices, event.Shift);
  Applied(event);
}

void FakeStitchDocument::OnDelImage(vqDelImageEvent& event) {
  model.DeleteImage(event.Indices);
  Applied(event);
}

void FakeStitchDocument::OnCWImage(vqCWImageEvent& event) {
  model.CWImage(event.Indices);
  Applied(event);
}

void FakeStitchDocument::OnCCWImage(vqCCWImageEvent& event) {
  model.CCWImage(event.Indices);
  Applied(event);
}

bool FakeStitchView::IsViewType(wxEventType type) {
  // Events meant for the view itself. They are recorded in the view's own list, not among the
  // document's changes.
  static const std::set<wxEventType> kOwn = {
      vqEVT_GET_CENTER_APPLY,     vqEVT_GET_CROP_PANEL_SELECT, vqEVT_CROP_PANEL_DRAG_MODE,
      vqEVT_CROP_PANEL_BRUSH_TYPE, vqEVT_CROP_PANEL_MASK,      vqEVT_CURRENT_CENTER_RADIUS,
      vqEVT_CROP_PANEL_ZOOM,
  };
  return kOwn.count(type) != 0;
}

std::vector<RecordedChange> FakeStitchView::EventsOf(wxEventType type) const {
  std::vector<RecordedChange> out;
  for (const RecordedChange& e : events) {
    if (e.event->GetEventType() == type) out.push_back(e);
  }
  return out;
}

bool FakeStitchView::TryBefore(wxEvent& event) {
  // The base class offers the event to the document first. True means the document ended it, so
  // what follows sees just those events the document skipped or has no handler for.
  if (wxView::TryBefore(event)) return true;
  const wxEventType type = event.GetEventType();
  if (type == vqEVT_UPDATE_IMAGE_STATUS_BAR) {
    // Before SetFrame has been called the view has no frame, and the top window takes the texts.
    wxWindow* frame = GetFrame() ? GetFrame() : wxTheApp->GetTopWindow();
    velquin::ForwardStatusTexts(static_cast<vqUpdateImageStatusBarEvent&>(event), frame);
    return true;
  }
  if (type == vqEVT_WORK_SPACE_CHANGE) {
    // Seen by the view and passed on: the frame may listen too.
    events.push_back({std::shared_ptr<wxEvent>(event.Clone()), event.GetEventObject()});
    if (on_view_event) on_view_event(event);
    return false;
  }
  if (IsViewType(type)) {
    events.push_back({std::shared_ptr<wxEvent>(event.Clone()), event.GetEventObject()});
    // The two queries get their answers from the members a test sets. The clone was made before,
    // so it shows the question without the answer, and on_view_event runs once the answer is in.
    if (auto* select = dynamic_cast<vqGetCropPanelSelectEvent*>(&event)) {
      select->Index = crop_index;
    } else if (auto* apply = dynamic_cast<vqGetCenterApplyEvent*>(&event)) {
      apply->Apply = center_apply;
    }
    if (on_view_event) on_view_event(event);
    return true;
  }
  // What is neither a view event nor a change goes on to the frame. A change stops here, after the
  // hook has seen it.
  if (!FakeStitchDocument::IsChangeType(type)) return false;
  if (after_change) after_change(event);
  return true;
}

std::vector<AskedPrompt> ScriptedPrompts::Of(const std::string& kind) const {
  std::vector<AskedPrompt> out;
  for (const AskedPrompt& p : asked) {
    if (p.kind == kind) out.push_back(p);
  }
  return out;
}

bool ScriptedPrompts::ChooseImageType(wxWindow* parent, int& type) {
  return ChooseImageTypeFor(parent, wxString(), type);
}

bool ScriptedPrompts::ChooseImageTypeFor(wxWindow* parent, const wxString& note, int& type) {
  // Recorded before the answer is looked up, so a test sees the question even when it prepared no
  // answer.
  asked.push_back({"image type", parent, "Image Type", note, 0, wxString()});
  // No prepared answer acts like Cancel, and so does a negative one, which is used up by it. In
  // both cases type stays untouched.
  if (image_type_answers.empty()) return false;
  const int answer = image_type_answers.front();
  image_type_answers.pop_front();
  if (answer < 0) return false;
  type = answer;
  return true;
}

int ScriptedPrompts::ShowMessage(wxWindow* parent, const wxString& text, const wxString& caption,
                                 long style) {
  asked.push_back({"message", parent, text, caption, style, wxString()});
  // Without a prepared answer a yes/no question gets No and any other message OK, so an unexpected
  // question does not agree to something.
  if (message_answers.empty()) return (style & wxYES_NO) ? wxNO : wxOK;
  const int answer = message_answers.front();
  message_answers.pop_front();
  return answer;
}

wxString ScriptedPrompts::SelectFile(wxWindow* parent, const wxString& title,
                                     const wxString& folder, const wxString& filter,
                                     int& filter_index) {
  asked.push_back({"file", parent, title, folder, 0, filter});
  filter_index = 0;
  if (file_answers.empty()) return wxString();
  // Copied before pop_front, which destroys the element that front refers to.
  const wxString answer = file_answers.front();
  file_answers.pop_front();
  return answer;
}

wxArrayString ScriptedPrompts::SelectFiles(wxWindow* parent, const wxString& title,
                                           const wxString& folder, const wxString& filter,
                                           int& filter_index) {
  asked.push_back({"files", parent, title, folder, 0, filter});
  filter_index = 0;
  // An empty list stands for a cancelled dialog, as the empty string does for the single choices.
  if (files_answers.empty()) return wxArrayString();
  const wxArrayString answer = files_answers.front();
  files_answers.pop_front();
  return answer;
}

wxString ScriptedPrompts::SelectFolder(wxWindow* parent, const wxString& message,
                                       const wxString& folder) {
  asked.push_back({"folder", parent, message, folder, 0, wxString()});
  if (folder_answers.empty()) return wxString();
  const wxString answer = folder_answers.front();
  folder_answers.pop_front();
  return answer;
}

wxString ScriptedPrompts::SelectSaveFile(wxWindow* parent, const wxString& title,
                                         const wxString& default_name, const wxString& filter) {
  asked.push_back({"save file", parent, title, default_name, 0, filter});
  if (save_answers.empty()) return wxString();
  const wxString answer = save_answers.front();
  save_answers.pop_front();
  return answer;
}

void PanelTest::SetUp() {
  // Comes first, so that nothing built below can open a real dialog, which would block the test.
  previous_prompts_ = velquin::UiPrompts::Install(&prompts_);
  manager_ = std::make_unique<wxDocManager>();
  const bool pano = project_ == FakeProject::kPanorama;
  // The template registers itself with the manager, which deletes it; hence the plain new.
  auto* stitch = new wxDocTemplate(
      manager_.get(), pano ? "Panorama project" : "Stitch project", pano ? "*.vqp" : "*.vq", "",
      pano ? "vqp" : "vq", pano ? "Panorama" : "Stitch", "StitchView",
      pano ? CLASSINFO(FakePanoDocument) : CLASSINFO(FakeStitchDocument), CLASSINFO(FakeStitchView));
  frame_ = new wxDocParentFrame(manager_.get(), nullptr, wxID_ANY, "Velquin", wxPoint(40, 40),
                                wxSize(900, 700));
  // Place adds the panel under test to this sizer.
  frame_->SetSizer(new wxBoxSizer(wxVERTICAL));
  // Menu commands that reach the frame are noted by number and not carried out, here those of the
  // language range and below those from kCmdOpenImages to kCmdPanoramaSettings.
  frame_->Bind(
      wxEVT_MENU, [this](wxCommandEvent& event) { language_commands_.push_back(event.GetId()); },
      velquin::FrameIds::kFirstLanguage, velquin::FrameIds::kLastLanguage);
  frame_->Bind(
      wxEVT_MENU, [this](wxCommandEvent& event) { frame_commands_.push_back(event.GetId()); },
      velquin::kCmdOpenImages, velquin::kCmdPanoramaSettings);
  // A failed ASSERT leaves SetUp at once, but TearDown still runs; that is why it tests its
  // pointers before use.
  ASSERT_TRUE(ShowAndWait(frame_)) << "the frame never showed";
  // The template creates the view together with the document, so GetFirstView below finds it. It
  // does not call OnNewDocument, which has to follow by hand.
  wxDocument* doc = stitch->CreateDocument(wxEmptyString, wxDOC_NEW);
  ASSERT_NE(doc, nullptr);
  doc->OnNewDocument();
  doc_ = dynamic_cast<FakeStitchDocument*>(doc);
  view_ = dynamic_cast<FakeStitchView*>(doc->GetFirstView());
  ASSERT_NE(doc_, nullptr);
  ASSERT_NE(view_, nullptr);
  view_->SetFrame(frame_);
  // Makes this the manager's current view, so events that reach the frame are routed to it and on
  // to its document.
  view_->Activate(true);
}

void PanelTest::TearDown() {
  // Before anything is closed, while the frame still shows what the test left.
  if (frame_) {
    SnapshotOnFailure shot(frame_, ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  if (view_) {
    // The hooks may refer to locals of the test body, which are gone by now, and closing the
    // documents can still send events.
    view_->after_change = nullptr;
    view_->on_view_event = nullptr;
  }
  if (manager_) {
    // A modified document would ask whether to save it.
    for (wxDocument* doc : manager_->GetDocumentsVector()) doc->Modify(false);
    // Deletes the documents and their views, so the two pointers below must not be used after it.
    manager_->CloseDocuments(true);
  }
  doc_ = nullptr;
  view_ = nullptr;
  if (frame_) {
    // wx may put off deleting a window. The weak reference turns null when it is really gone, and
    // events are pumped until then.
    wxWeakRef<wxWindow> gone(frame_);
    DestroyTestWindow(frame_);
    PumpUntil([&] { return !gone; });
    frame_ = nullptr;
  }
  // After the frame, which was built with a pointer to the manager.
  manager_.reset();
  // Last, so a question asked during closing still goes to the script.
  velquin::UiPrompts::Install(previous_prompts_);
}

// The panel must be a child of frame_. It gets all the space, and the call waits until it is on
// screen, so sizes are real when the test goes on.
void PanelTest::Place(wxWindow* panel) {
  frame_->GetSizer()->Add(panel, 1, wxEXPAND);
  frame_->Layout();
  PumpUntil([panel] { return panel->IsShownOnScreen(); });
}

// Runs the handlers before it returns. The event goes through GetEventHandler so that handlers
// pushed onto the window see it too. Whether the button is enabled is not checked.
void Click(wxWindow* button) {
  wxCommandEvent event(wxEVT_BUTTON, button->GetId());
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
}

void SelectRadio(wxRadioButton* radio) {
  // Setting a value from code sends no event in wx, so the one a user's click would cause is made
  // by hand. The functions below work the same way.
  radio->SetValue(true);
  wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
  event.SetEventObject(radio);
  event.SetInt(1);
  radio->GetEventHandler()->ProcessEvent(event);
}

void SetCheck(wxCheckBox* box, bool checked) {
  box->SetValue(checked);
  wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
  event.SetEventObject(box);
  event.SetInt(checked ? 1 : 0);
  box->GetEventHandler()->ProcessEvent(event);
}

void SelectItem(wxControlWithItems* control, int n) {
  control->SetSelection(n);
  // A combo box and a choice report a selection under different event types, and a handler bound
  // to one does not hear the other.
  const bool combo = dynamic_cast<wxComboBox*>(control) != nullptr;
  wxCommandEvent event(combo ? wxEVT_COMBOBOX : wxEVT_CHOICE, control->GetId());
  event.SetEventObject(control);
  event.SetInt(n);
  event.SetString(control->GetString(n));
  control->GetEventHandler()->ProcessEvent(event);
}

// Sends each character as a key event first, so validators and key handlers can refuse it, and
// types it at the end of the text otherwise.
void Type(wxTextCtrl* box, const wxString& keys) {
  for (const wxUniChar c : keys) {
    box->SetInsertionPointEnd();
    wxKeyEvent key(wxEVT_CHAR);
    // Both fields are set, because a handler may read the key code or the Unicode character.
    key.m_keyCode = static_cast<int>(c.GetValue());
    key.m_uniChar = static_cast<wxChar>(c.GetValue());
    key.SetEventObject(box);
    key.SetId(box->GetId());
    // A handler that does not skip the key (the validator refusing it) keeps it out.
    if (box->GetEventHandler()->ProcessEvent(key)) continue;
    // The made-up key event does not reach the native control, so the character is put in here.
    box->WriteText(wxString(c));
  }
}

void ClearBox(wxTextCtrl* box) { box->Remove(0, box->GetLastPosition()); }

// Tells the handlers that the focus was lost; the real focus does not move.
void LeaveBox(wxWindow* box) {
  wxFocusEvent lost(wxEVT_KILL_FOCUS, box->GetId());
  lost.SetEventObject(box);
  box->GetEventHandler()->ProcessEvent(lost);
}

void MoveSlider(wxSlider* slider, int position) {
  slider->SetValue(position);
  wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
  event.SetEventObject(slider);
  // Read back from the slider, so the event carries the value it really holds.
  event.SetInt(slider->GetValue());
  slider->GetEventHandler()->ProcessEvent(event);
}

void DragSlider(wxSlider* slider, int position) {
  slider->SetValue(position);
  // The event of a thumb still being dragged. No release follows, so a test can look at the state
  // in between; MoveSlider sends the plain slider event instead.
  wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), slider->GetValue(),
                      wxHORIZONTAL);
  event.SetEventObject(slider);
  slider->GetEventHandler()->ProcessEvent(event);
}

// Presses and releases at one point in the middle of the window, for controls that handle the
// mouse themselves; Click sends a finished button event.
void ClickWithMouse(wxWindow* window) {
  const wxPoint middle = ClientCentre(window);
  SendMouse(window, wxEVT_LEFT_DOWN, middle, true);
  SendMouse(window, wxEVT_LEFT_UP, middle, false);
}

void EnterText(wxComboBox* box, const wxString& text) {
  // ChangeValue sends no text event, so the handlers see just the Enter that follows.
  box->ChangeValue(text);
  wxCommandEvent event(wxEVT_TEXT_ENTER, box->GetId());
  event.SetEventObject(box);
  event.SetString(text);
  box->GetEventHandler()->ProcessEvent(event);
}

}  // namespace VQ::Test
