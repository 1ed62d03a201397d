#pragma once
// Encodings of outside text that goes into a request line. Any thread.
#include <string>

namespace velquin {

// The bytes of `text` with every byte outside the set that encodeURI leaves alone (letters,
// digits and - _ . ! ~ * ' ( ) ; / ? : @ & = + $ , #) written as "%XX", upper-case hex.
std::string UrlEncode(const std::string& text);

// One query value (UTF-8) in the form a server decodes back to the same text: only letters,
// digits and "-._~" stay, so "&", "=", "+", "#" and "?" in user text cannot change the query.
std::string QueryValueEncode(const std::string& value);

// One path segment (UTF-8): letters, digits, "-._~", "!$&'()*+,;=", ":" and "@" stay, every
// other byte becomes "%XX", so a "/" or a blank cannot change the resource. False, with
// `segment` empty, for a value holding a control character.
bool PathSegmentEncode(const std::string& value, std::string& segment);

}  // namespace velquin
