/*
 * Answers queries on an Exiv2 list held by shared pointer; they check the pointer first, so a
 * default-built object behaves like an empty list.
 */
#include "datamodel/exif_list.h"

#include <exiv2/exiv2.hpp>

ExifList::ExifList(const Exiv2::ExifData& data)
    : data_(std::make_shared<const Exiv2::ExifData>(data)) {}

bool ExifList::empty() const { return !data_ || data_->empty(); }

std::size_t ExifList::size() const { return data_ ? data_->count() : 0; }

const Exiv2::ExifData& ExifList::Data() const {
  // Static, because Data returns a reference that must outlive the call.
  static const Exiv2::ExifData kEmpty;
  return data_ ? *data_ : kEmpty;
}

std::string ExifList::Text(const std::string& key) const {
  if (!data_) return {};
  try {
    const auto it = data_->findKey(Exiv2::ExifKey(key));
    return it == data_->end() ? std::string() : it->toString();
  } catch (...) {
    return {};  // an unknown key name
  }
}
