#pragma once
// The log of a batch layout conversion: one text file per run in the run's folder, one record
// per task appended when the task's task-over event arrives. CR LF line ends, UTF-8 without a
// byte-order mark; the first record carries the start lines, the last the end line.
//
// Threads: the GUI thread (the dialog's task-over handler), or any one thread.
#include <wx/datetime.h>
#include <wx/string.h>

class vqTaskOverEvent;

namespace velquin {

// The record of one task, `now` giving the start time of the first record.
wxString TransactionLogRecord(const vqTaskOverEvent& event, const wxDateTime& now);

// Appends the record to the event's output folder + log file name (created when missing, with
// the default mode under the umask). False, with nothing written, when it cannot be opened.
bool AppendTransactionLogRecord(const vqTaskOverEvent& event, const wxDateTime& now);

}  // namespace velquin
