/*
 * Reads a socket peer's user id from the kernel and compares it with a given one; a failed read
 * gives an empty value, which matches no user.
 */
#include "platform/peer_credentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace VQ::Platform {

std::optional<unsigned> PeerUid(int fd) {
  if (fd < 0) return std::nullopt;
  ucred cred{};
  socklen_t length = sizeof cred;
  // An answer of another length would not fill cred as expected, so it counts as none.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred) {
    return std::nullopt;
  }
  // A socket that is not connected reports the "nobody" marker -1.
  if (cred.uid == static_cast<uid_t>(-1)) return std::nullopt;
  return static_cast<unsigned>(cred.uid);
}

bool PeerIsOwnUser(std::optional<unsigned> peer_uid, unsigned own_uid) {
  return peer_uid.has_value() && *peer_uid == own_uid;
}

bool PeerIsOwnUser(int fd) { return PeerIsOwnUser(PeerUid(fd), static_cast<unsigned>(::geteuid())); }

}  // namespace VQ::Platform
