#pragma once
// The per-pixel test shared by the photo projections: panorama position to photo pixel,
// with the image-circle test of the circular lens kinds and inclusive bounds on the photo.
// And the half-turned second mapping tried when the first cannot reach a direction, and the
// mapping of a whole window with its per-column and per-row parts computed once.
// Inline; re-entrant; the records are only read.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "panocoordstrans/panocoordstrans.h"

namespace VQ::Render::detail {

// Columns of a row the projection loops map together (WindowMapping::MapSpan).
constexpr int kSpanColumns = 128;

// What MapSpan found for a column.
enum SpanState : unsigned char { kOutside = 0, kMapped = 1, kAskMap = 2 };

// The vector form of the common case (photo_mapping_span.cpp): a rectilinear photo without
// tilt and with both scales set, on separable terms. Lanes it cannot settle are kAskMap.
bool RectilinearSpanAvailable();
void MapRectilinearSpan(const ProjParams& proj, const ImageParams& photo, const double* lonSine,
                        const double* lonCosine, const ProjParams::AngleTerms& latitude, int n,
                        double* u, double* v, unsigned char* state);

// A mapped point (u, v), relative to the photo's centre, made an absolute photo pixel
// position; false when it lies outside the image circle or the photo.
inline bool PlaceInPhoto(const ImageParams& photo, double& u, double& v) {
  if ((photo.type == VQ::Camera::kCircularFisheye || photo.type == VQ::Camera::kDrumFisheye) &&
      !(u * u + v * v < photo.circle_radius2))
    return false;
  u += photo.circle_cx;
  v += photo.circle_cy;
  return u >= 0.0 && u <= static_cast<double>(photo.width) - 1.0 && v >= 0.0 &&
         v <= static_cast<double>(photo.height) - 1.0;
}

// (X, Y) relative to the panorama centre; (u, v) become absolute photo pixel positions.
inline bool MapToPhoto(const ProjParams& proj, const ImageParams& photo, double X, double Y,
                       double& u, double& v) {
  if (!proj.PanoToImage(X, Y, u, v, true)) return false;
  return PlaceInPhoto(photo, u, v);
}

// The photo turned by 180 degrees of yaw, with the transform to it. A yaw turn is a
// horizontal move by half a turn of panorama columns (pi times the panorama distance), so the
// turned copy is asked about the column half a turn away, which is where it sees the same
// direction.
struct HalfTurnMapping {
  ImageParams photo;
  ProjParams proj;
  double halfTurn = 0;
  double TurnedX(double X) const {
    const double x = X + halfTurn;
    return x > halfTurn ? x - 2.0 * halfTurn : x;
  }
};

// Prepares the turned mapping for photos whose description asks for it (first field set) on
// panoramas where a yaw turn is a column shift (equirectangular, cylindrical).
inline bool PrepareHalfTurn(const ImageParams& photo, const ImageParams& pano,
                            const ProjParams& proj, HalfTurnMapping& out) {
  if (photo.tilt_enabled == 0) return false;
  if (pano.type != VQ::Camera::kEquirectangular && pano.type != VQ::Camera::kCylindrical)
    return false;
  out.photo = photo;
  out.photo.yaw += 180.0;
  pano.InitProjParams(out.photo, out.proj, 0);
  out.halfTurn = VQ::Camera::kPi * proj.distance;
  return true;
}

// The mapping of a window of panorama pixels to one photo, as MapToPhoto gives it pixel by
// pixel (the half-turned copy asked where the photo itself cannot reach), with the parts that
// depend on a column alone or a row alone computed once per column and once per row where the
// panorama allows (ProjParams::HasSeparableTerms). Window column i stands at X = columnX(i)
// and a row at Y, both relative to the panorama centre; `halfTurn` false leaves the turned copy
// out (MapToPhoto alone). Prepare on one thread; Map from any number of threads.
class WindowMapping {
 public:
  struct Row {
    double Y = 0;
    ProjParams::AngleTerms latitude, turnedLatitude;
  };

  template <class ColumnX>
  WindowMapping(const ProjParams& proj, const ImageParams& photo, const ImageParams& pano,
                int columns, ColumnX columnX, bool halfTurn = true)
      : proj_(proj), photo_(photo) {
    hasTurn_ = halfTurn && PrepareHalfTurn(photo, pano, proj, turn_);
    separable_ = proj.HasSeparableTerms() && (!hasTurn_ || turn_.proj.HasSeparableTerms());
    const std::size_t n = static_cast<std::size_t>(std::max(columns, 0));
    x_.resize(n);
    if (separable_) {
      longitudes_.resize(n);
      if (hasTurn_) turnedLongitudes_.resize(n);
    }
    for (std::size_t k = 0; k < n; ++k) {
      const double X = columnX(static_cast<int>(k));
      x_[k] = X;
      if (!separable_) continue;
      longitudes_[k] = proj.ColumnTerms(X);
      if (hasTurn_) turnedLongitudes_[k] = turn_.proj.ColumnTerms(turn_.TurnedX(X));
    }
    vector_ = separable_ && proj.image_type == VQ::Camera::kRectilinear && proj.tilt_on == 0 &&
              proj.scale_x != 0.0 && proj.scale_y != 0.0 &&
              photo.type != VQ::Camera::kCircularFisheye &&
              photo.type != VQ::Camera::kDrumFisheye && RectilinearSpanAvailable();
    if (vector_) {
      lonSine_.resize(n);
      lonCosine_.resize(n);
      for (std::size_t k = 0; k < n; ++k) {
        lonSine_[k] = longitudes_[k].sine;
        lonCosine_[k] = longitudes_[k].cosine;
      }
    }
  }

