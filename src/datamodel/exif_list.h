#pragma once
// A photo's Exif entries as the image pool read them from its file. The list never changes
// once read, so copies share it: a record that carries it copies cheaply and never sees a
// later change. Any thread; the shared list is read-only.
#include <cstddef>
#include <memory>
#include <string>

namespace Exiv2 {
class ExifData;
}

class ExifList {
 public:
  ExifList() = default;
  // Copies the entries.
  explicit ExifList(const Exiv2::ExifData& data);

  bool empty() const;
  std::size_t size() const;
  // The entries (an empty list when none were read).
  const Exiv2::ExifData& Data() const;
  // The text of the entry with this key ("Exif.Image.Make"); "" when absent.
  std::string Text(const std::string& key) const;

 private:
  std::shared_ptr<const Exiv2::ExifData> data_;
};
