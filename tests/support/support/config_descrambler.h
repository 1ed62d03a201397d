#pragma once
// The reverse of the viewer-configuration scrambler, done the way a published viewer does it,
// for tests: it shares nothing with the scrambler but the format constants. The Flash form is
// inflated with zlib itself, un-masked and un-permuted; the HTML5 form is read as a JavaScript
// engine reads the string literal, then un-permuted on UTF-16 code units.
//
// Every function throws std::runtime_error, naming what is wrong, for input a viewer could not
// read.
#include <string>
#include <vector>

namespace VQ::Test {

// The zlib stream (header, deflate data, Adler-32) decoded.
std::string InflateZlib(const std::string& stream);

// Un-masks, then un-permutes every whole block of 26 bytes that has a byte after it.
std::vector<unsigned char> UnscrambleConfigBlocks(const std::vector<unsigned char>& scrambled);

// The content of "config_N.bin" as the plain configuration (UTF-8 bytes).
std::string DescrambleFlashConfig(const std::string& file_bytes);

// The UTF-16 code units of a single-quoted JavaScript string literal's body (UTF-8 source);
// throws on an unescaped quote or line terminator, or a bad escape.
std::u16string DecodeJavaScriptString(const std::string& body);

// Un-permutes every whole block of 26 code units that has a unit after it.
std::u16string UnpermuteConfigText(const std::u16string& permuted);

// UTF-16 to UTF-8; a lone surrogate half throws.
std::string Utf16ToUtf8(const std::u16string& text);

// The content of "config_N.js" (one line: var config = '...';) as the plain configuration
// without its line feeds (UTF-8).
std::string DescrambleHtml5Config(const std::string& file_text);

}  // namespace VQ::Test
