#pragma once
// RangeValidator: the typing filter of a numeric text field with a range. Control and
// navigation keys pass on; of the printable characters only digits, ",", "-" and "." are typed,
// and only when the text they make can still become a number in the range
// (VQ::PublishDialogs::RangeCharVerdict). Like the dialogs' other text validators it only
// filters: it validates nothing and transfers nothing (the dialogs check and move their values
// themselves), though it keeps the value target it was given. GUI thread only.
#include <wx/validate.h>

class wxKeyEvent;

class RangeValidator : public wxValidator {
 public:
  RangeValidator(double minimum = 0.0, double maximum = 0.0, double* value = nullptr);
  // The same validated window, range and value target.
  RangeValidator(const RangeValidator& other);
  wxObject* Clone() const override;

  bool Validate(wxWindow*) override { return true; }
  bool TransferToWindow() override { return true; }
  bool TransferFromWindow() override { return true; }

  void OnChar(wxKeyEvent& event);

  double GetMinimum() const { return minimum_; }
  double GetMaximum() const { return maximum_; }
  double* GetValueTarget() const { return value_; }

 private:
  double minimum_;
  double maximum_;
  double* value_;  // not owned

  wxDECLARE_EVENT_TABLE();
};
