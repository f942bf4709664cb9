/*
 * Checks which descriptor numbers count as a caller's line: OfProcess notes what is open at that
 * moment, and IsLine later answers from that note and from what the number holds now. The order in
 * each test matters for this reason, since a socket opened or reopened after the note must be
 * refused.
 */
#include "platform/inherited_descriptors.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/fd.h"

namespace bourse::platform {
namespace {

UniqueFd Socket() {
  int sv[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  // The peer is closed at once, as the tests ask only what kind of descriptor this is and send
  // nothing over it.
  close(sv[1]);
  return UniqueFd(sv[0]);
}

TEST(InheritedDescriptors, OnlySocketsAndTerminalsOpenAtStartAreLines) {
  UniqueFd socket = Socket();
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  UniqueFd masterFd(master), slaveFd(slave);
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  UniqueFd pipeRead(p[0]), pipeWrite(p[1]);

  const InheritedDescriptors inherited = InheritedDescriptors::OfProcess();
  UniqueFd later = Socket();  // the program's own, opened after the note was taken

  EXPECT_TRUE(inherited.IsLine(socket.get()));
  EXPECT_TRUE(inherited.IsLine(slaveFd.get()));
  EXPECT_FALSE(inherited.IsLine(pipeRead.get())) << "a pipe is no caller's line";
  EXPECT_FALSE(inherited.IsLine(pipeWrite.get()));
  EXPECT_FALSE(inherited.IsLine(later.get())) << "opened after the start";
  EXPECT_FALSE(inherited.IsLine(-1));
  EXPECT_FALSE(InheritedDescriptors().IsLine(socket.get()));
}

TEST(InheritedDescriptors, ANumberClosedAndOpenedAgainIsNoLonger) {
  UniqueFd socket = Socket();
  const int number = socket.get();
  const InheritedDescriptors inherited = InheritedDescriptors::OfProcess();
  socket.Reset();
  EXPECT_FALSE(inherited.IsLine(number)) << "closed";
  UniqueFd other = Socket();
  // The freed number is filled again with another socket, so neither the number nor its kind can
  // tell the two apart.
  ASSERT_EQ(dup2(other.get(), number), number);
  UniqueFd reused(number);
  EXPECT_FALSE(inherited.IsLine(number)) << "the same number, another socket";
}

}  // namespace
}  // namespace bourse::platform
