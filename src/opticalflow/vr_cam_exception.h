#pragma once
// The error the optical-flow layer throws for a request it cannot serve (an unknown flow
// algorithm name, an image too small to work on). Copies duplicate the message.
#include <exception>
#include <string>
#include <utility>

namespace surround360 {

class VrCamException : public std::exception {
 public:
  explicit VrCamException(std::string message) : message_(std::move(message)) {}
  ~VrCamException() override;
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

}  // namespace surround360
