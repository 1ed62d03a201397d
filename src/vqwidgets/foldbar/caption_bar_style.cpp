/*
 * Pairs each value with a flag that its setter raises, so a caller can tell a chosen value from a
 * leftover one. Merge goes through those same setters, which lays a partly filled style over
 * another without erasing what the first leaves unset.
 */
#include "vqwidgets/foldbar/caption_bar_style.h"

namespace VQ::Widgets {

// Colours and font keep their old values here; their lowered flags alone say that they no longer
// count.
void CaptionBarStyle::Clear() {
  first_set_ = second_set_ = third_set_ = fourth_set_ = false;
  caption_colour_set_ = font_set_ = style_set_ = false;
  style_ = 1;
}

// If `other` has just its second colour set, this record's second colour changes and the rest,
// flags included, stays.
void CaptionBarStyle::Merge(const CaptionBarStyle& other) {
  if (other.first_set_) SetFirstColour(other.first_);
  if (other.second_set_) SetSecondColour(other.second_);
  if (other.third_set_) SetThirdColour(other.third_);
  if (other.fourth_set_) SetFourthColour(other.fourth_);
  if (other.caption_colour_set_) SetCaptionColour(other.caption_colour_);
  if (other.font_set_) SetCaptionFont(other.font_);
  if (other.style_set_) SetCaptionStyle(other.style_);
}

void CaptionBarStyle::SetFirstColour(const wxColour& colour) {
  first_ = colour;
  first_set_ = true;
}

void CaptionBarStyle::SetSecondColour(const wxColour& colour) {
  second_ = colour;
  second_set_ = true;
}

void CaptionBarStyle::SetThirdColour(const wxColour& colour) {
  third_ = colour;
  third_set_ = true;
}

void CaptionBarStyle::SetFourthColour(const wxColour& colour) {
  fourth_ = colour;
  fourth_set_ = true;
}

void CaptionBarStyle::SetCaptionColour(const wxColour& colour) {
  caption_colour_ = colour;
  caption_colour_set_ = true;
}

void CaptionBarStyle::SetCaptionFont(const wxFont& font) {
  font_ = font;
  font_set_ = true;
}

void CaptionBarStyle::SetCaptionStyle(int style) {
  style_ = style;
  style_set_ = true;
}

}  // namespace VQ::Widgets
