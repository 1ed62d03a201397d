/*
 * Finds the file's size by seeking to its end, then reads it between the two margins; `result`
 * advances with each stage, so an early return already carries its reason.
 */
#include "velquin/http/file_read.h"

#include <cstdio>

namespace velquin {

std::unique_ptr<char[]> ReadWholeFile(const wxString& path, std::size_t head, std::size_t tail,
                                      std::size_t& size, FileReadResult& result) {
  size = 0;
  result = FileReadResult::kNotOpened;
  std::FILE* file = std::fopen(path.utf8_string().c_str(), "rb");
  if (!file) return nullptr;
  long long end = -1;
  if (::fseeko(file, 0, SEEK_END) == 0) end = ::ftello(file);
  if (end < 0 || ::fseeko(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return nullptr;
  }
  size = static_cast<std::size_t>(end);
  result = FileReadResult::kNotRead;
  // With head 100, a 5000-byte file and tail 20, this holds 5120 bytes, the file's starting at
  // index 100; the margins stay uninitialised.
  std::unique_ptr<char[]> buffer(new char[head + size + tail]);
  const std::size_t read = std::fread(buffer.get() + head, 1, size, file);
  std::fclose(file);
  if (read != size) return nullptr;
  result = FileReadResult::kRead;
  return buffer;
}

}  // namespace velquin
