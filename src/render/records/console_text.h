#pragma once
// Colour of the diagnostic lines that the render stages print to standard output, and the
// in-place progress texts that overwrite themselves. Only a terminal gets the colour codes;
// redirected output (the render log) keeps the plain text.
//
// Threads: any; the codes of concurrent callers may interleave like their lines do.

namespace VQ::Render {

enum class ConsoleColour { kBrightWhite, kBrightYellow, kBrightRed, kBrightGreen,
                           kBrightMagenta, kBrightBlue, kBrightCyan };

// kBrightWhite returns to the terminal's normal text.
void SetConsoleColour(ConsoleColour colour);

// Erases the last `count` characters of an in-place progress text: that many backspaces.
void EraseConsoleText(int count);

// Ends the line of in-place progress texts when it goes out of scope, whichever way, so that
// the lines printed after it start on a line of their own.
class ConsoleLineEnd {
 public:
  ConsoleLineEnd() = default;
  ~ConsoleLineEnd();
  ConsoleLineEnd(const ConsoleLineEnd&) = delete;
  ConsoleLineEnd& operator=(const ConsoleLineEnd&) = delete;
};

// The in-place text of one band-wise step: its name and "[%6d-%6d]" with 0 and 0, the bracket
// replaced by each band's rows, all erased again when the step ends.
class BandStepText {
 public:
  explicit BandStepText(const char* name);
  ~BandStepText();
  BandStepText(const BandStepText&) = delete;
  BandStepText& operator=(const BandStepText&) = delete;
  void Band(int first, int last);

 private:
  int length_;
};

}  // namespace VQ::Render
