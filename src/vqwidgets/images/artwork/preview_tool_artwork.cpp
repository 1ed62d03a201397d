// Pictures of the panorama image panel's tool bar (20 x 20, masked): the flat view (a framed
// landscape), the immersive view (a globe), the yaw/pitch/roll tool (a circular double arrow),
// the seam adjustment (two overlapping frames and the seam between them), exposure and
// contrast (a half-dark disc), defog (haze lines before a sun), the tripod removal (a tripod)
// and the panorama settings (a wide frame with arrows to both ends). Each comes as
// "<name>_normal" on the key colour, "<name>_hover" on a light face and "<name>_pressed" on a
// darker one.
#include <cmath>

#include "vqwidgets/images/artwork/artwork.h"

namespace VQ::Widgets::Artwork {

namespace {

constexpr int kSide = 20;
constexpr long kInk = 0x23456E;
constexpr long kAccent = 0xE07B00;

bool Near(double d, double width = 0.75) { return d <= width; }

bool InRect(double x, double y, double l, double t, double r, double b) {
  return x >= l && x <= r && y >= t && y <= b;
}

// The outline of the rectangle (l, t)-(r, b), `w` thick.
bool OnFrame(double x, double y, double l, double t, double r, double b, double w = 0.8) {
  return InRect(x, y, l - w, t - w, r + w, b + w) && !InRect(x, y, l + w, t + w, r - w, b - w);
}

long Flat(double x, double y) {
  if (OnFrame(x, y, 3, 5, 17, 15)) return kInk;
  // A mountain on the horizon and the sun above it.
  const double ridge = 14.5 - std::fmax(0.0, 5 - std::fabs(x - 8) * 1.1);
  if (InRect(x, y, 4, ridge, 16, 14.2)) return 0x3F8A4C;
  if (std::hypot(x - 13.5, y - 8) < 1.6) return kAccent;
  return -1;
}

long Immersive(double x, double y) {
  const double d = std::hypot(x - 10, y - 10);
  if (Near(std::fabs(d - 7.5))) return kInk;
  if (d > 7.5) return -1;
  const double equator = std::pow((x - 10) / 7.5, 2) + std::pow((y - 10) / 2.6, 2);
  const double meridian = std::pow((x - 10) / 3.0, 2) + std::pow((y - 10) / 7.5, 2);
  if (std::fabs(equator - 1) < 0.2 || std::fabs(meridian - 1) < 0.22) return kInk;
  return 0x8DB8F0;
}

long Ypr(double x, double y) {
  const double d = std::hypot(x - 10, y - 10);
  const double a = std::atan2(y - 10, x - 10);
  // Two arcs with a gap at each side, each ending in a head.
  const bool gap = std::fabs(std::sin(a)) < 0.3;
  if (Near(std::fabs(d - 6.5), 0.9) && !gap) return kInk;
  const double heads[2][3] = {{16.8, 8.2, -1}, {3.2, 11.8, 1}};
  for (const auto& h : heads) {
    const double dy = (y - h[1]) * h[2];
    if (dy >= 0 && dy <= 3 && std::fabs(x - h[0]) <= 2.4 - dy * 0.8) return kInk;
  }
  return std::hypot(x - 10, y - 10) < 1.8 ? kAccent : -1;
}

long Seams(double x, double y) {
  if (OnFrame(x, y, 2.5, 4, 12, 14)) return kInk;
  if (OnFrame(x, y, 8, 6, 17.5, 16)) return 0x3A7BD5;
  // The seam: a dashed line through the overlap.
  if (std::fabs(x - 10) < 0.8 && InRect(x, y, 9, 6, 11, 14) && std::fmod(y, 3) < 2) return kAccent;
  return -1;
}

long Contrast(double x, double y) {
  const double d = std::hypot(x - 10, y - 10);
  if (Near(std::fabs(d - 7), 0.8)) return kInk;
  if (d > 7) return -1;
  return x < 10 ? 0x202020 : 0xF2F2F2;
}

long Fog(double x, double y) {
  if (std::hypot(x - 13, y - 6.5) < 3.2) return kAccent;
  for (double row : {9.5, 12.5, 15.5}) {
    const double wave = row + 0.7 * std::sin(x * 0.9 + row);
    if (std::fabs(y - wave) < 0.8 && x > 2.5 && x < 17.5) return 0x7A8799;
  }
  return -1;
}

long Tripod(double x, double y) {
  if (InRect(x, y, 7, 2.5, 13, 6)) return kInk;  // the head
  const double legs[3][2] = {{3.5, 17.5}, {10, 17.5}, {16.5, 17.5}};
  for (const auto& leg : legs) {
    if (Near(SegmentDistance(x, y, 10, 6, leg[0], leg[1]), 0.8)) return kInk;
  }
  return -1;
}

long Type(double x, double y) {
  if (OnFrame(x, y, 4, 6.5, 16, 13.5)) return kInk;
  // Arrows out of both ends along the middle.
  if (std::fabs(y - 10) < 0.7 && (InRect(x, y, 1.5, 9, 4, 11) || InRect(x, y, 16, 9, 18.5, 11)))
    return kAccent;
  for (double tip : {1.0, 19.0}) {
    const double back = std::fabs(x - tip);
    if (back <= 2.2 && std::fabs(y - 10) <= back * 0.9) return kAccent;
  }
  if (InRect(x, y, 5.5, 8, 14.5, 12) && std::fmod(x, 3) < 1) return 0x8DB8F0;
  return -1;
}

// The face of a hover or pressed picture: a rounded square with a border.
long Face(double x, double y, long fill, long border) {
  const double inset = 0.5, radius = 3.5;
  const double cx = std::fmin(std::fmax(x, inset + radius), kSide - inset - radius);
  const double cy = std::fmin(std::fmax(y, inset + radius), kSide - inset - radius);
  const double d = std::hypot(x - cx, y - cy);
  if (d > radius) return -1;
  return d > radius - 1 ? border : fill;
}

void AddButton(std::vector<Picture>& out, const std::string& name, long (*icon)(double, double)) {
  out.push_back({name + "_normal", DrawShape(kSide, kSide, icon), true});
  out.push_back({name + "_hover", DrawShape(kSide, kSide, [icon](double x, double y) {
                   const long ink = icon(x, y);
                   return ink >= 0 ? ink : Face(x, y, 0xDCE9FA, 0x9DB9DE);
                 }), true});
  out.push_back({name + "_pressed", DrawShape(kSide, kSide, [icon](double x, double y) {
                   const long ink = icon(x, y);
                   return ink >= 0 ? ink : Face(x, y, 0xAFC8EC, 0x4A78B5);
                 }), true});
}

}  // namespace

void AddPreviewToolArtwork(std::vector<Picture>& out) {
  AddButton(out, "plat", Flat);
  AddButton(out, "immersive", Immersive);
  AddButton(out, "ypr", Ypr);
  AddButton(out, "seams", Seams);
  AddButton(out, "contrast", Contrast);
  AddButton(out, "fog", Fog);
  AddButton(out, "tripod", Tripod);
  AddButton(out, "type", Type);
}

}  // namespace VQ::Widgets::Artwork
