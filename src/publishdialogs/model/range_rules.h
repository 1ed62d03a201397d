#pragma once
// The typing filter of RangeValidator apart from its window: which keys a numeric field takes.
// Control and navigation keys pass on; of the printable characters only digits, ",", "-" and
// "." are typed, and only when the text they make still passes the range test.
//
// The range test lets through what can still become a number in the range while it is being
// typed: the empty text, a lone "-" or decimal separator, and numbers between min(minimum, 0)
// and max(maximum, 0) (a prefix of a number in range never lies further from 0). A minus sign
// only at the start and only when the minimum is negative; one decimal separator, "," or ".".
// Any thread.
#include <wx/string.h>

namespace VQ::PublishDialogs {

enum class RangeKey {
  PassOn,  // not a printable character: the field handles it as usual
  Accept,  // typed
  Reject,  // swallowed
};

// `character` is the key's character, or a negative value for a key without one (arrows,
// function keys); the text and the selection [from, to) it replaces.
RangeKey RangeCharVerdict(long character, const wxString& text, long from, long to,
                          double minimum, double maximum);
bool RangeAllowsText(const wxString& text, double minimum, double maximum);

}  // namespace VQ::PublishDialogs
