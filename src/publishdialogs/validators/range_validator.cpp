/*
 * Filters key presses in a numeric field: OnChar hands the typed character, the current text and
 * the selection to RangeCharVerdict, then lets the key through or swallows it.
 */
#include "publishdialogs/validators/range_validator.h"

#include <wx/event.h>
#include <wx/textentry.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "publishdialogs/model/range_rules.h"

namespace PD = VQ::PublishDialogs;

wxBEGIN_EVENT_TABLE(RangeValidator, wxValidator)
  EVT_CHAR(RangeValidator::OnChar)
wxEND_EVENT_TABLE()

RangeValidator::RangeValidator(double minimum, double maximum, double* value)
    : minimum_(minimum), maximum_(maximum), value_(value) {}

RangeValidator::RangeValidator(const RangeValidator& other)
    : wxValidator(), minimum_(other.minimum_), maximum_(other.maximum_), value_(other.value_) {
  // The base is default-constructed above, so its state, the validated window included, has to be
  // copied explicitly.
  Copy(other);
}

// wxWidgets attaches a clone to the control, so the caller's object may be a temporary.
wxObject* RangeValidator::Clone() const { return new RangeValidator(*this); }

void RangeValidator::OnChar(wxKeyEvent& event) {
  wxWindow* window = GetWindow();
  auto* entry = window ? dynamic_cast<wxTextEntry*>(window) : nullptr;
  if (!entry) {
    event.Skip();
    return;
  }
  const wxChar unicode = event.GetUnicodeKey();
  // Keys without a character, such as the arrows, become -1.
  const long character = unicode == WXK_NONE ? -1 : static_cast<long>(unicode);
  long from = 0, to = 0;
  entry->GetSelection(&from, &to);
  switch (PD::RangeCharVerdict(character, entry->GetValue(), from, to, minimum_, maximum_)) {
    case PD::RangeKey::PassOn:
    case PD::RangeKey::Accept:
      event.Skip();
      break;
    case PD::RangeKey::Reject:
      // Without Skip the key goes no further and the text stays unchanged.
      if (!wxValidator::IsSilent()) wxBell();
      break;
  }
}
