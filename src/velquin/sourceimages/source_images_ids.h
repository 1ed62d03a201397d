#pragma once
// Window ids of the source images panel and its match-point panel, fixed so that the stitch
// view and the tests find the controls. Each panel's ids are its own; they repeat between the
// two (and with the crop view's), so the panels' handlers check the event's object.

namespace velquin {

namespace SourceImagesIds {
// The workspace buttons: thumbnails (workspace 0), one photo (1), match points (2).
inline constexpr int kThumbnailView = 0;
inline constexpr int kOriginalView = 1;
inline constexpr int kMatchView = 2;
inline constexpr int kZoomBox = 3;
inline constexpr int kAutoMatch = 4;
inline constexpr int kEnable = 5;
inline constexpr int kAdd = 6;
inline constexpr int kRemove = 7;
inline constexpr int kRotateCcw = 8;
inline constexpr int kRotateCw = 9;
inline constexpr int kSort = 10;
inline constexpr int kShift = 11;
inline constexpr int kThumbnails = 12;  // the thumbnail control takes 12 whatever it is given
// The sort menu's items.
inline constexpr int kSortByName = 13;
inline constexpr int kSortByDate = 14;
inline constexpr int kSortAscending = 15;
inline constexpr int kSortDescending = 16;
// Not numbered by the design: the thumbnail-size slider.
inline constexpr int kSizeSlider = 17;
}  // namespace SourceImagesIds

namespace MatchPointsIds {
inline constexpr int kLeftOverview = 0;
inline constexpr int kRightOverview = 1;
inline constexpr int kLeftView = 2;
inline constexpr int kRightView = 3;
inline constexpr int kLeftStrip = 4;
inline constexpr int kRightStrip = 5;
inline constexpr int kDeletePoints = 6;
// Not numbered by the design: the point table and the report.
inline constexpr int kPointTable = 7;
inline constexpr int kReport = 8;
}  // namespace MatchPointsIds

}  // namespace velquin
