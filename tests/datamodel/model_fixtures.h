#pragma once
// Records for the data-model tests.
#include <string>

#include "datamodel/data_model.h"

namespace ModelTest {

// An enabled 8-bit photo record of the given stored size and orientation.
inline SourceImage Photo(const std::string& name, int w = 4000, int h = 3000,
                         int orientation = 1) {
  SourceImage s;
  s.FileName = name;
  s.Enable = true;
  s.Orientation = orientation;
  s.BitDepth = 8;
  s.Rect = ImageRect{0, 0, w, h};
  return s;
}

inline MatchPoint Point(double lx, double ly, double rx, double ry, int user = 0,
                        float dist = 0) {
  MatchPoint p;
  p.Left_X = lx;
  p.Left_Y = ly;
  p.Right_X = rx;
  p.Right_Y = ry;
  p.SysOrUser = user;
  p.Dist = dist;
  return p;
}

}  // namespace ModelTest
