// The frame layer over the real Link.so and a simulated VCI behind a pseudo-terminal.
#include <cstdint>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <vector>

#include "vci_fixture.h"

namespace torqwin::test {
namespace {

using core::GetLink;
using ::testing::Contains;
using ::testing::ElementsAreArray;

// The simulator answers this request, so the link tests use it to prove a full round trip.
const std::vector<uint8_t> kSystemNameRequest = {0x00, 0x06};
// The reply is the command byte 06, the eleven characters of the name and a terminating zero: 13
// bytes.
std::vector<uint8_t> systemNameReply() {
  const std::string name = "TORQWIN-VCI";
  std::vector<uint8_t> r = {0x06};
  r.insert(r.end(), name.begin(), name.end());
  r.push_back(0);
  return r;
}

// One request and its reply on an opened link; the reply is cut to the returned length.
int exchange(const std::vector<uint8_t>& request, int capacity, std::vector<uint8_t>& reply) {
  // A short send gives -100 without waiting for a reply, and `reply` is left as it was.
  if (GetLink().SendFrame(request.data(), static_cast<int>(request.size())) != static_cast<int>(request.size()))
    return -100;
  // The buffer is fixed, so `capacity` must not exceed 1024; it is only the limit told to
  // ReceiveFrame.
  reply.assign(1024, 0);
  const int n = GetLink().ReceiveFrame(reply.data(), capacity);
  // Zero and the negative result codes leave an empty reply.
  reply.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return n;
}

class VciLinkTest : public VciFixture {};

TEST(VciFrameTest, BuildsTheFrameLayout) {
  const uint8_t payload[] = {0x02, 0xFF};
  uint8_t frame[core::kFrameBufferSize];
  ASSERT_EQ(core::BuildFrame(payload, 2, 1, frame), 10u);
  // AA 55 starts the frame. 00 02 is the payload length, high byte first, and FF FD its
  // complement. Then come the sequence number 01, the payload 02 FF and a check byte, so eight
  // bytes surround the payload.
  EXPECT_THAT(std::vector<uint8_t>(frame, frame + 10),
              ElementsAreArray({0xAA, 0x55, 0x00, 0x02, 0xFF, 0xFD, 0x01, 0x02, 0xFF, 0xFF}));
  std::vector<uint8_t> big(core::kMaxFramePayload + 1, 0);
  // A payload that is too long or empty yields length 0 and no frame, while the largest allowed
  // one fills the buffer exactly.
  EXPECT_EQ(core::BuildFrame(big.data(), big.size(), 1, frame), 0u);
  EXPECT_EQ(core::BuildFrame(big.data(), 0, 1, frame), 0u);
  EXPECT_EQ(core::BuildFrame(big.data(), core::kMaxFramePayload, 1, frame), core::kFrameBufferSize);
}

// The receiver on byte streams of each kind: the last event it reports, and the payload.
struct ReceiverCase {
  const char* name;
  std::vector<uint8_t> bytes;
  int capacity;
  core::FrameReceiver::Event last;
  std::vector<uint8_t> payload;
};

// The vector is cut to the length BuildFrame returns, so a payload it refuses gives an empty
// vector, not a row of zero bytes.
std::vector<uint8_t> framed(std::vector<uint8_t> payload, uint8_t sequence) {
  std::vector<uint8_t> frame(payload.size() + core::kFrameOverhead);
  frame.resize(core::BuildFrame(payload.data(), payload.size(), sequence, frame.data()));
  return frame;
}
std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(VciFrameTest, ReceiverFindsGoodFramesAndSkipsBadOnes) {
  using Event = core::FrameReceiver::Event;
  std::vector<uint8_t> badComplement = framed({0x06, 0x01}, 7);
  // Index 5 is the low byte of the length complement; one flipped bit is enough to make it
  // disagree with the length.
  badComplement[5] ^= 0x01;
  std::vector<uint8_t> badSum = framed({0x06, 0x01}, 7);
  badSum.back() ^= 0x01;
  const std::vector<uint8_t> full(core::kMaxFramePayload, 0x42);
  // The receiver waits for sequence 7. It also takes a frame numbered 0xFF, but passes over number
  // 6 and returns the frame behind it. In the noise case the first 0xAA is followed by 0x13 and
  // the second by the real start, so an 0xAA after an 0xAA has to count as a new start. The
  // capacity is inclusive: three bytes fit into 3 and are too long for 2.
  const std::vector<ReceiverCase> cases = {
      {"reply", framed({0x06, 0x01}, 7), 10, Event::Reply, {0x06, 0x01}},
      {"any sequence 0xFF", framed({0x06}, 0xFF), 10, Event::Reply, {0x06}},
      {"noise ending in 0xAA before the frame",
       concat({0x00, 0xAA, 0x13, 0xAA}, framed({0x02}, 7)),
       10,
       Event::Reply,
       {0x02}},
      {"other sequence skipped", concat(framed({0x01}, 6), framed({0x02}, 7)), 10, Event::Reply, {0x02}},
      {"bad complement", badComplement, 10, Event::BadLength, {}},
      {"bad sum", badSum, 10, Event::BadSum, {}},
      {"keep-alive", framed({0xFF, 0xFF, 0x00, 0x00}, 7), 10, Event::KeepAlive, {}},
      {"at the capacity", framed({1, 2, 3}, 7), 3, Event::Reply, {1, 2, 3}},
      {"above the capacity", framed({1, 2, 3}, 7), 2, Event::TooLong, {}},
      {"no capacity", framed({1}, 7), 0, Event::TooLong, {}},
      {"largest frame", framed(full, 7), 1000, Event::Reply, full},
  };
  for (const auto& c : cases) {
    core::FrameReceiver receiver(7, c.capacity);
    Event last = Event::None;
    for (uint8_t b : c.bytes) {
      const Event e = receiver.Feed(b);
      // Keeping the last event also checks what follows a fault: if the rest of a bad frame
      // produced another event, it would replace the expected one.
      if (e != Event::None) last = e;
    }
    EXPECT_EQ(last, c.last) << c.name;
    // The payload is compared for a reply only; for other events the case's payload is just a
    // placeholder.
    if (c.last == Event::Reply) {
      EXPECT_EQ(std::vector<uint8_t>(receiver.Payload(), receiver.Payload() + receiver.PayloadLength()), c.payload)
          << c.name;
    }
  }
}

TEST_F(VciLinkTest, FirstFrameReachesTheLineAsOneExactFrame) {
  startSim({});
  ASSERT_TRUE(GetLink().OpenLink());
  const uint8_t payload[] = {0x02, 0xFF};
  EXPECT_EQ(GetLink().SendFrame(payload, 2), 2);
  // The first frame after a reset carries number 1, not 0.
  EXPECT_EQ(GetLink().Sequence(), 1);
  // A replied request behind it proves the simulator has read the first one.
  std::vector<uint8_t> reply;
  ASSERT_GT(exchange(kSystemNameRequest, 256, reply), 0);
  GetLink().CloseLink();
  const auto lines = ReadLines(tracePath());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "frame AA 55 00 02 FF FD 01 02 FF FF");
}

// The number is one byte wide: frame 255 carries FF, frame 256 carries 00 and frame 257 carries
// 01. Each frame needs a reply before the next is sent, so the trace has exactly 257 lines.
TEST_F(VciLinkTest, SequenceNumberWrapsFrom255To0) {
  startSim({});
  ASSERT_TRUE(GetLink().OpenLink());
  std::vector<uint8_t> reply;
  for (int i = 1; i <= 257; ++i) {
    ASSERT_EQ(exchange(kSystemNameRequest, 256, reply), static_cast<int>(systemNameReply().size())) << "frame " << i;
    ASSERT_EQ(GetLink().Sequence(), static_cast<uint8_t>(i));
  }
  EXPECT_EQ(GetLink().Sequence(), 1);
  GetLink().CloseLink();
  const auto lines = ReadLines(tracePath());
  ASSERT_EQ(lines.size(), 257u);
  // Index 254 is frame 255. Position 6 skips the word "frame " and 20 characters cover seven
  // bytes, the last of them being the sequence number.
  EXPECT_EQ(lines[254].substr(6, 20), "AA 55 00 02 FF FD FF");
  EXPECT_EQ(lines[255].substr(6, 20), "AA 55 00 02 FF FD 00");
}

struct FaultCase {
  const char* option;
  const char* trace;  // receiver trace expected, or empty
};

class VciLinkFaultTest : public VciFixture, public ::testing::WithParamInterface<FaultCase> {};

// Each fault puts bytes before the real reply; the receiver skips them and returns the reply
// within the one time-out.
TEST_P(VciLinkFaultTest, SkipsCorruptBytesAndReturnsTheGoodReply) {
  startSim({GetParam().option});
  ASSERT_TRUE(GetLink().OpenLink());
  // Repeating the exchange shows that nothing left over from one fault spoils the next reply.
  for (int i = 0; i < 3; ++i) {
    std::vector<uint8_t> reply;
    ASSERT_EQ(exchange(kSystemNameRequest, 256, reply), static_cast<int>(systemNameReply().size()));
    EXPECT_EQ(reply, systemNameReply());
  }
  GetLink().CloseLink();
  // An empty expectation is strict: such a fault must be skipped without any trace text at all.
  if (*GetParam().trace) {
    EXPECT_THAT(traces_, Contains(std::string(GetParam().trace)));
  } else {
    EXPECT_TRUE(traces_.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, VciLinkFaultTest,
                         ::testing::Values(FaultCase{"--noise", ""},  // noise, a lone 0xAA, 0xAA right before the frame
                                           FaultCase{"--bad-complement", "bad length verify\r\n"},
                                           FaultCase{"--bad-sum", "bad verify\r\n"}, FaultCase{"--wrong-seq", ""},
                                           FaultCase{"--keepalive", "wait frame\r\n"}, FaultCase{"--seq-ff", ""},
                                           // Only the high length byte's complement tells this decoy.
                                           FaultCase{"--bad-length-high", "bad length verify\r\n"}),
                         [](const auto& testInfo) {
                           // Test names may contain only letters, digits and underscores. The
                           // offset 2 skips the leading dashes, so "--bad-sum" becomes "bad_sum".
                           std::string name = testInfo.param.option + 2;
                           for (auto& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

struct OversizeCase {
  int replyLength;
  int capacity;
  int expected;
};

class VciLinkOversizeTest : public VciFixture, public ::testing::WithParamInterface<OversizeCase> {};

// A reply that is too long has a result code of its own, so the caller can tell it from silence.
TEST_P(VciLinkOversizeTest, ReplyLongerThanTheCapacityEndsTheWait) {
  startSim({"--oversize", std::to_string(GetParam().replyLength)});
  ASSERT_TRUE(GetLink().OpenLink());
  std::vector<uint8_t> reply;
  EXPECT_EQ(exchange(kSystemNameRequest, GetParam().capacity, reply), GetParam().expected);
  GetLink().AbortLink();
}

INSTANTIATE_TEST_SUITE_P(Lengths, VciLinkOversizeTest,
                         ::testing::Values(OversizeCase{250, 200, core::kReceiveTooLong}, OversizeCase{250, 250, 250},
                                           OversizeCase{292, 1024, 292},
                                           // More than a frame buffer holds, whatever the caller asked for.
                                           OversizeCase{400, 1024, core::kReceiveTooLong}));

// The 40 ms gap is well inside the default time-out of 400 ms. The receiver has to keep its
// half-read frame while the line is idle.
TEST_F(VciLinkTest, ReplySplitAfterItsStartByteIsReceivedWithinTheTimeOut) {
  // The start byte arrives alone and the rest 40 ms later, as over Bluetooth or Wi-Fi.
  startSim({"--split-reply", "40"});
  ASSERT_TRUE(GetLink().OpenLink());
  for (int i = 0; i < 3; ++i) {
    std::vector<uint8_t> reply;
    ASSERT_EQ(exchange(kSystemNameRequest, 256, reply), static_cast<int>(systemNameReply().size()));
    EXPECT_EQ(reply, systemNameReply());
  }
  GetLink().CloseLink();
}

// The time-out is shortened to 100 ms because the test has to sit it out.
TEST_F(VciLinkTest, SilenceEndsWithTimeout) {
  startSim({"--silent"}, 100);
  ASSERT_TRUE(GetLink().OpenLink());
  std::vector<uint8_t> reply;
  EXPECT_EQ(exchange(kSystemNameRequest, 256, reply), core::kReceiveTimeout);
  GetLink().AbortLink();
}

TEST_F(VciLinkTest, FirstOpeningIsCountedUntilTheLinkIsReset) {
  startSim({});
  EXPECT_EQ(core::LinkOpenCount(), 0u);
  ASSERT_TRUE(GetLink().OpenLink());
  GetLink().CloseLink();
  ASSERT_TRUE(GetLink().OpenLink());  // later openings: Open(0)
  GetLink().CloseLink();
  // Two openings count as one: the count tells whether the link has been opened since the last
  // reset, not how often.
  EXPECT_EQ(core::LinkOpenCount(), 1u);
  core::ResetLink();
  EXPECT_EQ(core::LinkOpenCount(), 0u);
  // The re-created link opens again and talks: the library was unloaded and loaded afresh.
  ASSERT_TRUE(GetLink().OpenLink());
  std::vector<uint8_t> reply;
  EXPECT_EQ(exchange(kSystemNameRequest, 256, reply), static_cast<int>(systemNameReply().size()));
  GetLink().CloseLink();
}

TEST_F(VciLinkTest, ServesAWifiVciOverTcp) {
  // With "--tcp" among the arguments, startSim leaves out "--pty".
  startSim({"--tcp", "0"});
  for (int exchangeNo = 0; exchangeNo < 2; ++exchangeNo) {  // every exchange connects afresh
    ASSERT_TRUE(GetLink().OpenLink());
    std::vector<uint8_t> reply;
    EXPECT_EQ(exchange(kSystemNameRequest, 256, reply), static_cast<int>(systemNameReply().size()));
    GetLink().CloseLink();
  }
}

TEST_F(VciLinkTest, DeviceThatCannotBeOpenedFailsTheOpening) {
  folder_.write("Config.xml",
                "<C><COMMON><VCI TRANSPORT=\"serial\" DEVICE=\"" + folder_.path() + "nodevice\"/></COMMON></C>");
  folder_.write("plainfile", "x");
  // This also resets the link, so it comes after Config.xml is written and the new device name is
  // used.
  configureLink(100);
  // The library is present, and that is all HasConnection tells; whether the device works shows
  // only when it is opened.
  EXPECT_TRUE(GetLink().HasConnection());
  EXPECT_FALSE(GetLink().OpenLink());
  // A regular file is not a serial line, even when it exists.
  folder_.write("Config.xml", "<C><COMMON><VCI DEVICE=\"" + folder_.path() + "plainfile\"/></COMMON></C>");
  core::ResetLink();
  EXPECT_FALSE(GetLink().OpenLink());
  // The failed opening must not have written to the file.
  EXPECT_EQ(folder_.read("plainfile"), "x");
}

// Without the library each call returns its ordinary failure value: no opening, 0 bytes sent and a
// receive time-out. Callers need no special case.
TEST_F(VciLinkTest, MissingLibraryLeavesNoConnection) {
  core::LinkOptions options;
  options.libraryPath = folder_.path() + "absent/Link.so";
  core::ConfigureLink(options);
  core::ResetLink();
  EXPECT_FALSE(GetLink().HasConnection());
  EXPECT_FALSE(GetLink().OpenLink());
  const uint8_t payload[] = {0x00, 0x06};
  EXPECT_EQ(GetLink().SendFrame(payload, 2), 0);
  uint8_t reply[16];
  EXPECT_EQ(GetLink().ReceiveFrame(reply, sizeof reply), core::kReceiveTimeout);
}

// OpenLink succeeds here although HasConnection is false, so a successful opening does not prove
// that a device is present. CloseLink and AbortLink must both cope with having nothing behind
// them.
TEST_F(VciLinkTest, DemonstrationModeOpensWithoutLibrary) {
  core::LinkOptions options;
  options.libraryPath = folder_.path() + "absent/Link.so";
  options.demoMode = [] { return true; };
  core::ConfigureLink(options);
  core::ResetLink();
  EXPECT_FALSE(GetLink().HasConnection());
  EXPECT_EQ(GetLink().TimeoutMs(), 0u);
  EXPECT_TRUE(GetLink().OpenLink());
  GetLink().CloseLink();
  GetLink().AbortLink();
}

TEST_F(VciLinkTest, SimulatorEndsCleanlyOnSigterm) {
  startSim({});
  sim_->stop();
  // The exit code is meaningful only after a normal exit; a simulator killed by the signal would
  // fail here.
  EXPECT_TRUE(WIFEXITED(sim_->exitStatus()));
  EXPECT_EQ(WEXITSTATUS(sim_->exitStatus()), 0);
}

// Three processes take part: this one, a middle one that starts the simulator and then exits, and
// the simulator. Its id comes back through a pipe, since this process did not start it.
TEST(VciSimulatorProcess, EndsWhenItsParentDies) {
  // Orphans become children of this process, so the simulator can be reaped here.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t middle = ::fork();
  ASSERT_GE(middle, 0);
  if (middle == 0) {
    ::close(pipeFds[0]);
    // Stays -1 if the pipe or the spawn fails, which the parent detects after reading it.
    pid_t simPid = -1;
    char* argv[] = {const_cast<char*>(TORQWIN_VCISIM_PATH), const_cast<char*>("--pty"), nullptr};
    int out[2];
    if (::pipe(out) == 0) {
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
      // posix_spawn returns an error number, so anything but 0 is a failure.
      if (::posix_spawn(&simPid, argv[0], &actions, nullptr, argv, environ) != 0) simPid = -1;
      ::close(out[1]);
      char c;
      // Waits for the simulator's first output line, so that it is running before its parent goes.
      // With the write end closed above, a simulator that dies early ends the loop through end of
      // file.
      while (simPid > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') {
      }
    }
    [[maybe_unused]] ssize_t n = ::write(pipeFds[1], &simPid, sizeof simPid);
    ::_exit(0);  // the simulator is now set up and loses its parent
  }
  ::close(pipeFds[1]);
  pid_t simPid = -1;
  // Once the parent's own write end is closed, a middle process that died without writing gives 0
  // bytes here instead of a hang.
  ASSERT_EQ(::read(pipeFds[0], &simPid, sizeof simPid), static_cast<ssize_t>(sizeof simPid));
  ::close(pipeFds[0]);
  int status = 0;
  // After this the simulator has certainly lost its parent.
  ASSERT_EQ(::waitpid(middle, &status, 0), middle);
  ASSERT_GT(simPid, 0);
  // Bounded wait for the end, so a simulator that lives on fails the test instead of hanging it.
  const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, simPid, 0));
  ASSERT_GE(pidFd, 0);
  // The descriptor becomes readable when the process ends. Opening it works even if the simulator
  // has already ended, because it stays a zombie until waitpid below collects it.
  pollfd p{pidFd, POLLIN, 0};
  const int ended = ::poll(&p, 1, 10000);
  ::close(pidFd);
  // Needed before the blocking waitpid, which would otherwise wait for a simulator that lives on.
  // The result is asserted only after that, so a failed test leaves no process behind.
  if (ended != 1) ::kill(simPid, SIGKILL);
  ASSERT_EQ(::waitpid(simPid, &status, 0), simPid);
  ASSERT_EQ(ended, 1) << "the simulator outlived its parent";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace torqwin::test
