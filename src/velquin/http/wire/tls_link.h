#pragma once
// TlsLink: one TLS connection made by libcurl, which does the connect and the handshake and
// verifies the server's certificate and name; the link then carries the caller's own bytes
// (the clients speak their HTTP themselves). Every wait ends at the caller's deadline.
//
// The certificates a server is checked against are the system's store unless a PEM file was
// set for the process (SetTrustedCertificates).
//
// Threads: one link is used by one thread at a time; Socket() may be polled from another.
// SetTrustedCertificates and TrustedCertificates from any thread.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

namespace velquin {

using Deadline = std::chrono::steady_clock::time_point;

// The PEM file of the certificates that TLS servers are checked against from now on; "" for
// the system's store.
void SetTrustedCertificates(const std::string& pem_file);
std::string TrustedCertificates();

class TlsLink {
 public:
  enum class Failure {
    kNone,
    kUnreachable,  // no connection (refused, no route, name not found)
    kTimedOut,     // the deadline passed
    kUntrusted,    // the server's certificate or name did not verify
    kHandshake,    // no TLS session (the server speaks no TLS, or none we accept)
    kCancelled,    // the stop flag was set while connecting
    kLost,         // the connection broke after it was made
  };
  enum class Read { kData, kNothingYet, kClosed, kFailed };

  TlsLink();
  ~TlsLink();
  TlsLink(const TlsLink&) = delete;
  TlsLink& operator=(const TlsLink&) = delete;

  // Connects to host and port and completes the handshake, by `deadline`. A set `stop` (may be
  // null) gives up within about a second. False with failure() and detail() set.
  bool Open(const std::string& host, int port, Deadline deadline,
            const std::atomic<bool>* stop = nullptr);
  // Every byte, waiting for the socket until `deadline`.
  bool SendAll(const void* data, std::size_t size, Deadline deadline);
  // What can be read now, without waiting: kData with `got` bytes, kNothingYet, kClosed (the
  // server closed the connection) or kFailed.
  Read Receive(void* buffer, std::size_t capacity, std::size_t& got);
  // Waits until Receive may have something, by `deadline`; false when it passed. Only after
  // Receive answered kNothingYet (the TLS layer may hold bytes the socket no longer shows).
  bool WaitReadable(Deadline deadline);

  bool IsOpen() const { return open_; }
  // The connection's socket (-1 when none), for a poll of its own.
  int Socket() const;
  void Close();

  Failure failure() const { return failure_; }
  // libcurl's words for the last failure (English, for the log; it names no path or query).
  const std::string& detail() const { return detail_; }

 private:
  void Fail(Failure failure, const std::string& detail);

  void* curl_ = nullptr;
  bool open_ = false;
  Failure failure_ = Failure::kNone;
  std::string detail_;
};

}  // namespace velquin
