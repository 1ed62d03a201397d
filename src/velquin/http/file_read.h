#pragma once
// Reading a whole file into one buffer, with room before and after it for the framing of a
// request body, so a large image is read once and never copied. Any thread.
#include <wx/string.h>

#include <cstddef>
#include <memory>

namespace velquin {

enum class FileReadResult { kRead, kNotOpened, kNotRead };

// A buffer of head + file size + tail bytes with the file's bytes after the first `head`;
// `size` is the file's size when it could be opened (else 0). Null unless kRead.
std::unique_ptr<char[]> ReadWholeFile(const wxString& path, std::size_t head, std::size_t tail,
                                      std::size_t& size, FileReadResult& result);

}  // namespace velquin
