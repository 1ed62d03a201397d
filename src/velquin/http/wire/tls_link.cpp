#include "velquin/http/wire/tls_link.h"

#include <curl/curl.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace velquin {

namespace {

std::mutex g_trust_mutex;
std::string g_trust_file;

void InitialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long MillisecondsLeft(Deadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return static_cast<long>(std::max<long long>(0, left.count()));
}

// Waits for `events` on `fd` until `deadline`; false when it passed.
bool WaitFor(int fd, short events, Deadline deadline) {
  while (true) {
    const long left = MillisecondsLeft(deadline);
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long>(left, 60000)));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

int StopRequested(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* flag = static_cast<const std::atomic<bool>*>(stop);
  return flag && flag->load() ? 1 : 0;
}

TlsLink::Failure FailureOf(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return TlsLink::Failure::kTimedOut;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return TlsLink::Failure::kUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
      return TlsLink::Failure::kHandshake;
    case CURLE_ABORTED_BY_CALLBACK:
      return TlsLink::Failure::kCancelled;
    default:
      return TlsLink::Failure::kUnreachable;
  }
}

}  // namespace

void SetTrustedCertificates(const std::string& pem_file) {
  std::lock_guard<std::mutex> hold(g_trust_mutex);
  g_trust_file = pem_file;
}

std::string TrustedCertificates() {
  std::lock_guard<std::mutex> hold(g_trust_mutex);
  return g_trust_file;
}

TlsLink::TlsLink() = default;

TlsLink::~TlsLink() { Close(); }

void TlsLink::Fail(Failure failure, const std::string& detail) {
  failure_ = failure;
  detail_ = detail;
}

bool TlsLink::Open(const std::string& host, int port, Deadline deadline,
                   const std::atomic<bool>* stop) {
  Close();
  failure_ = Failure::kNone;
  detail_.clear();
  if (host.empty() || port <= 0 || port > 65535) {
    Fail(Failure::kUnreachable, "no such server");
    return false;
  }
  const long left = MillisecondsLeft(deadline);
  if (left <= 0) {
    Fail(Failure::kTimedOut, "no time left to connect");
    return false;
  }
  InitialiseCurlOnce();
  CURL* curl = curl_easy_init();
  if (!curl) {
    Fail(Failure::kUnreachable, "no TLS library");
    return false;
  }
  curl_ = curl;
  // An address in brackets for IPv6 literals; the path is never used.
  const bool ipv6 = host.find(':') != std::string::npos;
  const std::string url = "https://" + (ipv6 ? "[" + host + "]" : host) + ":" +
                          std::to_string(port) + "/";
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(curl, CURLOPT_SSL_ENABLE_ALPN, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, left);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  // Only the server given: no proxy from the environment, no other protocol.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  const std::string trusted = TrustedCertificates();
  if (!trusted.empty()) {
    curl_easy_setopt(curl, CURLOPT_CAINFO, trusted.c_str());
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  }
  if (stop) {
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, StopRequested);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(stop));
  }
  const CURLcode code = curl_easy_perform(curl);
  // The buffer lives on this stack only.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  if (code != CURLE_OK) {
    Fail(FailureOf(code), error[0] ? error : curl_easy_strerror(code));
    Close();
    return false;
  }
  open_ = true;
  return true;
}

int TlsLink::Socket() const {
  if (!curl_ || !open_) return -1;
  curl_socket_t socket = CURL_SOCKET_BAD;
  if (curl_easy_getinfo(static_cast<CURL*>(curl_), CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK ||
      socket == CURL_SOCKET_BAD) {
    return -1;
  }
  return static_cast<int>(socket);
}

bool TlsLink::SendAll(const void* data, std::size_t size, Deadline deadline) {
  if (!open_) return false;
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    std::size_t sent = 0;
    const CURLcode code = curl_easy_send(static_cast<CURL*>(curl_), bytes, size, &sent);
    if (code == CURLE_OK) {
      bytes += sent;
      size -= sent;
      continue;
    }
    if (code != CURLE_AGAIN) {
      Fail(Failure::kLost, curl_easy_strerror(code));
      return false;
    }
    const int fd = Socket();
    if (fd < 0 || !WaitFor(fd, POLLOUT, deadline)) {
      Fail(fd < 0 ? Failure::kLost : Failure::kTimedOut, "the server took no more bytes");
      return false;
    }
  }
  return true;
}

TlsLink::Read TlsLink::Receive(void* buffer, std::size_t capacity, std::size_t& got) {
  got = 0;
  if (!open_) return Read::kFailed;
  if (capacity == 0) return Read::kNothingYet;
  const CURLcode code = curl_easy_recv(static_cast<CURL*>(curl_), buffer, capacity, &got);
  if (code == CURLE_AGAIN) return Read::kNothingYet;
  if (code != CURLE_OK) {
    Fail(Failure::kLost, curl_easy_strerror(code));
    return Read::kFailed;
  }
  return got == 0 ? Read::kClosed : Read::kData;
}

bool TlsLink::WaitReadable(Deadline deadline) {
  const int fd = Socket();
  if (fd < 0) return false;
  if (WaitFor(fd, POLLIN, deadline)) return true;
  Fail(Failure::kTimedOut, "no answer in time");
  return false;
}

void TlsLink::Close() {
  open_ = false;
  if (curl_) {
    curl_easy_cleanup(static_cast<CURL*>(curl_));
    curl_ = nullptr;
  }
}

}  // namespace velquin
