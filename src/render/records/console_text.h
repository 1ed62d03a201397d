#pragma once
// Colour of the diagnostic lines that the render stages print to standard output, and the
// in-place progress texts that overwrite themselves. Only a terminal gets the colour codes;
// redirected output (the render log) keeps the plain text.
//
// Threads: any; the codes of concurrent callers may interleave like their lines do.

namespace VQ::Render {

enum class ConsoleColour { kBrightWhite, kBrightYellow, kBrightRed, kBrightGreen,
                           kBrightMagenta, kBrightBlue };

// kBrightWhite returns to the terminal's normal text.
void SetConsoleColour(ConsoleColour colour);

// Erases the last `count` characters of an in-place progress text: that many backspaces.
void EraseConsoleText(int count);

}  // namespace VQ::Render
