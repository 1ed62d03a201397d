#pragma once
// The form in which a tour carries its viewer configuration: the Flash configuration becomes a
// block-permuted, XOR-masked, deflated file; the HTML5 configuration a JavaScript statement
// "var config = '...';" whose string is the block-permuted text. The published viewers undo
// these steps with the constants of config_scramble_tables.h. The byte operation also masks the
// first bytes of a Flash tour's scene images.
//
// Threads: any thread; the tables are constants.
#include <wx/string.h>

#include <cstdint>
#include <string>

// Carries the byte operation.
class MyCryptoop {
 public:
  virtual ~MyCryptoop() = default;

  // Fills `output` (`length` bytes, not overlapping `input`) from `input`: every whole block
  // of 26 bytes that has at least one byte after it is permuted, the rest copied, then every
  // byte is XOR-masked. Nothing happens for a length of 0 or less.
  void ScrambleConfigBlocks(const unsigned char* input, unsigned char* output,
                            std::int32_t length) const;
};

// Rewrites the Flash configuration at `path` in place: scrambled bytes in a zlib stream.
// Throws std::runtime_error "encrypt flash config file error" when the file cannot be read (it
// stays as it was) or rewritten.
void ScrambleFlashConfig(const wxString& path);

// Rewrites the HTML5 configuration at `path` in place: line feeds removed, UTF-16 code units
// block-permuted, then written as the one line var config = '...'; in which the string is a
// JavaScript literal: \ ' CR LF U+2028 U+2029 are escaped, and so is any half of a surrogate
// pair that the permutation left alone. Throws std::runtime_error "encrypt html5 config file
// error" when the file cannot be read or rewritten.
void ScrambleHtml5Config(const wxString& path);

// The one line of ScrambleHtml5Config for a configuration text given as UTF-8.
std::string Html5ConfigStatement(const std::string& utf8_text);
