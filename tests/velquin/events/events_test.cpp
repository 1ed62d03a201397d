// The event vocabulary: every type registered once and distinct, every class builds with its
// own type, clones with its whole payload and can be queued; the two classes known by name;
// the shared filter texts and the projection names.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include <wx/event.h>

#include "support/wait.h"
#include "velquin/events/projection_names.h"
#include "velquin/events/shared_constants.h"
#include "velquin/events/vq_events.h"
#include "velquin/yprrotator/gl_texture_image.h"

namespace {

// The list is a static local, filled on the first call. The event types get their values during
// start-up in other translation units, so a list built at namespace scope could read them before
// they are set. The order of the entries matters too, as the first test compares neighbours.
const std::vector<wxEventType>& AllTypes() {
  static const std::vector<wxEventType> types = {
      vqEVT_REFRESH_PREVIEW, vqEVT_DOCUMENT_MODIFIED, vqEVT_NULL_FILENAME, vqEVT_GET_IMAGE_INFO,
      vqEVT_SHOW_PROGRESS, vqEVT_GET_PANO_IMAGE, vqEVT_SET_PANO_RECT, vqEVT_GET_CEIL_FLOOR,
      vqEVT_SET_CEIL_FLOOR, vqEVT_SET_CEIL_FLOOR_DEGREE, vqEVT_GET_LT_IMAGE, vqEVT_GET_GPS_INFO,
      vqEVT_SET_GPS_INFO, vqEVT_GET_COUNT, vqEVT_GET_IMAGE, vqEVT_GET_ENABLE_COUNT,
      vqEVT_GET_ENABLE_IMAGE, vqEVT_GET_MATCH_POINT, vqEVT_GET_CONNECT_INFO, vqEVT_GET_ADJACENCY,
      vqEVT_DEL_MATCH_POINT, vqEVT_ESTIMATE_POINT, vqEVT_ADD_MATCH_POINT, vqEVT_MOD_MATCH_POINT,
      vqEVT_MOD_CENTER_RADIUS, vqEVT_MASK_CHANGED, vqEVT_GET_CENTER_APPLY,
      vqEVT_GET_CROP_PANEL_SELECT, vqEVT_SORT_IMAGE, vqEVT_ENABLE_IMAGE, vqEVT_SET_SHIFT_IMAGE,
      vqEVT_DEL_IMAGE, vqEVT_CCW_IMAGE, vqEVT_CW_IMAGE, vqEVT_SET_IMAGE_H_FOV,
      vqEVT_SET_IMAGE_V_FOV, vqEVT_CAL_IMAGE_INFO, vqEVT_SET_IMAGE_INFO, vqEVT_SET_PANO_TYPE,
      vqEVT_CUSTOM_PANO_HEIGHT, vqEVT_GET_PANO_INFO, vqEVT_IS_CUBIC_PANO,
      vqEVT_HTTP_PROTO_RESPONSE, vqEVT_CROP_PANEL_DRAG_MODE, vqEVT_CROP_PANEL_BRUSH_TYPE,
      vqEVT_CROP_PANEL_MASK, vqEVT_SHOW_TRIPOD_PROG, vqEVT_SHOW_TRIPOD_END,
      vqEVT_SHOW_TRIPOD_PERC, vqEVT_TRANSACTION_BEGIN, vqEVT_TRANSACTION_OVER, vqEVT_TASK_BEGIN,
      vqEVT_TASK_OVER, vqEVT_TASK_PROGRESS, vqEVT_CURRENT_CENTER_RADIUS, vqEVT_CROP_PANEL_ZOOM,
      vqEVT_WORK_SPACE_CHANGE, vqEVT_IMAGE_LOADED, vqEVT_ADD_IMAGE_OVER, vqEVT_OPTIMIZE_OVER,
      vqEVT_STITCH_OVER, vqEVT_SAVE_STITCH_PANO_OVER, vqEVT_PUBLISH_STITCH_PANO_OVER,
      vqEVT_PANO_REMOVE, vqEVT_LOAD_PANO_OVER, vqEVT_CONV_SC_OVER, vqEVT_CONV_SL_OVER,
      vqEVT_SINGLE_RAW_DECODED, vqEVT_RAW_DECODED_OVER, vqEVT_SET_STATUS_BAR_TEXT,
      vqEVT_UPDATE_IMAGE_STATUS_BAR, vqEVT_SMART_BLEND, vqEVT_SMART_BLEND_OVER,
      vqEVT_OPEN_DOCUMENT, vqEVT_OPEN_DOCUMENT_OVER, vqEVT_DO_SEAM_ADJUST,
      vqEVT_SEAM_ADJUST_OVER, vqEVT_TASK_QUEUE, vqEVT_LOGIN_DONE, vqEVT_UPLOAD_CANCEL};
  return types;
}

// A set drops duplicates, so equal sizes prove that no two names share a value. The closing loop
// asks for rising values, which ties the order of registration to the order in AllTypes(); a new
// type has to be added at the same place in both, and the count of 80 changed with it.
TEST(EventTypes, EightyDistinctTypesApartFromTheLibrarys) {
  const auto& types = AllTypes();
  EXPECT_EQ(types.size(), 80u);
  std::set<wxEventType> unique(types.begin(), types.end());
  EXPECT_EQ(unique.size(), types.size());
  // A sample of the library's own types, among them the two special values wxEVT_NULL and
  // wxEVT_ANY. An event type equal to one of these would reach handlers meant for something else.
  const wxEventType library_types[] = {wxEVT_NULL, wxEVT_ANY,    wxEVT_BUTTON, wxEVT_IDLE,
                                       wxEVT_THREAD, wxEVT_MENU, wxEVT_SIZE};
  for (wxEventType library : library_types)
    EXPECT_EQ(unique.count(library), 0u);
  // Registered in their fixed order.
  for (size_t i = 1; i < types.size(); ++i) EXPECT_GT(types[i], types[i - 1]) << i;
}

// One row of the clone test. The event is made and checked by separate functions because the
// original is destroyed in between, so the check can rely only on what the clone carries.
struct CloneCase {
  const char* name;
  std::function<wxEvent*()> make;  // a default-built event with a payload set
  wxEventType type;
  std::function<void(const wxEvent&)> check;  // the payload on the clone
};

// For events whose payload is not looked at. The check is empty, but the test still compares the
// type, the class and the id of the clone.
template <class E>
CloneCase Bare(const char* name, wxEventType type) {
  return {name, [] { return new E; }, type, [](const wxEvent&) {}};
}

// The cast to a reference throws if the clone is of another class, so a wrong class ends the test
// instead of letting the check read members that are not there.
template <class E>
const E& As(const wxEvent& e) {
  return dynamic_cast<const E&>(e);
}

// A record with recognisable values in the outer structure and in the nested Info, so that a copy
// that leaves out either part can be noticed.
SourceImage Record(const char* name) {
  SourceImage s;
  s.FileName = name;
  s.Enable = true;
  s.Orientation = 5;
  s.Info.Radius = 77;
  return s;
}

// Builds the table for the clone test. Payload values are chosen to differ from the defaults where
// possible, since a field that a clone forgets would otherwise still look right. Expectations
// inside the makers check the defaults of a fresh event before they are overwritten.
std::vector<CloneCase> Cases() {
  std::vector<CloneCase> c;
  c.push_back({"GetImageInfo", [] {
                 // The file name comes in through the constructor and the other fields are set
                 // afterwards, so the check covers both ways. The two indices differ, 3 and 2, so
                 // a swap would show.
                 auto* e = new vqGetImageInfoEvent("/p/a.jpg");
                 e->Image = Record("/p/a.jpg");
                 e->Index = 3;
                 e->EnabledIndex = 2;
                 return e;
               }, vqEVT_GET_IMAGE_INFO, [](const wxEvent& w) {
                 const auto& e = As<vqGetImageInfoEvent>(w);
                 EXPECT_EQ(e.FileName, "/p/a.jpg");
                 EXPECT_EQ(e.Image.Info.Radius, 77);
                 EXPECT_EQ(e.Index, 3);
                 EXPECT_EQ(e.EnabledIndex, 2);
               }});
  c.push_back({"GetPanoImage", [] {
                 auto* e = new vqGetPanoImageEvent(true);
                 e->Image = wxImage(3, 2);
                 // One pixel gets three different values, so reading 8 back as green proves the
                 // position as well as the order of the colours.
                 e->Image.SetRGB(1, 1, 9, 8, 7);
                 e->ClipRect = wxRect(1, 2, 3, 4);
                 e->PanoReady = true;
                 e->HFov = 123.5;
                 return e;
               }, vqEVT_GET_PANO_IMAGE, [](const wxEvent& w) {
                 const auto& e = As<vqGetPanoImageEvent>(w);
                 EXPECT_TRUE(e.InfoOnly);
                 EXPECT_EQ(e.Image.GetGreen(1, 1), 8);
                 EXPECT_EQ(e.ClipRect, wxRect(1, 2, 3, 4));
                 EXPECT_TRUE(e.PanoReady);
                 EXPECT_EQ(e.HFov, 123.5);
               }});
  c.push_back({"SetPanoRect", [] {
                 auto* e = new vqSetPanoRectEvent;
                 e->Rect = wxRect(5, 6, 7, 8);
                 return e;
               }, vqEVT_SET_PANO_RECT,
               [](const wxEvent& w) { EXPECT_EQ(As<vqSetPanoRectEvent>(w).Rect, wxRect(5, 6, 7, 8)); }});
  c.push_back({"GetCeilFloor", [] {
                 auto* e = new vqGetCeilFloorEvent;
                 e->Projected = true;
                 e->FloorImage = wxImage(2, 2);
                 e->FloorDegree = 30;
                 e->CeilingPos = wxPoint(4, 5);
                 return e;
               }, vqEVT_GET_CEIL_FLOOR, [](const wxEvent& w) {
                 const auto& e = As<vqGetCeilFloorEvent>(w);
                 EXPECT_TRUE(e.Projected);
                 EXPECT_EQ(e.FloorImage.GetWidth(), 2);
                 // The ceiling image was left unset, and the clone must keep it invalid: an absent
                 // picture is to stay distinguishable from an empty or blank one.
                 EXPECT_FALSE(e.CeilingImage.IsOk());
                 EXPECT_EQ(e.FloorDegree, 30);
                 EXPECT_EQ(e.CeilingPos, wxPoint(4, 5));
               }});
  c.push_back({"SetCeilFloor", [] {
                 auto* e = new vqSetCeilFloorEvent;
                 e->IsCeiling = false;
                 e->Image = wxImage(4, 1);
                 e->Degree = 12;
                 return e;
               }, vqEVT_SET_CEIL_FLOOR, [](const wxEvent& w) {
                 const auto& e = As<vqSetCeilFloorEvent>(w);
                 EXPECT_FALSE(e.IsCeiling);
                 EXPECT_EQ(e.Image.GetWidth(), 4);
                 EXPECT_EQ(e.Degree, 12);
               }});
  c.push_back({"SetCeilFloorDegree", [] {
                 auto* e = new vqSetCeilFloorDegreeEvent;
                 e->Degree = 21;
                 return e;
               }, vqEVT_SET_CEIL_FLOOR_DEGREE,
               [](const wxEvent& w) { EXPECT_EQ(As<vqSetCeilFloorDegreeEvent>(w).Degree, 21); }});
  c.push_back(Bare<vqGetLTImageEvent>("GetLTImage", vqEVT_GET_LT_IMAGE));
  c.push_back({"GetGPSInfo", [] {
                 auto* e = new vqGetGPSInfoEvent;
                 e->Longitude = -122.42;
                 e->Skew = true;
                 return e;
               }, vqEVT_GET_GPS_INFO, [](const wxEvent& w) {
                 // The comparison is exact although the value is a double. That is sound here
                 // because a copy keeps the bits and no arithmetic takes place.
                 EXPECT_EQ(As<vqGetGPSInfoEvent>(w).Longitude, -122.42);
                 EXPECT_TRUE(As<vqGetGPSInfoEvent>(w).Skew);
               }});
  c.push_back({"SetGPSInfo", [] {
                 auto* e = new vqSetGPSInfoEvent;
                 e->NorthPan = 270;
                 return e;
               }, vqEVT_SET_GPS_INFO,
               [](const wxEvent& w) { EXPECT_EQ(As<vqSetGPSInfoEvent>(w).NorthPan, 270); }});
  c.push_back({"GetCount", [] {
                 auto* e = new vqGetCountEvent;
                 e->Count = 17;
                 return e;
               }, vqEVT_GET_COUNT, [](const wxEvent& w) { EXPECT_EQ(As<vqGetCountEvent>(w).Count, 17); }});
  c.push_back({"GetImage", [] {
                 auto* e = new vqGetImageEvent(4);
                 e->Image = Record("/p/b.jpg");
                 return e;
               }, vqEVT_GET_IMAGE, [](const wxEvent& w) {
                 EXPECT_EQ(As<vqGetImageEvent>(w).Index, 4);
                 EXPECT_EQ(As<vqGetImageEvent>(w).Image.FileName, "/p/b.jpg");
               }});
  c.push_back({"GetEnableCount", [] {
                 auto* e = new vqGetEnableCountEvent;
                 e->Count = 2;
                 return e;
               }, vqEVT_GET_ENABLE_COUNT,
               [](const wxEvent& w) { EXPECT_EQ(As<vqGetEnableCountEvent>(w).Count, 2); }});
  c.push_back({"GetEnableImage", [] {
                 // The constructor argument is the position among the enabled images, while Index
                 // is filled in separately. With 1 and 2 the two cannot be mistaken for each
                 // other.
                 auto* e = new vqGetEnableImageEvent(1);
                 e->Index = 2;
                 return e;
               }, vqEVT_GET_ENABLE_IMAGE, [](const wxEvent& w) {
                 EXPECT_EQ(As<vqGetEnableImageEvent>(w).EnabledIndex, 1);
                 EXPECT_EQ(As<vqGetEnableImageEvent>(w).Index, 2);
               }});
  c.push_back({"GetMatchPoint", [] {
                 auto* e = new vqGetMatchPointEvent("/a", "/b");
                 e->Points.resize(2);
                 // Only the second point is given a value, so the check proves that the elements
                 // were copied and not merely their number.
                 e->Points[1].Right_Y = 9.5;
                 e->Marks = {0, 0};
                 return e;
               }, vqEVT_GET_MATCH_POINT, [](const wxEvent& w) {
                 const auto& e = As<vqGetMatchPointEvent>(w);
                 EXPECT_EQ(e.RightFileName, "/b");
                 // The size is asserted, not just expected, because the next line reads element 1
                 // and would run past the end of a shorter list.
                 ASSERT_EQ(e.Points.size(), 2u);
                 EXPECT_EQ(e.Points[1].Right_Y, 9.5);
                 EXPECT_EQ(e.Marks.size(), 2u);
               }});
  c.push_back({"GetConnectInfo", [] {
                 auto* e = new vqGetConnectInfoEvent;
                 e->Groups = {{0, 1}, {2}};
                 e->WeakPairs = {{1, 2}};
                 e->Orphans = {3};
                 return e;
               }, vqEVT_GET_CONNECT_INFO, [](const wxEvent& w) {
                 const auto& e = As<vqGetConnectInfoEvent>(w);
                 EXPECT_EQ(e.Groups.size(), 2u);
                 EXPECT_EQ(e.WeakPairs[0].second, 2);
                 EXPECT_EQ(e.Orphans[0], 3);
                 // This list was not filled, so it must arrive empty; content meant for one of its
                 // neighbours would show up here.
                 EXPECT_TRUE(e.BigErrorPairs.empty());
               }});
  c.push_back({"GetAdjacency", [] {
                 auto* e = new vqGetAdjacencyEvent(6);
                 e->Images = {1, 5};
                 return e;
               }, vqEVT_GET_ADJACENCY, [](const wxEvent& w) {
                 EXPECT_EQ(As<vqGetAdjacencyEvent>(w).Index, 6);
                 EXPECT_EQ(As<vqGetAdjacencyEvent>(w).Images.size(), 2u);
               }});
  c.push_back({"DelMatchPoint", [] {
                 auto* e = new vqDelMatchPointEvent(1, 2);
                 e->Points = {4, 0};
                 return e;
               }, vqEVT_DEL_MATCH_POINT, [](const wxEvent& w) {
                 EXPECT_EQ(As<vqDelMatchPointEvent>(w).Right, 2);
                 EXPECT_EQ(As<vqDelMatchPointEvent>(w).Points.size(), 2u);
               }});
  c.push_back({"EstimatePoint", [] {
                 auto* e = new vqEstimatePointEvent(3, 4);
                 e->X = 1500;
                 e->EstY = 800;
                 return e;
               }, vqEVT_ESTIMATE_POINT, [](const wxEvent& w) {
                 EXPECT_EQ(As<vqEstimatePointEvent>(w).Left, 3);
                 EXPECT_EQ(As<vqEstimatePointEvent>(w).X, 1500);
                 EXPECT_EQ(As<vqEstimatePointEvent>(w).EstY, 800);
               }});
  c.push_back({"AddMatchPoint", [] {
                 auto* e = new vqAddMatchPointEvent(0, 1);
                 e->Right_X = 3.25;
                 return e;
               }, vqEVT_ADD_MATCH_POINT,
               [](const wxEvent& w) { EXPECT_EQ(As<vqAddMatchPointEvent>(w).Right_X, 3.25); }});
  c.push_back({"ModMatchPoint", [] {
                 auto* e = new vqModMatchPointEvent(0, 1);
                 e->PointIndex = 7;
                 e->SetRight = true;
                 return e;
               }, vqEVT_MOD_MATCH_POINT, [](const wxEvent& w) {
                 EXPECT_EQ(As<vqModMatchPointEvent>(w).PointIndex, 7);
                 EXPECT_TRUE(As<vqModMatchPointEvent>(w).SetRight);
                 // Only the right side was marked as set. The left flag must stay false, as the
                 // two flags tell separately which side of the point is to change.
                 EXPECT_FALSE(As<vqModMatchPointEvent>(w).SetLeft);
               }});
  c.push_back({"ModCenterRadius", [] {
                 auto* e = new vqModCenterRadiusEvent;
                 e->Radius = 1400;
                 e->Changed = true;
                 return e;
               }, vqEVT_MOD_CENTER_RADIUS, [](const wxEvent& w) {
                 EXPECT_EQ(As<vqModCenterRadiusEvent>(w).Radius, 1400);
                 EXPECT_TRUE(As<vqModCenterRadiusEvent>(w).Changed);
               }});
  c.push_back(Bare<vqMaskChangedEvent>("MaskChanged", vqEVT_MASK_CHANGED));
  c.push_back({"SortImage", [] {
                 auto* e = new vqSortImageEvent;
                 e->FileNames = {"/b", "/a"};
                 return e;
               }, vqEVT_SORT_IMAGE,
               [](const wxEvent& w) { EXPECT_EQ(As<vqSortImageEvent>(w).FileNames[1], "/a"); }});
  c.push_back({"EnableImage", [] {
                 auto* e = new vqEnableImageEvent;
                 e->Indices = {2};
                 e->Enable = false;
                 return e;
               }, vqEVT_ENABLE_IMAGE, [](const wxEvent& w) {
                 EXPECT_EQ(As<vqEnableImageEvent>(w).Indices[0], 2);
                 EXPECT_FALSE(As<vqEnableImageEvent>(w).Enable);
               }});
  c.push_back({"SetShiftImage", [] {
                 auto* e = new vqSetShiftImageEvent;
                 e->Shift = true;
                 return e;
               }, vqEVT_SET_SHIFT_IMAGE,
               [](const wxEvent& w) { EXPECT_TRUE(As<vqSetShiftImageEvent>(w).Shift); }});
  // Three classes share one base and one payload, so a loop builds their rows. The type picks the
  // class to create, and the check reads the payload through the base; that the clone has the
  // exact class is left to the typeid comparison in the test.
  for (auto [name, type] : {std::pair<const char*, wxEventType>{"DelImage", vqEVT_DEL_IMAGE},
                            {"CCWImage", vqEVT_CCW_IMAGE},
                            {"CWImage", vqEVT_CW_IMAGE}}) {
    // The capture copies the binding into a variable of its own: a structured binding cannot be
    // captured by name before C++20, and the lambda outlives the loop's turn in any case.
    c.push_back({name, [type = type]() -> wxEvent* {
                   // The arms of a conditional expression need a common type. The casts give the
                   // first two the base pointer, to which the last arm then converts by itself.
                   vqImageIndicesEvent* e = type == vqEVT_DEL_IMAGE ? static_cast<vqImageIndicesEvent*>(new vqDelImageEvent)
                                            : type == vqEVT_CCW_IMAGE ? static_cast<vqImageIndicesEvent*>(new vqCCWImageEvent)
                                                                      : new vqCWImageEvent;
                   e->Indices = {0, 3};
                   return e;
                 }, type,
                 [](const wxEvent& w) { EXPECT_EQ(As<vqImageIndicesEvent>(w).Indices[1], 3); }});
  }
  c.push_back({"SetImageHFov", [] {
                 auto* e = new vqSetImageHFovEvent;
                 e->Degrees = 360;
                 e->Accepted = true;
                 return e;
               }, vqEVT_SET_IMAGE_H_FOV, [](const wxEvent& w) {
                 EXPECT_EQ(As<vqSetImageHFovEvent>(w).Degrees, 360);
                 EXPECT_TRUE(As<vqSetImageHFovEvent>(w).Accepted);
               }});
  c.push_back({"SetImageVFov", [] {
                 auto* e = new vqSetImageVFovEvent;
                 e->Degrees = 90;
                 return e;
               }, vqEVT_SET_IMAGE_V_FOV,
               [](const wxEvent& w) { EXPECT_EQ(As<vqSetImageVFovEvent>(w).Degrees, 90); }});
  c.push_back(Bare<vqCalImageInfoEvent>("CalImageInfo", vqEVT_CAL_IMAGE_INFO));
  c.push_back({"SetImageInfo", [] {
                 auto* e = new vqSetImageInfoEvent;
                 e->Info.Type = 1;
                 e->Info.VFov = 110;
                 return e;
               }, vqEVT_SET_IMAGE_INFO, [](const wxEvent& w) {
                 EXPECT_EQ(As<vqSetImageInfoEvent>(w).Info.Type, 1);
                 EXPECT_EQ(As<vqSetImageInfoEvent>(w).Info.VFov, 110);
               }});
  c.push_back({"SetPanoType", [] {
                 auto* e = new vqSetPanoTypeEvent;
                 e->Type = 3;
                 e->PlanetUp = 1;
                 return e;
               }, vqEVT_SET_PANO_TYPE, [](const wxEvent& w) {
                 EXPECT_EQ(As<vqSetPanoTypeEvent>(w).Type, 3);
                 EXPECT_EQ(As<vqSetPanoTypeEvent>(w).PlanetUp, 1);
               }});
  c.push_back({"CustomPanoHeight", [] {
                 auto* e = new vqCustomPanoHeightEvent;
                 // Kind is 4 in a fresh event and is not set again, so the check on the clone sees
                 // the same default carried over.
                 EXPECT_EQ(e->Kind, 4);
                 e->Height = 1000;
                 return e;
               }, vqEVT_CUSTOM_PANO_HEIGHT, [](const wxEvent& w) {
                 EXPECT_EQ(As<vqCustomPanoHeightEvent>(w).Kind, 4);
                 EXPECT_EQ(As<vqCustomPanoHeightEvent>(w).Height, 1000);
               }});
  c.push_back({"GetPanoInfo", [] {
                 auto* e = new vqGetPanoInfoEvent;
                 EXPECT_FALSE(e->StitchedHere);
                 e->MaxWidth = 6144;
                 e->IsMinus90 = true;
                 return e;
               }, vqEVT_GET_PANO_INFO, [](const wxEvent& w) {
                 EXPECT_EQ(As<vqGetPanoInfoEvent>(w).MaxWidth, 6144);
                 EXPECT_TRUE(As<vqGetPanoInfoEvent>(w).IsMinus90);
               }});
  c.push_back({"IsCubicPano", [] {
                 auto* e = new vqIsCubicPanoEvent;
                 e->IsCubic = true;
                 return e;
               }, vqEVT_IS_CUBIC_PANO,
               [](const wxEvent& w) { EXPECT_TRUE(As<vqIsCubicPanoEvent>(w).IsCubic); }});
  // This event gets its whole payload through the constructor. The two flags are passed as true
  // and false, so exchanged parameters would be noticed.
  c.push_back({"ShowProgress", [] { return new vqShowProgressEvent("T", "M", true, false); },
               vqEVT_SHOW_PROGRESS, [](const wxEvent& w) {
                 const auto& e = As<vqShowProgressEvent>(w);
                 EXPECT_EQ(e.Title, "T");
                 EXPECT_EQ(e.Message, "M");
                 EXPECT_TRUE(e.CanCancel);
                 EXPECT_FALSE(e.FollowsProgress);
               }});
  c.push_back({"WorkSpaceChange", [] {
                 auto* e = new vqWorkSpaceChangeEvent;
                 e->Workspace = 2;
                 e->Panel = 1;
                 e->Refresh = true;
                 return e;
               }, vqEVT_WORK_SPACE_CHANGE, [](const wxEvent& w) {
                 EXPECT_EQ(As<vqWorkSpaceChangeEvent>(w).Workspace, 2);
                 EXPECT_TRUE(As<vqWorkSpaceChangeEvent>(w).Refresh);
               }});
  c.push_back({"ImageLoaded", [] {
                 auto* e = new vqImageLoadedEvent;
                 // The address is made up and belongs to no object. The check compares it and does
                 // not follow it, so it must not be dereferenced in anything added here.
                 e->Job = reinterpret_cast<velquin::LoadImageJob*>(0x10);
                 e->Path = "/p/x.jpg";
                 e->Result = -1;
                 e->LensEstimated = true;
                 return e;
               }, vqEVT_IMAGE_LOADED, [](const wxEvent& w) {
                 const auto& e = As<vqImageLoadedEvent>(w);
                 EXPECT_EQ(e.Job, reinterpret_cast<velquin::LoadImageJob*>(0x10));
                 EXPECT_EQ(e.Path, "/p/x.jpg");
                 EXPECT_EQ(e.Result, -1);
                 EXPECT_TRUE(e.LensEstimated);
               }});
  c.push_back({"AddImageOver", [] {
                 auto* e = new vqAddImageOverEvent;
                 e->Result = -1;
                 e->Message = "ImagePool LoadImage error";
                 e->FirstPath = "/p/1.jpg";
                 return e;
               }, vqEVT_ADD_IMAGE_OVER, [](const wxEvent& w) {
                 const auto& e = As<vqAddImageOverEvent>(w);
                 EXPECT_EQ(e.Message, "ImagePool LoadImage error");
                 EXPECT_EQ(e.FirstPath, "/p/1.jpg");
                 // Not set by the maker, so this is the default of -1, which the clone must not
                 // turn into 0.
                 EXPECT_EQ(e.UserValue, -1);
               }});
  c.push_back({"OptimizeOver", [] {
                 auto* e = new vqOptimizeOverEvent;
                 // The payload of this class is reached through setters and getters rather than
                 // public fields, so the row goes through them as well.
                 e->SetResult(2);
                 e->SetMessage("m");
                 return e;
               }, vqEVT_OPTIMIZE_OVER, [](const wxEvent& w) {
                 EXPECT_EQ(As<vqOptimizeOverEvent>(w).GetResult(), 2);
                 EXPECT_EQ(As<vqOptimizeOverEvent>(w).GetMessage(), "m");
               }});
  c.push_back({"StitchOver", [] {
                 auto* e = new vqStitchOverEvent;
                 e->Result = -2;
                 e->Message = "smartblend failed";
                 e->Params.resize(2);
                 e->Params[1].Yaw = 33;
                 e->Images.push_back(Record("/p/a.jpg"));
                 e->Shifts.resize(1);
                 e->Shifts[0].src_img_type = 2;
                 e->Comm.BitDepth = 8;
                 // The masks are held by a shared pointer, so copying the event can leave the
                 // original and the clone with the same list. The row checks only that the list is
                 // reachable after the original is gone, with its one entry.
                 e->Comm.Masks8 = std::make_shared<BlendMask8List>(1);
                 e->Optimizer.image_count = 2;
                 e->Hfov = 360;
                 e->OutputPath = "/tmp/pano.tif";
                 return e;
               }, vqEVT_STITCH_OVER, [](const wxEvent& w) {
                 const auto& e = As<vqStitchOverEvent>(w);
                 // Nothing has vetoed the event, so the clone must still be allowed. The clone
                 // test asks the same of each event derived from wxNotifyEvent.
                 EXPECT_TRUE(e.IsAllowed());
                 EXPECT_EQ(e.Result, -2);
                 EXPECT_EQ(e.Message, "smartblend failed");
                 ASSERT_EQ(e.Params.size(), 2u);
                 EXPECT_EQ(e.Params[1].Yaw, 33);
                 ASSERT_EQ(e.Images.size(), 1u);
                 EXPECT_EQ(e.Images[0].FileName, "/p/a.jpg");
                 EXPECT_EQ(e.Shifts.at(0).src_img_type, 2);
                 EXPECT_EQ(e.Comm.BitDepth, 8);
                 EXPECT_EQ(e.Comm.Masks8->size(), 1u);
                 EXPECT_EQ(e.Optimizer.image_count, 2);
                 EXPECT_EQ(e.Hfov, 360);
                 EXPECT_EQ(e.OutputPath, "/tmp/pano.tif");
                 // Not set by the maker: the default here is 0, unlike the -1 used by the tags and
                 // user values of several other events.
                 EXPECT_EQ(e.ViewTag, 0);
               }});
  c.push_back(Bare<vqSaveStitchPanoOverEvent>("SaveOver", vqEVT_SAVE_STITCH_PANO_OVER));
  c.push_back({"PublishOver", [] {
                 auto* e = new vqPublishStitchPanoOverEvent;
                 // A fresh event carries -1, so a real tag of 0 can be told from one that was not
                 // set.
                 EXPECT_EQ(e->PublishTag, -1);
                 e->Result = -1;
                 e->Message = "create html5 scene failed";
                 e->OpenPath = "/out/pano1";
                 e->PublishTag = 3;
                 return e;
               }, vqEVT_PUBLISH_STITCH_PANO_OVER, [](const wxEvent& w) {
                 const auto& e = As<vqPublishStitchPanoOverEvent>(w);
                 EXPECT_TRUE(e.IsAllowed());
                 EXPECT_EQ(e.Result, -1);
                 EXPECT_EQ(e.Message, "create html5 scene failed");
                 EXPECT_EQ(e.OpenPath, "/out/pano1");
                 EXPECT_EQ(e.PublishTag, 3);
               }});
  c.push_back(Bare<vqPanoRemoveEvent>("PanoRemove", vqEVT_PANO_REMOVE));
  c.push_back({"LoadPanoOver", [] {
                 auto* e = new vqLoadPanoOverEvent;
                 EXPECT_EQ(e->UserValue, -1);
                 e->BitDepth = 16;
                 e->SourcePath = "/p/pano.tif";
                 e->Width = 8000;
                 e->Height = 4000;
                 e->CachePath = "/t/_ppano_tif_3";
                 e->PreviewPath = "/t/pano.tif";
                 // The metadata holds typed values, here a fraction. It is compared in its text
                 // form, where 8 over 1 reads "8/1" and not "8".
                 e->Exif["Exif.Photo.FNumber"] = Exiv2::Rational(8, 1);
                 e->Result = -1;
                 e->Message = "bit error";
                 e->UserValue = 0;
                 return e;
               }, vqEVT_LOAD_PANO_OVER, [](const wxEvent& w) {
                 const auto& e = As<vqLoadPanoOverEvent>(w);
                 EXPECT_EQ(e.BitDepth, 16);
                 EXPECT_EQ(e.SourcePath, "/p/pano.tif");
                 EXPECT_EQ(e.Width, 8000);
                 EXPECT_EQ(e.Height, 4000);
                 EXPECT_EQ(e.CachePath, "/t/_ppano_tif_3");
                 EXPECT_EQ(e.PreviewPath, "/t/pano.tif");
                 // Asserted because findKey returns an iterator that is followed at once in the
                 // next line; without the entry it would be the end iterator.
                 ASSERT_EQ(e.Exif.count(), 1);
                 EXPECT_EQ(e.Exif.findKey(Exiv2::ExifKey("Exif.Photo.FNumber"))->toString(), "8/1");
                 EXPECT_EQ(e.Result, -1);
                 EXPECT_EQ(e.Message, "bit error");
                 EXPECT_EQ(e.UserValue, 0);
               }});
  c.push_back({"ConvSCOver", [] {
                 auto* e = new vqConvSCOverEvent;
                 EXPECT_EQ(e->userValue, -1);
                 e->previewPath = "/t/pano.tif";
                 // The sizes are those of six square faces in a row: 6 * 1273 = 7638. The
                 // neighbouring event uses equal sides instead.
                 e->width = 7638;
                 e->height = 1273;
                 e->result = -1;
                 e->message = "convert sphere to cubic error";
                 e->userValue = 4;
                 return e;
               }, vqEVT_CONV_SC_OVER, [](const wxEvent& w) {
                 const auto& e = As<vqConvSCOverEvent>(w);
                 EXPECT_EQ(e.previewPath, "/t/pano.tif");
                 EXPECT_EQ(e.width, 7638);
                 EXPECT_EQ(e.height, 1273);
                 EXPECT_EQ(e.result, -1);
                 EXPECT_EQ(e.message, "convert sphere to cubic error");
                 EXPECT_EQ(e.userValue, 4);
               }});
  c.push_back({"ConvSLOver", [] {
                 auto* e = new vqConvSLOverEvent;
                 EXPECT_TRUE(e->IsAllowed());
                 e->previewPath = "/t/pano.tif";
                 e->width = e->height = 4751;
                 e->message = "Operation has been cancelled.";
                 return e;
               }, vqEVT_CONV_SL_OVER, [](const wxEvent& w) {
                 const auto& e = As<vqConvSLOverEvent>(w);
                 EXPECT_EQ(e.previewPath, "/t/pano.tif");
                 EXPECT_EQ(e.width, 4751);
                 EXPECT_EQ(e.height, 4751);
                 // The maker sets only a message, so result keeps its default of 0 and userValue
                 // its -1. A message alone therefore does not make the result a failure.
                 EXPECT_EQ(e.result, 0);
                 EXPECT_EQ(e.message, "Operation has been cancelled.");
                 EXPECT_EQ(e.userValue, -1);
               }});
  c.push_back({"SingleRaw", [] {
                 auto* e = new vqSingleRawDecodedEvent;
                 e->Job = reinterpret_cast<velquin::DecodeRawJob*>(0x20);
                 e->Result = 3;
                 e->Name = "IMG_0412.CR2";
                 return e;
               }, vqEVT_SINGLE_RAW_DECODED, [](const wxEvent& w) {
                 const auto& e = As<vqSingleRawDecodedEvent>(w);
                 EXPECT_EQ(e.Job, reinterpret_cast<velquin::DecodeRawJob*>(0x20));
                 EXPECT_EQ(e.Result, 3);
                 EXPECT_EQ(e.Name, "IMG_0412.CR2");
               }});
  c.push_back({"RawOver", [] {
                 auto* e = new vqRawDecodedOverEvent;
                 EXPECT_EQ(e->UserValue, -1);
                 e->Result = -1;
                 e->Message = "Decoding image failed";
                 // The names have the form the raw decoder gives its outputs, the input's full
                 // name, its index and ".tiff". Two entries are added so that the second shows the
                 // order is kept.
                 e->Outputs.Add("/r/a.NEF0.tiff");
                 e->Outputs.Add("/r/b.NEF1.tiff");
                 return e;
               }, vqEVT_RAW_DECODED_OVER, [](const wxEvent& w) {
                 const auto& e = As<vqRawDecodedOverEvent>(w);
                 EXPECT_EQ(e.Result, -1);
                 EXPECT_EQ(e.Message, "Decoding image failed");
                 ASSERT_EQ(e.Outputs.size(), 2u);
                 EXPECT_EQ(e.Outputs[1], "/r/b.NEF1.tiff");
                 EXPECT_EQ(e.UserValue, -1);
               }});
  c.push_back({"StatusText", [] {
                 auto* e = new vqSetStatusBarTextEvent;
                 // A slot is left alone when it holds the marker text, and a fresh event has empty
                 // slots, not marked ones. A sender that wants to change a single slot therefore
                 // has to mark the others first.
                 EXPECT_EQ(e->KeepMarker, "__NO_VALUE__");
                 EXPECT_TRUE(e->Texts[3].empty());
                 // KeepAll() has to come before the text is set, since it writes the marker into
                 // the slots. In this row slot 1 is then overwritten, so Keeps(1) turns false
                 // while Keeps(0) and Keeps(4) stay true.
                 e->KeepAll();
                 e->Texts[1] = "Published.";
                 return e;
               }, vqEVT_SET_STATUS_BAR_TEXT, [](const wxEvent& w) {
                 const auto& e = As<vqSetStatusBarTextEvent>(w);
                 EXPECT_EQ(e.Texts[1], "Published.");
                 EXPECT_TRUE(e.Keeps(0));
                 EXPECT_TRUE(e.Keeps(4));
                 EXPECT_FALSE(e.Keeps(1));
               }});
  c.push_back({"ImageStatus", [] {
                 // This event contains a whole status text event as a member. The maker checks
                 // that the inner one was built with its own type and marker, because a receiver
                 // may use it as an event in its own right.
                 auto* e = new vqUpdateImageStatusBarEvent(1);
                 EXPECT_EQ(e->Index, -1);
                 EXPECT_EQ(e->Sender, 1);
                 EXPECT_EQ(e->Status.GetEventType(), vqEVT_SET_STATUS_BAR_TEXT);
                 EXPECT_EQ(e->Status.KeepMarker, "__NO_VALUE__");
                 for (const wxString& t : e->Status.Texts) EXPECT_TRUE(t.empty());
                 EXPECT_TRUE(e->IsAllowed());
                 e->Index = 3;
                 e->Status.Texts[1] = "a.jpg";
                 // The marker is written into slot 4 by hand, without KeepAll(), so the check
                 // shows that Keeps() looks at the text in the slot and not at who put it there.
                 e->Status.Texts[4] = e->Status.KeepMarker;
                 return e;
               }, vqEVT_UPDATE_IMAGE_STATUS_BAR, [](const wxEvent& w) {
                 const auto& e = As<vqUpdateImageStatusBarEvent>(w);
                 EXPECT_EQ(e.Index, 3);
                 EXPECT_EQ(e.Sender, 1);
                 EXPECT_EQ(e.Status.Texts[1], "a.jpg");
                 EXPECT_TRUE(e.Status.Keeps(4));
                 EXPECT_FALSE(e.Status.Keeps(1));
               }});
  // The same class a second time, built without an argument, to fix the default sender of 0. Its
  // type enters the set of covered types only once, so the total at the end is not affected.
  c.push_back({"ImageStatusOfAPhoto", [] { return new vqUpdateImageStatusBarEvent; },
               vqEVT_UPDATE_IMAGE_STATUS_BAR, [](const wxEvent& w) {
                 EXPECT_EQ(As<vqUpdateImageStatusBarEvent>(w).Sender, 0) << "the default sender";
               }});
  c.push_back({"SmartBlend", [] {
                 auto* e = new vqSmartBlendEvent;
                 e->Job = reinterpret_cast<VQ::ThreadPool::Job*>(0x40);
                 e->LayerFiles.Add("/tmp/a.tif");
                 e->LayerFiles.Add("/tmp/b.tif");
                 e->OutputPath = "/tmp/pano.tif";
                 return e;
               }, vqEVT_SMART_BLEND, [](const wxEvent& w) {
                 const auto& e = As<vqSmartBlendEvent>(w);
                 EXPECT_EQ(e.Job, reinterpret_cast<VQ::ThreadPool::Job*>(0x40));
                 ASSERT_EQ(e.LayerFiles.size(), 2u);
                 EXPECT_EQ(e.LayerFiles[1], "/tmp/b.tif");
                 EXPECT_EQ(e.OutputPath, "/tmp/pano.tif");
               }});
  c.push_back({"SmartBlendOver", [] {
                 auto* e = new vqSmartBlendOverEvent;
                 e->Success = true;
                 e->Process = reinterpret_cast<SmartBlenderProcess*>(0x20);
                 return e;
               }, vqEVT_SMART_BLEND_OVER, [](const wxEvent& w) {
                 EXPECT_TRUE(As<vqSmartBlendOverEvent>(w).Success);
                 EXPECT_EQ(As<vqSmartBlendOverEvent>(w).Process,
                           reinterpret_cast<SmartBlenderProcess*>(0x20));
                 // Process is set and Job is not, so a null Job in the clone shows that the two
                 // pointers are kept apart.
                 EXPECT_EQ(As<vqSmartBlendOverEvent>(w).Job, nullptr);
               }});
  c.push_back({"OpenDocument", [] { return new vqOpenDocumentEvent("/p/x.vq"); },
               vqEVT_OPEN_DOCUMENT,
               [](const wxEvent& w) { EXPECT_EQ(As<vqOpenDocumentEvent>(w).FileName, "/p/x.vq"); }});
  c.push_back(Bare<vqOpenDocumentOverEvent>("OpenOver", vqEVT_OPEN_DOCUMENT_OVER));
  c.push_back({"DoSeamAdjust", [] {
                 auto* e = new vqDoSeamAdjustEvent;
                 EXPECT_EQ(e->SeamState, nullptr);
                 EXPECT_FALSE(e->Completion);
                 EXPECT_TRUE(e->IsAllowed());
                 // The integer is stored in the wxCommandEvent part, so this row also checks that
                 // the clone takes over the base class's own payload.
                 e->SetInt(35);
                 e->SeamState = reinterpret_cast<zedadudazev::PanoStructDeform::StructDeformData*>(0x40);
                 // The callable leaves a mark on its argument. The check calls the clone's copy
                 // and looks for the width of 7, since two functions cannot be compared directly.
                 e->Completion = [](bn_panostitch::common_gui::GLTextureImage& result) {
                   result.width = 7;
                 };
                 return e;
               }, vqEVT_DO_SEAM_ADJUST, [](const wxEvent& w) {
                 const auto& e = As<vqDoSeamAdjustEvent>(w);
                 EXPECT_EQ(e.GetInt(), 35);
                 EXPECT_EQ(e.SeamState,
                           reinterpret_cast<zedadudazev::PanoStructDeform::StructDeformData*>(0x40));
                 ASSERT_TRUE(e.Completion) << "the clone carries the callable";
                 bn_panostitch::common_gui::GLTextureImage result;
                 e.Completion(result);
                 EXPECT_EQ(result.width, 7);
               }});
  c.push_back({"SeamAdjustOver", [] {
                 // The result starts at -1, so an event sent without setting it reads as a failure
                 // and success has to be stated as 0.
                 auto* e = new vqSeamAdjustOverEvent;
                 EXPECT_EQ(e->Result, -1);
                 EXPECT_FALSE(e->Completion);
                 e->Result = 0;
                 e->Message = "Success";
                 // The counter is shared by the callable and, as a raw address, by the client
                 // data. Once the original is gone, the copy of the callable inside the clone is
                 // what keeps the counter alive, so the address stays valid for the check.
                 auto calls = std::make_shared<int>(0);
                 e->Completion = [calls] { ++*calls; };
                 e->SetClientData(calls.get());
                 return e;
               }, vqEVT_SEAM_ADJUST_OVER, [](const wxEvent& w) {
                 const auto& e = As<vqSeamAdjustOverEvent>(w);
                 EXPECT_EQ(e.Result, 0);
                 EXPECT_EQ(e.Message, "Success");
                 ASSERT_TRUE(e.Completion) << "the clone carries the callable";
                 auto* calls = static_cast<int*>(e.GetClientData());
                 // The check compares with the count just before the call, so it asks for exactly
                 // one more run and does not depend on earlier ones.
                 const int before = *calls;
                 e.Completion();
                 EXPECT_EQ(*calls, before + 1);
               }});
  c.push_back({"NullFilename", [] {
                 auto* e = new vqNullFilenameEvent;
                 e->Empty = true;
                 return e;
               }, vqEVT_NULL_FILENAME,
               [](const wxEvent& w) { EXPECT_TRUE(As<vqNullFilenameEvent>(w).Empty); }});
  c.push_back({"CenterApply", [] {
                 auto* e = new vqGetCenterApplyEvent;
                 e->Apply = true;
                 return e;
               }, vqEVT_GET_CENTER_APPLY,
               [](const wxEvent& w) { EXPECT_TRUE(As<vqGetCenterApplyEvent>(w).Apply); }});
  c.push_back({"CropSelect", [] {
                 auto* e = new vqGetCropPanelSelectEvent;
                 // An event that no handler answers comes back with -1, which cannot be mistaken
                 // for the first photo at index 0.
                 EXPECT_EQ(e->Index, -1) << "unanswered: no photo";
                 e->Index = 4;
                 return e;
               }, vqEVT_GET_CROP_PANEL_SELECT,
               [](const wxEvent& w) { EXPECT_EQ(As<vqGetCropPanelSelectEvent>(w).Index, 4); }});
  c.push_back({"HttpResponse", [] {
                 auto* e = new vqHttpProtoResponseEvent;
                 e->Code = 3;
                 e->Text = "SUCCESS=1";
                 return e;
               }, vqEVT_HTTP_PROTO_RESPONSE, [](const wxEvent& w) {
                 EXPECT_EQ(As<vqHttpProtoResponseEvent>(w).Code, 3);
                 EXPECT_EQ(As<vqHttpProtoResponseEvent>(w).Text, "SUCCESS=1");
               }});
  c.push_back({"DragMode", [] {
                 auto* e = new vqCropPanelDragModeEvent;
                 e->Mode = 1;
                 return e;
               }, vqEVT_CROP_PANEL_DRAG_MODE,
               [](const wxEvent& w) { EXPECT_EQ(As<vqCropPanelDragModeEvent>(w).Mode, 1); }});
  c.push_back({"BrushType", [] {
                 auto* e = new vqCropPanelBrushTypeEvent;
                 e->Size = 45;
                 e->Type = 3;
                 return e;
               }, vqEVT_CROP_PANEL_BRUSH_TYPE, [](const wxEvent& w) {
                 EXPECT_EQ(As<vqCropPanelBrushTypeEvent>(w).Size, 45);
                 EXPECT_EQ(As<vqCropPanelBrushTypeEvent>(w).Type, 3);
               }});
  c.push_back({"CropMask", [] {
                 auto* e = new vqCropPanelMaskEvent;
                 e->Command = 2;
                 return e;
               }, vqEVT_CROP_PANEL_MASK,
               [](const wxEvent& w) { EXPECT_EQ(As<vqCropPanelMaskEvent>(w).Command, 2); }});
  c.push_back(Bare<vqShowTripodProgEvent>("TripodProg", vqEVT_SHOW_TRIPOD_PROG));
  c.push_back(Bare<vqShowTripodEndEvent>("TripodEnd", vqEVT_SHOW_TRIPOD_END));
  c.push_back({"TripodPerc", [] {
                 auto* e = new vqShowTripodPercEvent;
                 EXPECT_EQ(e->GetPercent(), 0);
                 EXPECT_EQ(e->GetCancelToken(), nullptr) << "no run until the relay names one";
                 // A negative value is stored as it is and not raised to 0, so the sign survives
                 // the copy and receivers have to expect it.
                 e->SetPercent(-3);
                 e->SetMessage("step");
                 return e;
               }, vqEVT_SHOW_TRIPOD_PERC, [](const wxEvent& w) {
                 EXPECT_EQ(As<vqShowTripodPercEvent>(w).GetPercent(), -3);
                 EXPECT_EQ(As<vqShowTripodPercEvent>(w).GetMessage(), "step");
               }});
  // This event and its neighbours have no payload that is checked. They are listed all the same
  // because the final count in the clone test asks for their types.
  c.push_back(Bare<vqTransactionBeginEvent>("TransactionBegin", vqEVT_TRANSACTION_BEGIN));
  c.push_back(Bare<vqTransactionOverEvent>("TransactionOver", vqEVT_TRANSACTION_OVER));
  c.push_back(Bare<vqTaskBeginEvent>("TaskBegin", vqEVT_TASK_BEGIN));
  c.push_back(Bare<vqTaskOverEvent>("TaskOver", vqEVT_TASK_OVER));
  c.push_back(Bare<vqTaskProgressEvent>("TaskProgress", vqEVT_TASK_PROGRESS));
  c.push_back(Bare<vqCurrentCenterRadiusEvent>("CurrentCenter", vqEVT_CURRENT_CENTER_RADIUS));
  c.push_back({"CropZoom", [] {
                 auto* e = new vqCropPanelZoomEvent;
                 e->Zoom = 37;
                 return e;
               }, vqEVT_CROP_PANEL_ZOOM,
               [](const wxEvent& w) { EXPECT_EQ(As<vqCropPanelZoomEvent>(w).Zoom, 37); }});
  c.push_back({"LoginDone", [] {
                 auto* e = new vqEventLoginDone;
                 e->Nickname = "ina";
                 e->Kind = 1;
                 return e;
               }, vqEVT_LOGIN_DONE, [](const wxEvent& w) {
                 EXPECT_EQ(As<vqEventLoginDone>(w).Nickname, "ina");
                 EXPECT_EQ(As<vqEventLoginDone>(w).Kind, 1);
               }});
  c.push_back({"TaskQueue", [] {
                 auto* e = new taskQueueEvent;
                 e->Text = "t";
                 return e;
               }, vqEVT_TASK_QUEUE, [](const wxEvent& w) { EXPECT_EQ(As<taskQueueEvent>(w).Text, "t"); }});
  return c;
}

// Each row goes through the same steps: build, compare the type, clone, destroy the original, then
// check the payload on what is left. A new event class needs a row in Cases(), or the number of
// covered types falls short.
TEST(EventClasses, EveryClassBuildsWithItsTypeAndClonesWhole) {
  const std::vector<CloneCase> cases = Cases();
  std::set<wxEventType> covered;
  for (const CloneCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<wxEvent> original(c.make());
    EXPECT_EQ(original->GetEventType(), c.type);
    // The id belongs to the wxEvent base. A copy constructor written by hand that forgets to call
    // its base would lose it even if the class's own fields were right.
    original->SetId(42);
    std::unique_ptr<wxEvent> copy(original->Clone());
    // A derived class without a Clone() of its own would inherit the one of its base and return a
    // base object. The event type could still match then, so the class is compared separately.
    EXPECT_EQ(typeid(*copy), typeid(*original));
    EXPECT_EQ(copy->GetEventType(), c.type);
    EXPECT_EQ(copy->GetId(), 42);
    // Only events derived from wxNotifyEvent have the allowed flag; the cast yields null for the
    // others and the check is passed over.
    if (auto* n = dynamic_cast<wxNotifyEvent*>(copy.get())) {
      EXPECT_TRUE(n->IsAllowed());
    }
    original.reset();  // the copy stands alone
    c.check(*copy);
    covered.insert(c.type);
  }
  // Every type but the three plain command events has its class here.
  EXPECT_EQ(covered.size(), AllTypes().size() - 3);
}

// Copies of a wxImage share their pixel data until one of them is written to. The test writes to
// the original after cloning and reads the clone, whose pixel must still be the black that
// wxImage(2, 2) starts with.
TEST(EventClasses, AClonedPictureHasPixelsOfItsOwn) {
  vqGetPanoImageEvent e;
  e.Image = wxImage(2, 2);
  std::unique_ptr<wxEvent> c(e.Clone());
  e.Image.SetRGB(0, 0, 255, 0, 0);
  EXPECT_EQ(static_cast<vqGetPanoImageEvent&>(*c).Image.GetRed(0, 0), 0);
}

// wxWidgets can build an object from its class name if the class is registered with a default
// constructor. An unknown name gives null, so losing the registration of either class fails at the
// first assertion.
TEST(EventClasses, TwoClassesAreKnownByName) {
  for (const char* name : {"vqNullFilenameEvent", "taskQueueEvent"}) {
    // The factory returns a new object as a plain wxObject pointer that the caller owns, so it is
    // wrapped at once and only then examined for its real class.
    std::unique_ptr<wxObject> made(wxCreateDynamicObject(name));
    ASSERT_NE(made, nullptr) << name;
    auto* notify = dynamic_cast<wxNotifyEvent*>(made.get());
    ASSERT_NE(notify, nullptr) << name;
  }
}

// An event handler needs no window, so this plain one is enough to receive queued events. The
// paths it saw are kept here because the event itself is deleted after handling.
class Receiver : public wxEvtHandler {
 public:
  std::vector<wxString> paths;
};

TEST(EventClasses, AQueuedEventIsHandledFromItsCopy) {
  Receiver receiver;
  receiver.Bind(vqEVT_IMAGE_LOADED, [&](vqImageLoadedEvent& e) { receiver.paths.push_back(e.Path); });
  {
    // The inner block ends the life of the sender's event before anything is delivered, so a queue
    // that kept only a reference would have nothing valid to hand over.
    auto sender = std::make_unique<vqImageLoadedEvent>();
    sender->Path = "/p/queued.jpg";
    // AddPendingEvent puts a clone into the queue and leaves the argument with the caller, which
    // is why the unique_ptr still owns and deletes it. The handler runs later, when the queue is
    // processed.
    receiver.AddPendingEvent(*sender);
  }  // the event the sender built is gone
  // WaitFor hands the application's queued events out, the receiver's among them.
  ASSERT_TRUE(VQ::Test::WaitFor([&] { return !receiver.paths.empty(); }));
  EXPECT_EQ(receiver.paths[0], "/p/queued.jpg");
}

// The first half builds the event by its name, which uses the default constructor, and checks that
// the raw fields start at zero. The second half checks that a clone copies the plain fields but
// refers to the same hotspot records.
TEST(HotspotEvent, ZeroWhenBuiltAndClonedWithItsRecordsShared) {
  std::unique_ptr<wxObject> made(wxCreateDynamicObject("vqHotspotEvent"));
  auto* fresh = dynamic_cast<vqHotspotEvent*>(made.get());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->Code, 0);
  EXPECT_TRUE(fresh->Hotspots.empty());
  for (unsigned char b : fresh->Block) EXPECT_EQ(b, 0);
  for (int64_t v : fresh->Values) EXPECT_EQ(v, 0);