  Row MakeRow(double Y) const {
    Row r;
    r.Y = Y;
    if (separable_) {
      r.latitude = proj_.RowTerms(Y);
      if (hasTurn_) r.turnedLatitude = turn_.proj.RowTerms(Y);
    }
    return r;
  }

  // Any column X of the row (its terms computed on the spot): the same as Map there.
  bool MapAt(const Row& row, double X, double& u, double& v) const {
    if (separable_) {
      if (proj_.ImageFromTermsFacing(proj_.ColumnTerms(X), row.latitude, u, v, true) &&
          PlaceInPhoto(photo_, u, v))
        return true;
      if (!hasTurn_) return false;
      return turn_.proj.ImageFromTermsFacing(turn_.proj.ColumnTerms(turn_.TurnedX(X)),
                                             row.turnedLatitude, u, v, true) &&
             PlaceInPhoto(turn_.photo, u, v);
    }
    if (MapToPhoto(proj_, photo_, X, row.Y, u, v)) return true;
    return hasTurn_ && MapToPhoto(turn_.proj, turn_.photo, turn_.TurnedX(X), row.Y, u, v);
  }

  // Columns i0 .. i0 + n - 1 of the row at once: state[k] kMapped with (u[k], v[k]) where Map
  // gives true and that position, kOutside where it gives false.
  void MapSpan(const Row& row, int i0, int n, double* u, double* v, unsigned char* state) const {
    if (!vector_) {
      for (int k = 0; k < n; ++k) state[k] = Map(row, i0 + k, u[k], v[k]) ? kMapped : kOutside;
      return;
    }
    MapRectilinearSpan(proj_, photo_, lonSine_.data() + i0, lonCosine_.data() + i0, row.latitude,
                       n, u, v, state);
    for (int k = 0; k < n; ++k)
      if (state[k] == kAskMap || (state[k] == kOutside && hasTurn_))
        state[k] = Map(row, i0 + k, u[k], v[k]) ? kMapped : kOutside;
  }

  // fn(i, u, v) for each column i in [first, last) of the row that Map places in the photo,
  // in column order, the columns mapped kSpanColumns at a time; with `wanted` (indexed by
  // column), only for the columns it flags, each group mapped from its first flagged column to
  // its last.
  template <class Fn>
  void ForEachMapped(const Row& row, int first, int last, const char* wanted, Fn fn) const {
    double u[kSpanColumns], v[kSpanColumns];
    unsigned char state[kSpanColumns];
    for (int c0 = first; c0 < last; c0 += kSpanColumns) {
      int a = c0, b = std::min(last, c0 + kSpanColumns);
      if (wanted) {
        while (a < b && !wanted[a]) ++a;
        while (b > a && !wanted[b - 1]) --b;
      }
      if (a == b) continue;
      MapSpan(row, a, b - a, u, v, state);
      for (int i = a; i < b; ++i)
        if (state[i - a] == kMapped && (!wanted || wanted[i])) fn(i, u[i - a], v[i - a]);
    }
  }

  // Window column i of the row: the photo position (u, v), or false.
  bool Map(const Row& row, int i, double& u, double& v) const {
    const std::size_t k = static_cast<std::size_t>(i);
    if (separable_) {
      if (proj_.ImageFromTermsFacing(longitudes_[k], row.latitude, u, v, true) &&
          PlaceInPhoto(photo_, u, v))
        return true;
      if (!hasTurn_) return false;
      return turn_.proj.ImageFromTermsFacing(turnedLongitudes_[k], row.turnedLatitude, u, v,
                                             true) &&
             PlaceInPhoto(turn_.photo, u, v);
    }
    const double X = x_[k];
    if (MapToPhoto(proj_, photo_, X, row.Y, u, v)) return true;
    return hasTurn_ && MapToPhoto(turn_.proj, turn_.photo, turn_.TurnedX(X), row.Y, u, v);
  }

 private:
  const ProjParams& proj_;
  const ImageParams& photo_;
  HalfTurnMapping turn_;
  bool hasTurn_ = false;
  bool separable_ = false;
  bool vector_ = false;  // MapSpan takes the vector form
  std::vector<double> x_;
  std::vector<double> lonSine_, lonCosine_;  // the longitudes' terms apart, for MapSpan
  std::vector<ProjParams::AngleTerms> longitudes_, turnedLongitudes_;
};

}  // namespace VQ::Render::detail
