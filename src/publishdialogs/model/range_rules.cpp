/*
 * Judges each key by the text it would produce, not by the character alone. RangeCharVerdict
 * splices the character over the selection and hands the whole candidate to RangeAllowsText, so
 * one test covers typing at the end, in the middle and over a selection. Neither function keeps
 * state.
 */
#include "publishdialogs/model/range_rules.h"

#include <algorithm>
#include <cmath>

namespace VQ::PublishDialogs {

namespace {

bool IsNumberChar(long c) { return (c >= '0' && c <= '9') || c == ',' || c == '-' || c == '.'; }

}  // namespace

bool RangeAllowsText(const wxString& text, double minimum, double maximum) {
  if (text.empty()) return true;
  int separators = 0;
  bool digits = false;
  for (std::size_t i = 0; i < text.length(); ++i) {
    const wxUniChar c = text[i];
    if (c == '-') {
      if (i != 0 || !(minimum < 0)) return false;
    } else if (c == ',' || c == '.') {
      if (++separators > 1) return false;
    } else if (c >= '0' && c <= '9') {
      digits = true;
    } else {
      return false;
    }
  }
  if (!digits) return true;  // "-", ".", "-,": a number being typed
  wxString number = text;
  number.Replace(",", ".");
  // "5." and ".5" read as numbers; a trailing separator is still being typed.
  if (number.EndsWith(".")) number += "0";
  // The missing zero goes after a leading minus sign: ".5" becomes "0.5" and "-.5" becomes "-0.5".
  if (number.StartsWith(".") || number.StartsWith("-.")) number.insert(number[0] == '-' ? 1 : 0, "0");
  double value = 0;
  if (!number.ToCDouble(&value) || !std::isfinite(value)) return false;
  // Widening the range to 0 lets short prefixes pass: with 10 to 50, "1" is accepted on the way to
  // "15". Passing therefore does not prove that the number has reached the minimum.
  return value >= std::min(minimum, 0.0) && value <= std::max(maximum, 0.0);
}

RangeKey RangeCharVerdict(long character, const wxString& text, long from, long to,
                          double minimum, double maximum) {
  if (character < 0x20 || character == 0x7F) return RangeKey::PassOn;
  if (!IsNumberChar(character)) return RangeKey::Reject;
  const long length = static_cast<long>(text.length());
  // The order matters: `to` is clamped against the clamped `from`, so a reversed selection such as
  // (2, 1) becomes an insertion at 2.
  from = std::clamp(from, 0L, length);
  to = std::clamp(to, from, length);
  wxString candidate = text.Left(static_cast<size_t>(from));
  candidate += wxUniChar(static_cast<unsigned>(character));
  candidate += text.Mid(static_cast<size_t>(to));
  return RangeAllowsText(candidate, minimum, maximum) ? RangeKey::Accept : RangeKey::Reject;
}

}  // namespace VQ::PublishDialogs
