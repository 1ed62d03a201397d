// The data model's changes of photos, lens descriptions and match points.
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <utility>

#include "datamodel/data_model.h"

namespace {

// Swaps the two sides of a point in place. AddMatchPoint needs it when the pair is stored the
// other way round from the order the caller named the photos in.
void Exchange(MatchPoint& p) {
  std::swap(p.Left_X, p.Right_X);
  std::swap(p.Left_Y, p.Right_Y);
}

// Runs `body`; any failure becomes a runtime error with the operation's fixed text.
void Guarded(const char* text, const std::function<void()>& body) {
  // The original exception's type and text are dropped here, so callers see only `text`. Steps
  // that `body` finished before it threw are not rolled back.
  try {
    body();
  } catch (...) {
    throw std::runtime_error(text);
  }
}

}  // namespace

SourceImage DataModel::GetEnabledImage(int32_t n) const {
  // n counts down over the enabled photos only: with enable flags 1, 0, 1, n = 1 skips the second
  // photo and returns the third. A negative n, or one past the last enabled photo, gives a default
  // SourceImage.
  if (n < 0) return SourceImage{};
  for (const SourceImage& s : image_list_) {
    if (s.Enable && n-- == 0) return s;
  }
  return SourceImage{};
}

int32_t DataModel::FindEnabledImage(const std::string& file_name) const {
  // The reverse of GetEnabledImage: the result is the number of enabled photos in front of this
  // one. With flags 1, 0, 1 the third photo gives 1; a disabled or unknown photo gives -1.
  const int32_t i = FindImage(file_name);
  if (i < 0 || !image_list_[static_cast<size_t>(i)].Enable) return -1;
  return static_cast<int32_t>(std::count_if(image_list_.begin(), image_list_.begin() + i,
                                            [](const SourceImage& s) { return s.Enable; }));
}

void DataModel::EnableImages(const std::vector<int32_t>& indices, bool enable) {
  for (int32_t i : indices) {
    // Indices outside the list are skipped silently here, whereas the Guarded operations turn them
    // into an error.
    if (i >= 0 && static_cast<size_t>(i) < image_list_.size())
      image_list_[static_cast<size_t>(i)].Enable = enable;
  }
  param_list_.clear();
}

void DataModel::SetShiftImages(const std::vector<int32_t>& indices, bool shift) {
  if (indices.empty()) return;
  param_list_.clear();
  Guarded("Set Patch error", [&] {
    for (int32_t i : indices) {
      // A negative index becomes a huge size_t in the cast, so at() throws for it as it does for
      // one past the end.
      SourceImage& s = image_list_.at(static_cast<size_t>(i));
      s.Shift = shift;
      RemoveSystemMatchPoints(s.FileName);
    }
  });
}

void DataModel::SortImage(const std::vector<std::string>& file_names) {
  param_list_.clear();
  Guarded("SortImage error", [&] {
    // The new list is built apart and moved in at the end, so a failure in the loop leaves
    // image_list_ as it was. A photo that file_names omits is gone afterwards, and one named twice
    // appears twice.
    std::vector<SourceImage> sorted;
    sorted.reserve(file_names.size());
    for (const std::string& name : file_names) sorted.push_back(GetImage(name));
    image_list_ = std::move(sorted);
  });
}

