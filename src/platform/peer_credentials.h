#pragma once
// Who is at the other end of a local (Unix-domain) socket: the kernel's record of the peer's
// user, so that a private service of this user answers nobody else. Thread-safe.
#include <optional>

namespace VQ::Platform {

// The effective user id of the process that connected the socket `fd`; none when the socket
// is not a connected Unix-domain socket.
std::optional<unsigned> PeerUid(int fd);

// Whether a peer may use a service of the user `own_uid`: only that same user, and never an
// unknown one.
bool PeerIsOwnUser(std::optional<unsigned> peer_uid, unsigned own_uid);
// The same for the peer of `fd` and this process's effective user.
bool PeerIsOwnUser(int fd);

}  // namespace VQ::Platform
