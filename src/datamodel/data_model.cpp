/*
 * Keeps the photos of a project and the data that hangs on them in plain vectors, searched from
 * front to back by file name. Feature sets, pair records and parameter entries refer to a photo by
 * name alone, not by index. The setters for these refuse a name that the photo list does not hold,
 * so a photo has to be appended before anything can be stored for it. The private finders return
 * pointers into the vectors, which hold only until that vector grows or shrinks.
 */
#include "datamodel/data_model.h"

#include <algorithm>
#include <stdexcept>
#include <utility>


namespace {

// Swaps the two positions and leaves the other fields of the point alone. Left (10, 20) and right
// (300, 40) become left (300, 40) and right (10, 20); a second call restores the point, so reading
// and writing can share it.
void Exchange(MatchPoint& p) {
  std::swap(p.Left_X, p.Right_X);
  std::swap(p.Left_Y, p.Right_Y);
}

}  // namespace

// Names are not compared here: a second record with a name already present is appended too, and
// lookups by name keep finding the first.
void DataModel::AppendImage(const SourceImage& image) { image_list_.push_back(image); }

SourceImage DataModel::GetImage(const std::string& file_name) const {
  const int32_t i = FindImage(file_name);
  return i >= 0 ? image_list_[static_cast<size_t>(i)] : SourceImage{};
}

// at() checks the index and throws std::out_of_range past the end.
SourceImage DataModel::GetImageAt(std::size_t index) const { return image_list_.at(index); }

