#pragma once
// CaptionBarStyle: the look of a fold panel bar's caption (four gradient colours, the caption
// colour, the caption font and the caption style), each attribute with a flag that says it was
// set. A value record, copied freely.
#include <wx/colour.h>
#include <wx/font.h>

namespace VQ::Widgets {

class CaptionBarStyle {
 public:
  CaptionBarStyle() = default;

  // Clears all seven flags and sets the style to 1.
  void Clear();
  // Copies from `other` only the attributes whose flag is set there, and sets those flags.
  void Merge(const CaptionBarStyle& other);

  void SetFirstColour(const wxColour& colour);
  const wxColour& GetFirstColour() const { return first_; }
  bool FirstColourUsed() const { return first_set_; }
  void SetSecondColour(const wxColour& colour);
  const wxColour& GetSecondColour() const { return second_; }
  bool SecondColourUsed() const { return second_set_; }
  void SetThirdColour(const wxColour& colour);
  const wxColour& GetThirdColour() const { return third_; }
  bool ThirdColourUsed() const { return third_set_; }
  void SetFourthColour(const wxColour& colour);
  const wxColour& GetFourthColour() const { return fourth_; }
  bool FourthColourUsed() const { return fourth_set_; }
  // The fifth colour: the caption text's colour.
  void SetCaptionColour(const wxColour& colour);
  const wxColour& GetCaptionColour() const { return caption_colour_; }
  bool CaptionColourUsed() const { return caption_colour_set_; }
  void SetCaptionFont(const wxFont& font);
  const wxFont& GetCaptionFont() const { return font_; }
  bool CaptionFontUsed() const { return font_set_; }
  // 1 two-part vertical gradient, 2 horizontal gradient, 3 single colour (the older bar has
  // its own values, see wxCaptionBar).
  void SetCaptionStyle(int style);
  int GetCaptionStyle() const { return style_; }
  bool CaptionStyleUsed() const { return style_set_; }

 private:
  bool first_set_ = false, second_set_ = false, third_set_ = false, fourth_set_ = false;
  bool caption_colour_set_ = false, font_set_ = false, style_set_ = false;
  wxFont font_;
  wxColour first_, second_, third_, fourth_, caption_colour_;
  int style_ = 1;
};

}  // namespace VQ::Widgets