  // The class takes its type as an argument, so the test registers a fresh one; the type and the
  // id of 9 must both come back from the clone.
  const wxEventType type = wxNewEventType();
  vqHotspotEvent e(type, 9);
  e.Block[0] = 1;
  e.Block[15] = 0xFE;
  // The last value, 2 to the power of 40, does not fit into 32 bits and the second is negative, so
  // a narrower or unsigned field would not give them back.
  e.Values = {1, -2, 3, 1LL << 40};
  e.Code = 1;
  auto spot = std::make_shared<vqHotspot>();
  spot->Id = 7;
  spot->Name = "Hotspot7";
  // A null entry is allowed in the list. It must stay in its place, because dropping it would
  // shorten the list and move the entries behind it.
  e.Hotspots = {spot, nullptr};
  std::unique_ptr<wxEvent> copy(e.Clone());
  auto& c = dynamic_cast<vqHotspotEvent&>(*copy);
  EXPECT_EQ(c.GetEventType(), type);
  EXPECT_EQ(c.GetId(), 9);
  EXPECT_EQ(c.Block, e.Block);
  EXPECT_EQ(c.Values, e.Values);
  EXPECT_EQ(c.Code, 1);
  ASSERT_EQ(c.Hotspots.size(), 2u);
  // The addresses are compared, not the contents: a change to a record through the original event
  // is visible through the clone as well.
  EXPECT_EQ(c.Hotspots[0].get(), spot.get()) << "the same record, not a copy";
  EXPECT_EQ(c.Hotspots[1], nullptr);
}