int32_t DataModel::FindImage(const std::string& file_name) const {
  // An empty name counts as unknown even when the list holds a record with an empty name, so
  // nothing can be stored under it.
  if (file_name.empty()) return -1;
  for (size_t i = 0; i < image_list_.size(); ++i) {
    if (SameFileName(image_list_[i].FileName, file_name)) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t DataModel::GetEnabledCount() const {
  return static_cast<int32_t>(std::count_if(image_list_.begin(), image_list_.end(),
                                            [](const SourceImage& s) { return s.Enable; }));
}

void DataModel::GetEnabledImages(std::vector<SourceImage>& out) const {
  out.clear();
  for (const SourceImage& s : image_list_) {
    // Tested before Enable, so a disabled record without a name throws as well. `out` then keeps
    // the enabled records copied before it.
    if (s.FileName.empty()) throw std::runtime_error("hanlde error");
    if (s.Enable) out.push_back(s);
  }
}

const ImageFeatureSet* DataModel::FindFeatureSet(const std::string& file_name) const {
  for (const ImageFeatureSet& f : feature_list_) {
    if (SameFileName(f.FileName, file_name)) return &f;
  }
  return nullptr;
}

ImageFeatureSet* DataModel::FindFeatureSet(const std::string& file_name) {
  // as_const selects the const overload; without it this function would call itself. Casting const
  // away is sound because the object is not const here.
  return const_cast<ImageFeatureSet*>(std::as_const(*this).FindFeatureSet(file_name));
}

int32_t DataModel::HasFeatures(const std::string& file_name) const {
  if (!Knows(file_name)) return -1;
  return FindFeatureSet(file_name) ? 1 : 0;
}

int32_t DataModel::GetFeatures(const std::string& file_name, std::vector<FeaturePoint>& out,
                               FeatureSize& source_size, FeatureSize& work_size) const {
  // Reset before the first return, so sizes from an earlier call cannot pass for this photo's.
  source_size = FeatureSize{};
  work_size = FeatureSize{};
  if (!Knows(file_name)) return -1;
  const ImageFeatureSet* f = FindFeatureSet(file_name);
  if (!f) return 0;
  out.insert(out.end(), f->Features.begin(), f->Features.end());
  source_size = FeatureSize{f->SourceWidth, f->SourceHeight};
  work_size = FeatureSize{f->WorkWidth, f->WorkHeight};
  return 1;
}

// `widths` and `heights` must hold two values and `offsets` four. Widths {6000, 1500} with heights
// {4000, 1000} store a source of 6000 x 4000 and a work size of 1500 x 1000.
bool DataModel::SetFeatures(const std::string& file_name, std::vector<FeaturePoint> features,
                            const int32_t widths[2], const int32_t heights[2],
                            const int32_t offsets[4], int32_t turned) {
  if (!Knows(file_name)) return false;
  ImageFeatureSet* target = FindFeatureSet(file_name);
  if (!target) {
    feature_list_.emplace_back();
    // Taken after emplace_back, which may move the whole vector. A set that already exists keeps
    // its place and the spelling of its name.
    target = &feature_list_.back();
    target->FileName = file_name;
  }
  target->SourceWidth = widths[0];
  target->WorkWidth = widths[1];
  target->SourceHeight = heights[0];
  target->WorkHeight = heights[1];
  std::copy(offsets, offsets + 4, target->Offsets);
  target->Turned = turned;
  target->Features = std::move(features);
  return true;
}

void DataModel::GetFeatureImageSize(const std::string& file_name, FeatureSize& source_size,
                                    FeatureSize& work_size, int32_t offsets[4],
                                    int32_t& turned) const {
  source_size = FeatureSize{};
  work_size = FeatureSize{};
  const ImageFeatureSet* f = FindFeatureSet(file_name);
  if (!f) return;
  source_size = FeatureSize{f->SourceWidth, f->SourceHeight};
  work_size = FeatureSize{f->WorkWidth, f->WorkHeight};
  std::copy(f->Offsets, f->Offsets + 4, offsets);
  turned = f->Turned;
}

void DataModel::DeleteFeatures(const std::string& file_name) {
  // The photo must still be in the list; once it has left, this call does nothing.
  if (!Knows(file_name)) return;
  feature_list_.erase(std::remove_if(feature_list_.begin(), feature_list_.end(),
                                     [&](const ImageFeatureSet& f) {
                                       return SameFileName(f.FileName, file_name);
                                     }),
                      feature_list_.end());
}

void DataModel::ClearFeatures() { feature_list_.clear(); }

// Asks only for a stored set, not whether the photo is listed. On false, width and height stay as
// the caller left them.
bool DataModel::GetFeatureRegionSize(const std::string& file_name, int32_t& width,
                                     int32_t& height) const {
  const ImageFeatureSet* f = FindFeatureSet(file_name);
  if (!f) return false;
  width = f->SourceWidth;
  height = f->SourceHeight;
  return true;
}

// `exchanged` is written only when a record is found. The order as given is tested first, so a
// record of a photo with itself reports false.
const ImagePairMatches* DataModel::FindPair(const std::string& first, const std::string& second,
                                            bool& exchanged) const {
  for (const ImagePairMatches& m : match_point_list_) {
    if (SameFileName(m.LeftFileName, first) && SameFileName(m.RightFileName, second)) {
      exchanged = false;
      return &m;
    }
    if (SameFileName(m.LeftFileName, second) && SameFileName(m.RightFileName, first)) {
      exchanged = true;
      return &m;
    }
  }
  return nullptr;
}

ImagePairMatches* DataModel::FindPair(const std::string& first, const std::string& second,
                                      bool& exchanged) {
  return const_cast<ImagePairMatches*>(std::as_const(*this).FindPair(first, second, exchanged));
}

int32_t DataModel::GetMatchPoints(const std::string& first, const std::string& second,
                                  std::vector<MatchPoint>& out) const {
  if (!Knows(first) || !Knows(second)) return -1;
  bool exchanged = false;
  const ImagePairMatches* m = FindPair(first, second, exchanged);
  if (!m) return 0;
  out = m->Points;
  if (exchanged) {
    // Works on the caller's copy; the stored record keeps its own direction.
    for (MatchPoint& p : out) Exchange(p);
  }
  return 1;
}

bool DataModel::SetMatchPoints(const std::string& first, const std::string& second,
                               const std::vector<MatchPoint>& points) {
  if (!Knows(first) || !Knows(second)) return false;
  bool exchanged = false;
  ImagePairMatches* m = FindPair(first, second, exchanged);
  if (!m) {
    // A new record takes the caller's order, so its points need no exchange.
    match_point_list_.push_back(ImagePairMatches{first, second, points});
    return true;
  }
  m->Points = points;
  // An existing record keeps its direction and the points are turned to fit. With (A, B) stored,
  // setting (B, A) with Left_X 10 and Right_X 300 stores 300 and 10; GetMatchPoints for (B, A)
  // gives 10 and 300 again.
  if (exchanged) {
    for (MatchPoint& p : m->Points) Exchange(p);
  }
  return true;
}

bool DataModel::RemoveMatchPoints(const std::string& first, const std::string& second) {
  bool exchanged = false;
  const ImagePairMatches* m = FindPair(first, second, exchanged);
  if (!m) return false;
  // The pointer's distance from data() is the record's index, which erase needs as an iterator.
  // `m` must not be used afterwards.
  match_point_list_.erase(match_point_list_.begin() + (m - match_point_list_.data()));
  return true;
}

void DataModel::ClearMatchPoints() { match_point_list_.clear(); }

int32_t DataModel::GetImageParam(const std::string& file_name, ImageParam& out) const {
  if (!Knows(file_name)) return -1;
  for (const ImageParamEntry& e : param_list_) {
    if (SameFileName(e.FileName, file_name)) {
      out = e.Param;
      return 1;
    }
  }
  return 0;
}

bool DataModel::SetImageParam(const std::string& file_name, const ImageParam& param) {
  if (!Knows(file_name)) return false;
  for (ImageParamEntry& e : param_list_) {
    if (SameFileName(e.FileName, file_name)) {
      e.Param = param;
      return true;
    }
  }
  // Entries stand in the order they were first set, which need not be the order of the photo list.
  param_list_.push_back(ImageParamEntry{file_name, param});
  return true;
}

// Nothing tells the caller whether an entry was found, so `out` should hold usable defaults before
// the call.
void DataModel::GetShiftParam(const std::string& file_name, ShiftParam& out) const {
  if (!Knows(file_name)) return;
  for (const ShiftParamEntry& e : shift_list_) {
    if (SameFileName(e.FileName, file_name)) {
      out = e.Param;
      return;
    }
  }
}

void DataModel::SetShiftParam(const std::string& file_name, const ShiftParam& param) {
  if (!Knows(file_name)) return;
  for (ShiftParamEntry& e : shift_list_) {
    if (SameFileName(e.FileName, file_name)) {
      e.Param = param;
      return;
    }
  }
  shift_list_.push_back(ShiftParamEntry{file_name, param});
}
