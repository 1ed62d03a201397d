#pragma once
// The in-memory content of a stitch project: the photos, their stored feature sets, the match
// points of each photo pair, the optimised camera and shift parameters of each photo, the
// optimiser's parameter set and the panorama-wide parameters.
//
// A photo is identified by its file name; two names are equal when they have the same length
// and are equal ignoring letter case, and a lookup takes the first record that matches. A
// photo pair is unordered: a pair stored as (A, B) is found when asked for (B, A), and then the
// left and right positions of every point are exchanged on the way in and out.
//
// A change that makes the alignment stale empties the camera parameters (ParamList), so that
// the next stitch aligns the photos again. Operations with a fixed error text catch every
// failure inside them and raise std::runtime_error with that text; changes made before the
// failure stay.
//
// No locks: one thread at a time (the GUI thread, or the alignment job while the progress
// dialog keeps the GUI from touching the model). Copies are deep, except the blend-mask lists
// of CommParam, which they share.
#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/feature_set.h"
#include "datamodel/match_points.h"
#include "datamodel/records.h"
#include "velquin/optimize/optimizer_params.h"

struct ImageParamEntry {
  std::string FileName;
  ImageParam Param;
};

struct ShiftParamEntry {
  std::string FileName;
  ShiftParam Param;
};

// Width and height of a stored feature set's pictures; -1, -1 when none is stored.
struct FeatureSize {
  int32_t width = -1;
  int32_t height = -1;
};

class DataModel : public OptimizeResultStore {
 public:
  DataModel() = default;

  // ---- Photos ----
  // Appends a photo record at the end of the project's photo list.
  void AppendImage(const SourceImage& image);
  std::size_t GetImageCount() const { return image_list_.size(); }
  // Copy of the first record with that name; the empty record when none.
  SourceImage GetImage(const std::string& file_name) const;
  // Copy of the record at `index` (a valid index).
  SourceImage GetImageAt(std::size_t index) const;
  // Index in the photo list, -1 when none.
  int32_t FindImage(const std::string& file_name) const;
  // Copy of the n-th enabled record (from 0); the empty record when there are not so many.
  SourceImage GetEnabledImage(int32_t n) const;
  // Index counted among the enabled records; -1 when none or when the record is disabled.
  int32_t FindEnabledImage(const std::string& file_name) const;
  int32_t GetEnabledCount() const;
  // Copies of the enabled records in list order into `out` (replaced). Throws
  // std::runtime_error "hanlde error" when the list holds a record with an empty name.
  void GetEnabledImages(std::vector<SourceImage>& out) const;

  // ---- Photo list, changes (each empties ParamList) ----
  // Sets Enable of the listed records (indices outside the list are passed over).
  void EnableImages(const std::vector<int32_t>& indices, bool enable);
  // Sets Shift of the listed records and drops their automatic match points; an empty list
  // changes nothing. "Set Patch error".
  void SetShiftImages(const std::vector<int32_t>& indices, bool shift);
  // The list becomes the records of these names in this order (an unknown name gives the
  // empty record). "SortImage error".
  void SortImage(const std::vector<std::string>& file_names);
  // Removes the listed photos (distinct, valid, any order) with their features, and every
  // match point of the project. "DeleteImage error".
  void DeleteImage(const std::vector<int32_t>& indices);
  // A quarter turn of each listed photo: features dropped, match points and the fisheye circle
  // turned with it. "CWImage error" / "CCWImage error".
  void CWImage(const std::vector<int32_t>& indices);
  void CCWImage(const std::vector<int32_t>& indices);

  // ---- Lens description (each empties ParamList and drops the photos' features and
  // automatic match points) ----
  // The photo's circle, clamped to its shown size. "SetCenterRadius error".
  void SetCenterRadius(int32_t index, int32_t center_x, int32_t center_y, int32_t radius);
  // The field of view of every photo. "SetImageHFov error" / "SetImageVFov error".
  void SetImageHFov(double degrees);
  void SetImageVFov(double degrees);
  // Every photo's lens description becomes `info` clamped to its shown size.
  // "SetImageInfo error".
  void SetImageInfo(const ImageInfo& info);

  // ---- Features ----
  // -1 unknown photo, 1 a feature set is stored, 0 none.
  int32_t HasFeatures(const std::string& file_name) const;
  // Both sizes are first set to -1, -1. -1 unknown photo; 0 no set; 1: copies of the stored
  // features are appended to `out` and the sizes handed out.
  int32_t GetFeatures(const std::string& file_name, std::vector<FeaturePoint>& out,
                      FeatureSize& source_size, FeatureSize& work_size) const;
  // Stores the photo's set (replacing an earlier one): widths and heights are (source, work);
  // false for an unknown photo.
  bool SetFeatures(const std::string& file_name, std::vector<FeaturePoint> features,
                   const int32_t widths[2], const int32_t heights[2], const int32_t offsets[4],
                   int32_t turned);
  // Both sizes are first set to -1, -1; with a stored set the sizes, the four offsets and the
  // turned flag are handed out, otherwise offsets and flag stay as the caller left them.
  void GetFeatureImageSize(const std::string& file_name, FeatureSize& source_size,
                           FeatureSize& work_size, int32_t offsets[4], int32_t& turned) const;
  void DeleteFeatures(const std::string& file_name);
  void ClearFeatures();

