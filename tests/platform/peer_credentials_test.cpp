// The peer check of the program's private local socket.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/peer_credentials.h"

namespace {

using VQ::Platform::PeerIsOwnUser;
using VQ::Platform::PeerUid;

TEST(PeerCredentials, AConnectedPairReportsThisUser) {
  int fds[2];
  // Both ends belong to this process, so the peer of either one is the test's own effective user.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  EXPECT_EQ(PeerUid(fds[0]), std::optional<unsigned>(::geteuid()));
  EXPECT_TRUE(PeerIsOwnUser(fds[1]));
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(PeerCredentials, NoPeerOrAnotherUserIsRefused) {
  const unsigned me = ::geteuid();
  // This overload takes the two user ids directly, so other users can be tried without a process
  // running as them.
  EXPECT_FALSE(PeerIsOwnUser(std::optional<unsigned>(me + 1), me)) << "another uid";
  // Only an equal id passes; root gets no exception.
  EXPECT_FALSE(PeerIsOwnUser(std::optional<unsigned>(0), 1000)) << "root for a user's service";
  EXPECT_FALSE(PeerIsOwnUser(std::nullopt, me)) << "an unknown peer";
  EXPECT_TRUE(PeerIsOwnUser(std::optional<unsigned>(me), me));

  const int unconnected = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(unconnected, 0);
  // A socket that was never connected gives no id at all, and so does an invalid descriptor below.
  EXPECT_EQ(PeerUid(unconnected), std::nullopt);
  EXPECT_FALSE(PeerIsOwnUser(unconnected));
  ::close(unconnected);
  EXPECT_EQ(PeerUid(-1), std::nullopt);
}

}  // namespace