// Builds a record with just the id and the name, the two fields that the holder's look-ups use.
std::shared_ptr<vqHotspot> Spot(int64_t id, const char* name) {
  auto h = std::make_shared<vqHotspot>();
  h->Id = id;
  h->Name = name;
  return h;
}

// The smallest free number wins, whatever the order of the entries: with 1 and 3 held the answer
// is 2, and with 2, 1 and 3 it is 4. Names are compared whole and by case, so "hotspot1",
// "Hotspot1 " with a blank and "Hotspot10" do not block "Hotspot1".
TEST(HotspotHolder, UniqueNamesFillTheFirstGapAndCaseCounts) {
  struct Case {
    const char* name;
    std::vector<const char*> held;
    const char* unique;
  };
  const Case cases[] = {
      {"none", {}, "Hotspot1"},
      {"gap", {"Hotspot1", "Hotspot3"}, "Hotspot2"},
      {"run", {"Hotspot2", "Hotspot1", "Hotspot3"}, "Hotspot4"},
      {"other case", {"hotspot1", "HOTSPOT1"}, "Hotspot1"},
      {"longer", {"Hotspot1 ", "Hotspot10"}, "Hotspot1"},
  };
  for (const Case& c : cases) {
    vqHotspotHolder holder;
    // The id is 0 for each of these records, which does no harm since the new name depends on the
    // names alone.
    for (const char* n : c.held) holder.Hotspots().push_back(Spot(0, n));
    EXPECT_EQ(holder.MakeUniqueName(), c.unique) << c.name;
  }
}