  // ---- Match points ----
  // -1 when either photo is unknown, 0 when the pair has no record (output untouched in both
  // cases); 1: `out` is replaced by the pair's points, their left ends on `first`.
  int32_t GetMatchPoints(const std::string& first, const std::string& second,
                         std::vector<MatchPoint>& out) const;
  // Replaces the pair's points (left ends on `first`) or adds a record for the pair; false
  // when either photo is unknown. An empty list is kept as an empty record.
  bool SetMatchPoints(const std::string& first, const std::string& second,
                      const std::vector<MatchPoint>& points);
  // Drops the pair's record, whichever way round it is stored; false when there is none.
  bool RemoveMatchPoints(const std::string& first, const std::string& second);
  void ClearMatchPoints();
  // Appends a point to the pair of photos i and j (list indices): as given when the pair is
  // stored as (i, j), exchanged and with Dist 0 when stored as (j, i); a new record (i, j)
  // otherwise. Empties ParamList. "AddMatchPoint error".
  void AddMatchPoint(int32_t i, int32_t j, const MatchPoint& point);
  // Point k of the pair of photos i and j takes the point's SysOrUser and, with the flags, its
  // position on photo i (left) and on photo j (right). Empties ParamList, also without a pair.
  // "ModMatchPoint error".
  void ModMatchPoint(int32_t i, int32_t j, int32_t k, const MatchPoint& point, bool left,
                     bool right);
  // Removes the listed points (distinct, valid, any order) of the pair of photos i and j.
  // Empties ParamList, also without a pair. "DeletMatchPoint error".
  void DeleteMatchPoints(int32_t i, int32_t j, const std::vector<int32_t>& points);
  // Removes the automatic points (SysOrUser 0) of every pair of the photo, and the pairs left
  // without points. Nothing for an unknown photo.
  void RemoveSystemMatchPoints(const std::string& file_name);
  // Turns the photo's side of every point on it by a quarter turn of its shown picture.
  void RotateMatchPoints(const std::string& file_name, bool clockwise);

  // ---- Camera, shift, optimiser and common parameters ----
  // -1 unknown photo, 0 none stored (output untouched), 1 copied.
  int32_t GetImageParam(const std::string& file_name, ImageParam& out) const;
  // Overwrites or appends the photo's entry; false for an unknown photo.
  bool SetImageParam(const std::string& file_name, const ImageParam& param) override;
  std::size_t GetImageParamCount() const { return param_list_.size(); }
  void ClearImageParams() { param_list_.clear(); }
  // Copies the stored entry; output untouched for an unknown photo or when none is stored.
  void GetShiftParam(const std::string& file_name, ShiftParam& out) const;
  // Overwrites or appends the photo's entry; nothing for an unknown photo.
  void SetShiftParam(const std::string& file_name, const ShiftParam& param);
  std::size_t GetShiftParamCount() const { return shift_list_.size(); }

  OptimizerParams& GetOptimizerParams() { return optimizer_params_; }
  const OptimizerParams& GetOptimizerParams() const { return optimizer_params_; }
  void SetOptimizerParams(const OptimizerParams& params) override { optimizer_params_ = params; }
  void GetCommParam(CommParam& out) const { out = comm_param_; }
  const CommParam& GetCommParam() const { return comm_param_; }
  void SetCommParam(const CommParam& comm) override { comm_param_ = comm; }

  // Folder in which the alignment writes its working files (with its trailing '/').
  const std::string& GetWorkFolder() const { return work_folder_; }
  void SetWorkFolder(const std::string& folder) { work_folder_ = folder; }

  // ---- Mask files of the project ----
  // Saves the mask of every photo that has one as "<name>_mask.png" in `folder` (name: the
  // photo's file name without folder and extension); a later photo with the name of an earlier
  // one, masked or not, gets "<name>_<index>_mask.png". The file of a photo without mask is
  // deleted, so a mask removed since the last save stays removed.
  void SaveMasks(const std::string& folder) const;

  // ---- Project file (project_xml.cpp) ----
  // Appends ImageList, MatchPointList, ParamList, ShiftList and CommParam to `element`.
  void WriteXml(const ProjectXmlNode& element, const std::string& project_folder) const;
  // Fills an empty model from a DataModel element. A photo whose file is missing is dropped
  // with one warning for all of them in the log, and so are its match points and parameters;
  // LeftOutPhotos names them for the user. A ParamList with an entry of width and height 0
  // reads as empty.
  void ReadXml(const ProjectXmlNode& element, const std::string& project_folder);
  // The paths of the photos the last ReadXml left out, in the project's order.
  const std::vector<std::string>& LeftOutPhotos() const { return left_out_; }

  // The feature region size (source size) of the photo's stored set.
  bool GetFeatureRegionSize(const std::string& file_name, int32_t& width,
                            int32_t& height) const override;

 private:
  bool Knows(const std::string& file_name) const { return FindImage(file_name) >= 0; }
  void SetFovOfAll(double ImageInfo::*fov, double degrees, const char* error);
  const ImageFeatureSet* FindFeatureSet(const std::string& file_name) const;
  ImageFeatureSet* FindFeatureSet(const std::string& file_name);
  // The pair's record, and whether it is stored the other way round.
  const ImagePairMatches* FindPair(const std::string& first, const std::string& second,
                                   bool& exchanged) const;
  ImagePairMatches* FindPair(const std::string& first, const std::string& second,
                             bool& exchanged);

  std::vector<SourceImage> image_list_;
  std::vector<ImageFeatureSet> feature_list_;
  std::vector<ImagePairMatches> match_point_list_;
  std::vector<ImageParamEntry> param_list_;
  OptimizerParams optimizer_params_;
  std::vector<ShiftParamEntry> shift_list_;
  CommParam comm_param_;
  std::string work_folder_;
  std::vector<std::string> left_out_;
};

// Gives every record of `images` the mask that DataModel::SaveMasks wrote for it into
// `folder`: the file named by the same rule over the same list.
void LoadImageMasks(const std::vector<SourceImage>& images, const std::string& folder);
