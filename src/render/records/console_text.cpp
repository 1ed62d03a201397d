/*
 * Writes colour codes and self-overwriting progress texts to standard output; a progress text is
 * replaced by sending as many backspaces as it has characters, so printed widths and erase counts
 * must agree.
 */
#include "render/records/console_text.h"

#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace VQ::Render {

void SetConsoleColour(ConsoleColour colour) {
  // Tested once, at the first call, and kept for the process.
  static const bool kTerminal = isatty(fileno(stdout)) == 1;
  if (!kTerminal) return;
  const char* code = "\033[0m";
  switch (colour) {
    case ConsoleColour::kBrightWhite: code = "\033[0m"; break;
    case ConsoleColour::kBrightYellow: code = "\033[1;93m"; break;
    case ConsoleColour::kBrightRed: code = "\033[1;91m"; break;
    case ConsoleColour::kBrightGreen: code = "\033[1;92m"; break;
    case ConsoleColour::kBrightMagenta: code = "\033[1;95m"; break;
    case ConsoleColour::kBrightBlue: code = "\033[1;94m"; break;
    case ConsoleColour::kBrightCyan: code = "\033[1;96m"; break;
  }
  std::fputs(code, stdout);
}

void EraseConsoleText(int count) {
  // A backspace only moves the cursor; old characters show until overprinted.
  for (int i = 0; i < count; ++i) std::fputc('\b', stdout);
}

ConsoleLineEnd::~ConsoleLineEnd() { std::fputc('\n', stdout); }

namespace {
// 1 + 6 + 1 + 6 + 1 characters, which holds for row numbers of up to six digits.
constexpr int kBandTextWidth = 15;  // "[%6d-%6d]"
}  // namespace

BandStepText::BandStepText(const char* name) : length_(static_cast<int>(std::strlen(name))) {
  std::printf("%s[%6d-%6d]", name, 0, 0);
}

BandStepText::~BandStepText() { EraseConsoleText(kBandTextWidth + length_); }

void BandStepText::Band(int first, int last) {
  EraseConsoleText(kBandTextWidth);
  std::printf("[%6d-%6d]", first, last);
}

}  // namespace VQ::Render