// An empty holder answers look-ups with null, and its ids start at 1 and rise by one with each
// call, so NextId() is not a mere query: asking twice uses up two ids.
TEST(HotspotHolder, IdsCountOnAndLookUpsTakeTheFirstMatch) {
  vqHotspotHolder holder;
  EXPECT_EQ(holder.FindById(1), nullptr);
  EXPECT_EQ(holder.FindByName(""), nullptr);
  EXPECT_EQ(holder.NextId(), 1);
  EXPECT_EQ(holder.NextId(), 2);
  // Two records share a name and two share an id, so each look-up has to choose. The first in the
  // list wins: id 5 finds a and not c, though c can still be reached by its name.
  const auto a = Spot(5, "Door"), b = Spot(6, "Door"), c = Spot(5, "Window");
  holder.Hotspots() = {a, b, c};
  // The look-ups return plain pointers to records that the shared pointers own, so a result is
  // usable only as long as some owner keeps the record.
  EXPECT_EQ(holder.FindById(5), a.get());
  EXPECT_EQ(holder.FindById(6), b.get());
  EXPECT_EQ(holder.FindById(7), nullptr);
  EXPECT_EQ(holder.FindByName("Door"), a.get());
  EXPECT_EQ(holder.FindByName("door"), nullptr);
  EXPECT_EQ(holder.FindByName("Window"), c.get());
}