void DataModel::DeleteImage(const std::vector<int32_t>& indices) {
  Guarded("DeleteImage error", [&] {
    std::vector<int32_t> sorted = indices;
    std::sort(sorted.begin(), sorted.end());
    param_list_.clear();
    // Goes from the highest index down, because each erase shifts the photos behind it: for 1 and
    // 3, photo 3 goes first and index 1 still fits. The indices must be distinct; a repeated one
    // would hit the photo that moved into the freed slot.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
      const size_t i = static_cast<size_t>(*it);
      DeleteFeatures(image_list_.at(i).FileName);
      // Every pair, not only the deleted photo's: the points are found again with the others.
      match_point_list_.clear();
      image_list_.erase(image_list_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  });
}

void DataModel::CWImage(const std::vector<int32_t>& indices) {
  param_list_.clear();
  Guarded("CWImage error", [&] {
    for (int32_t i : indices) {
      const std::string name = image_list_.at(static_cast<size_t>(i)).FileName;
      DeleteFeatures(name);
      // Must run before Rotate: it turns the points with the shown width and height the photo had
      // before the turn. After Rotate those two would already describe the turned picture.
      RotateMatchPoints(name, true);
      image_list_.at(static_cast<size_t>(i)).Rotate(true);
    }
  });
}

void DataModel::CCWImage(const std::vector<int32_t>& indices) {
  param_list_.clear();
  Guarded("CCWImage error", [&] {
    for (int32_t i : indices) {
      const std::string name = image_list_.at(static_cast<size_t>(i)).FileName;
      DeleteFeatures(name);
      RotateMatchPoints(name, false);
      image_list_.at(static_cast<size_t>(i)).Rotate(false);
    }
  });
}

void DataModel::SetCenterRadius(int32_t index, int32_t center_x, int32_t center_y,
                                int32_t radius) {
  SourceImage& s = image_list_.at(static_cast<size_t>(index));
  // The values are clamped on a copy against the photo's shown size, so the stored Info never
  // holds an unclamped circle.
  ImageInfo info = s.Info;
  info.Center_X = center_x;
  info.Center_Y = center_y;
  info.Radius = radius;
  info.Clamp(s.ShownWidth(), s.ShownHeight());
  s.Info = info;
  Guarded("SetCenterRadius error", [&] {
    const std::string name = image_list_.at(static_cast<size_t>(index)).FileName;
    DeleteFeatures(name);
    RemoveSystemMatchPoints(name);
    param_list_.clear();
  });
}

void DataModel::SetFovOfAll(double ImageInfo::*fov, double degrees, const char* error) {
  Guarded(error, [&] {
    // `fov` is a pointer to member, so one loop serves both HFov and VFov. System match points go
    // along with the features, while points with a nonzero SysOrUser stay.
    for (SourceImage& s : image_list_) {
      s.Info.*fov = degrees;
      DeleteFeatures(s.FileName);
      RemoveSystemMatchPoints(s.FileName);
    }
    param_list_.clear();
  });
}

void DataModel::SetImageHFov(double degrees) {
  SetFovOfAll(&ImageInfo::HFov, degrees, "SetImageHFov error");
}

void DataModel::SetImageVFov(double degrees) {
  SetFovOfAll(&ImageInfo::VFov, degrees, "SetImageVFov error");
}

void DataModel::SetImageInfo(const ImageInfo& info) {
  Guarded("SetImageInfo error", [&] {
    for (SourceImage& s : image_list_) {
      // Each photo starts again from the caller's values, since the clamp depends on its own size;
      // reusing one copy would carry a small photo's limits over to a larger one.
      ImageInfo clamped = info;
      clamped.Clamp(s.ShownWidth(), s.ShownHeight());
      s.Info = clamped;
      DeleteFeatures(s.FileName);
      RemoveSystemMatchPoints(s.FileName);
    }
    param_list_.clear();
  });
}

void DataModel::AddMatchPoint(int32_t i, int32_t j, const MatchPoint& point) {
  param_list_.clear();
  Guarded("AddMatchPoint error", [&] {
    const std::string a = image_list_.at(static_cast<size_t>(i)).FileName;
    const std::string b = image_list_.at(static_cast<size_t>(j)).FileName;
    bool exchanged = false;
    // FindPair also finds the pair stored as (b, a) and then sets `exchanged`. A new pair is
    // stored only if neither order exists, which keeps one entry for two photos.
    ImagePairMatches* m = FindPair(a, b, exchanged);
    if (!m) {
      match_point_list_.push_back(ImagePairMatches{a, b, {point}});
      // Leaves the lambda only; the point went in with the new pair.
      return;
    }
    MatchPoint p = point;
    if (exchanged) {
      Exchange(p);
      // Dist is reset only for an exchanged point; otherwise the caller's value is stored.
      p.Dist = 0;
    }
    m->Points.push_back(p);
  });
}

void DataModel::ModMatchPoint(int32_t i, int32_t j, int32_t k, const MatchPoint& point, bool left,
                              bool right) {
  param_list_.clear();
  Guarded("ModMatchPoint error", [&] {
    const std::string a = image_list_.at(static_cast<size_t>(i)).FileName;
    const std::string b = image_list_.at(static_cast<size_t>(j)).FileName;
    bool exchanged = false;
    ImagePairMatches* m = FindPair(a, b, exchanged);
    // Two photos without a stored pair are no error, but a bad k in an existing pair is one.
    if (!m) return;
    MatchPoint& p = m->Points.at(static_cast<size_t>(k));
    // Changes for either side, even when both `left` and `right` are false. Dist is left alone.
    p.SysOrUser = point.SysOrUser;
    // Photo i's side is the stored right side of a pair stored as (j, i).
    if (left) {
      (exchanged ? p.Right_X : p.Left_X) = point.Left_X;
      (exchanged ? p.Right_Y : p.Left_Y) = point.Left_Y;
    }
    if (right) {
      (exchanged ? p.Left_X : p.Right_X) = point.Right_X;
      (exchanged ? p.Left_Y : p.Right_Y) = point.Right_Y;
    }
  });
}

void DataModel::DeleteMatchPoints(int32_t i, int32_t j, const std::vector<int32_t>& points) {
  Guarded("DeletMatchPoint error", [&] {
    std::vector<int32_t> sorted = points;
    std::sort(sorted.begin(), sorted.end());
    const std::string a = image_list_.at(static_cast<size_t>(i)).FileName;
    const std::string b = image_list_.at(static_cast<size_t>(j)).FileName;
    bool exchanged = false;
    ImagePairMatches* m = FindPair(a, b, exchanged);
    if (m && !sorted.empty()) {
      // Highest index first, so the erases do not move the points still to be deleted: for 1 and
      // 3, point 3 goes before point 1. A pair that becomes empty stays in the list.
      for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        if (*it < 0 || static_cast<size_t>(*it) >= m->Points.size())
          throw std::out_of_range("point index");
        m->Points.erase(m->Points.begin() + *it);
      }
    }
    param_list_.clear();
  });
}

void DataModel::RemoveSystemMatchPoints(const std::string& file_name) {
  // A name that is not in the list returns early and leaves every pair alone, so the photo must
  // still be listed when its points are to go.
  if (!Knows(file_name)) return;
  auto ofPhoto = [&](const ImagePairMatches& m) {
    return SameFileName(m.LeftFileName, file_name) || SameFileName(m.RightFileName, file_name);
  };
  for (ImagePairMatches& m : match_point_list_) {
    if (!ofPhoto(m)) continue;
    m.Points.erase(std::remove_if(m.Points.begin(), m.Points.end(),
                                  [](const MatchPoint& p) { return p.SysOrUser == 0; }),
                   m.Points.end());
  }
  // Runs after the points were removed, so it sees which pairs became empty. Only pairs of this
  // photo are dropped; empty pairs of other photos stay.
  match_point_list_.erase(
      std::remove_if(match_point_list_.begin(), match_point_list_.end(),
                     [&](const ImagePairMatches& m) { return ofPhoto(m) && m.Points.empty(); }),
      match_point_list_.end());
}

void DataModel::RotateMatchPoints(const std::string& file_name, bool clockwise) {
  const SourceImage s = GetImage(file_name);
  const double ws = Knows(file_name) ? s.ShownWidth() : 0;
  const double hs = Knows(file_name) ? s.ShownHeight() : 0;
  auto turn = [&](double& x, double& y) {
    // x is overwritten before y is computed, so its old value is kept, cut to a whole number. In a
    // 400 x 300 picture the point (100.7, 50) becomes (250, 100) clockwise and (50, 300)
    // counter-clockwise.
    const double tx = std::trunc(x);
    if (clockwise) {
      x = hs - y;
      y = tx;
    } else {
      x = y;
      y = ws - tx;
    }
  };
  for (ImagePairMatches& m : match_point_list_) {
    const bool left = SameFileName(m.LeftFileName, file_name);
    const bool right = SameFileName(m.RightFileName, file_name);
    for (MatchPoint& p : m.Points) {
      if (left) turn(p.Left_X, p.Left_Y);
      if (right) turn(p.Right_X, p.Right_Y);
    }
  }
}