// Both directions fall back to cylindrical, number 2, for anything unknown, and names are compared
// by case, so "Cubic" gives 2 and not 1. The numbers 0 to 3 survive the way there and back, while
// 7 becomes "cylindrical" and returns as 2.
TEST(ProjectionNames, BothWays) {
  EXPECT_EQ(ProjectionTypeName(0), "equirectangular");
  EXPECT_EQ(ProjectionTypeName(1), "cubic");
  EXPECT_EQ(ProjectionTypeName(2), "cylindrical");
  EXPECT_EQ(ProjectionTypeName(3), "littleplanet");
  EXPECT_EQ(ProjectionTypeName(7), "cylindrical");
  EXPECT_EQ(ProjectionTypeName(-1), "cylindrical");
  EXPECT_EQ(ProjectionTypeFromName("equirectangular"), 0);
  EXPECT_EQ(ProjectionTypeFromName("cubic"), 1);
  EXPECT_EQ(ProjectionTypeFromName("littleplanet"), 3);
  EXPECT_EQ(ProjectionTypeFromName("Cubic"), 2);
  EXPECT_EQ(ProjectionTypeFromName("cylindrical"), 2);
  EXPECT_EQ(ProjectionTypeFromName(""), 2);
}

// The texts are checked by position, so kInOrder must keep its order when an entry is added. The
// entries are of different kinds: some are a label alone, some a pattern alone, and the Gif one is
// a label and pattern in one.
TEST(SharedConstants, FiltersInTheirOrderBuildAWildcard) {
  using namespace ImageFileFilters;
  EXPECT_STREQ(kInOrder[0], "JPEG Image Format (*.jpeg;*.jpg)");
  EXPECT_STREQ(kInOrder[6], "Gif Image Format (*.gif)|*.gif|");
  EXPECT_STREQ(kInOrder[11], "*.tif");
  EXPECT_STREQ(kInOrder[16], "*.jpeg;*.jpg;*.png;*.tga;*.tiff;*.tif;*.bmp");
  // Label and pattern are joined with bars, as wxWidgets expects in a file dialog's wildcard.
  // FilterGif already holds both parts and ends in a bar, so it goes last without another one, and
  // whatever is appended after it must not begin with a bar.
  const wxString wildcard = wxString(FilterLabelTiff) + "|" + FilterPatternTiff + "|" + FilterGif;
  EXPECT_EQ(wildcard, "Tiff Image Format (*.tiff;*.tif)|*.tif|Gif Image Format (*.gif)|*.gif|");
  EXPECT_STREQ(ConvertSuffix, "_stconv");
}

}  // namespace
