// The display channel across two real processes: the test is the shell (dispatcher, window
// endpoint, semaphore, mapping), a child process is the diagnostic program.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#undef CreateSemaphore  // the system's macro; the display channel has a method of that name
#else
#include <dlfcn.h>
#include <poll.h>
#include <semaphore.h>
#include <unistd.h>
#endif

#include "core/channel/display_channel.h"
#include "core/common/request_codes.h"
#include "core/diagnosis/dispatcher.h"
#include "core/settings/settings_store.h"
#include "core/settings/unit_conversion.h"
#include "core/state/session_values.h"
#include "core/texts/language_file.h"
#include "core/texts/res_api.h"
#include "platform/ipc_names.h"
#include "platform/message_window.h"
#include "platform/named_semaphore.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace fs = std::filesystem;
using namespace torqwin;

namespace {

// Drives a RequestDispatcher with requests over the real buffer, semaphore and window endpoint,
// and checks the answer bytes, session values and recorded screen or message-box calls. In most
// scenarios run() starts the script client, pumps the window and the retry delay until the child
// ends, then returns its output lines. Others write a request straight into the buffer and call
// the dispatcher in this process. The display channel, session, language texts and unit mode are
// process-wide, so SetUp rebuilds what it needs before each test. A recorder like this one stands
// in for the screens; it never answers unless a test sets onLoad.
class FakeHost : public core::IScreenHost {
 public:
  int GetCurrentScreenId() const override { return current; }
  int SwitchScreen(int id, bool) override {
    switches.push_back(id);
    current = id;
    return 1;
  }
  void LoadRequest(int id) override {
    loads.push_back(id);
    if (onLoad) onLoad(id);
  }
  void SetNavigationBusy(bool b) override { busy = b; }
  std::string MainWindowTitle() const override { return "Tracmon"; }
  void ClearNavigationTrail() override { ++trailClears; }

  int current = core::screen::kVehicleSelection;
  std::vector<int> switches, loads;
  bool busy = false;
  int trailClears = 0;
  std::function<void(int)> onLoad;
};

// Returns at once with the configured button, so a modal request cannot stall the loop that serves
// the child.
class FakeBox : public core::IMessageBox {
 public:
  int PopMessage(const std::string& text, const core::MessageBoxOptions&) override {
    texts.push_back(text);
    return result;
  }
  std::vector<std::string> texts;
  int result = 1;
};

// The loop variable is unsigned char so that bytes from 0x80 up shift to a valid digit index: 0xfd
// gives "fd", where a signed char could index before the table.
std::string hex(std::string_view bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string s;
  for (unsigned char c : bytes) {
    s.push_back(kDigits[c >> 4]);
    s.push_back(kDigits[c & 15]);
  }
  return s;
}

class ChannelProcessTest : public ::testing::Test {
 protected:
  // A failed ASSERT in here skips the test body, but TearDown still runs, so it has to cope with a
  // window or dispatcher that was never created.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name together keep the names of parallel runs apart; the test name is
    // cut to 24 characters to keep the result short.
    ns_ = std::string("ch") + std::to_string(::getpid()) + "-" + std::string(info->name()).substr(0, 24);
    ::setenv("TORQWIN_IPC_NAMESPACE", ns_.c_str(), 1);
    home_ = fs::temp_directory_path() / (ns_ + "-home");
    fs::remove_all(home_);
    fs::create_directories(home_ / "SysString");
    platform::SetProgramFolder(home_.string());
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before LoadSettings reads it. The language file below relies on the same thing.
    std::ofstream(home_ / "Config.xml") << "<ROOT><COMMON><LANGUAGE CURMODE=\"EN\"/></COMMON></ROOT>";
    core::LoadSettings((home_ / "Config.xml").string());
    auto file = core::EncodeLanguageFile({{62, "Pull out the VCI"}, {0x10000001, "Abbrechen"}});
    std::ofstream(home_ / "SysString" / "STRRES.en", std::ios::binary) << *file;
    core::CResAPI::SetAppPath(home_.string() + "/");
    core::CResAPI::SetLanguage("EN");
    core::CResAPI::LoadStringResource();

    ASSERT_TRUE(core::Display().CreateSemaphore());
    ASSERT_TRUE(core::Display().CreateMapping("Tracmon"));
    std::string error;
    window_ = platform::MessageWindow::Create("Tracmon", &error);
    ASSERT_TRUE(window_) << error;
    // The callback starts no timer. It just stores the delay in retryAt_, which run() uses as its
    // wait time before calling RetryPending; a test that does not use run() must retry by itself.
    dispatcher_ = std::make_unique<core::RequestDispatcher>(core::Display(), core::CurrentSession(), host_, box_,
                                                            [this](int ms) { retryAt_ = ms; });
    // The reply is moved into the dispatcher because a request may stay open after the handler
    // returns. Other messages get 0 straight away so that their sender is not left waiting.
    window_->SetHandler([this](const platform::WindowMessage& m, platform::PendingReply reply) {
      if (m.message == core::kDisplayRequestMessage)
        dispatcher_->OnDisplayRequest(std::move(reply));
      else
        reply.Answer(0);
    });
    // The session outlives a test, so values left by an earlier one would otherwise show up in the
    // expectations of the next.
    core::CurrentSession() = core::SessionValues{};
  }

  // The semaphore is unlinked by its name through a fresh handle, while the channel still has its
  // own open; Close then drops the channel's side.
  void TearDown() override {
    dispatcher_.reset();
    window_.reset();
    if (auto dir = platform::WindowFolder(false)) fs::remove_all(*dir);
    if (auto sem = platform::NamedSemaphore::Open("hSemaphore")) sem->Unlink();
    core::Display().Close();
    fs::remove_all(home_);
  }

  // Runs the script client to its end, serving the window endpoint meanwhile.
  std::vector<std::string> run(const std::vector<std::string>& script) {
    const std::string result = (home_ / "result.txt").string();
    // The client takes the result path as its first argument and treats the rest as commands, run
    // in order.
    std::vector<std::string> args{result};
    args.insert(args.end(), script.begin(), script.end());
    auto child = platform::Process::Start(CHANNEL_SCRIPT_CLIENT, args, "");
    // ASSERT_TRUE cannot be used in a function that returns a value, hence EXPECT_TRUE plus an
    // explicit return.
    EXPECT_TRUE(child);
    if (!child) return {};
    // Longer than the 20 seconds the client allows a single req, so one send that fails is still
    // reported as SEND-FAILED in the result file instead of ending here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!child->Poll() && std::chrono::steady_clock::now() < deadline) {
#ifdef _WIN32
      // The window's messages come through this thread's message queue.
      HANDLE exited = child->ExitHandle();
      ::MsgWaitForMultipleObjects(1, &exited, FALSE, retryAt_ >= 0 ? retryAt_ : 50, QS_ALLINPUT);
#else
      // Waiting on the child's exit as well as on the window ends the loop promptly once the
      // script is done. With no retry due, the wait is capped at 50 ms so the deadline is still
      // checked.
      pollfd fds[2] = {{window_->WaitFd(), POLLIN, 0}, {child->ExitFd(), POLLIN, 0}};
      ::poll(fds, 2, retryAt_ >= 0 ? retryAt_ : 50);
#endif
      // Any wake-up triggers the retry, even one before the delay is over. retryAt_ is cleared
      // first because RetryPending may find the semaphore still busy and set a new delay, which
      // clearing afterwards would lose.
      if (retryAt_ >= 0) {
        retryAt_ = -1;
        dispatcher_->RetryPending();
      }
      window_->ProcessEvents();
    }
    EXPECT_TRUE(child->Poll()) << "client did not finish";
    // Read after the wait, as the client writes while it runs. A script that stops early leaves
    // fewer lines or a failure line, so tests check the line count before they index.
    std::ifstream in(result);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The shell's own view of the shared buffer. Bytes 0 and 1 hold the length, high byte first,
  // byte 2 the request code, and the payload starts at offset 4.
  std::span<uint8_t> buf() { return core::Display().Buffer(); }

  std::string ns_;
  fs::path home_;
  FakeHost host_;
  FakeBox box_;
  std::unique_ptr<platform::MessageWindow> window_;
  std::unique_ptr<core::RequestDispatcher> dispatcher_;
  // Milliseconds until the next retry, or -1 when none is due; 0 is a valid delay.
  int retryAt_ = -1;
};

// Low byte first, so "P" becomes "5000". This holds for ASCII alone, and no terminator is added:
// callers append "0000".
std::string utf16Hex(std::string_view ascii) {
  std::string s;
  for (char c : ascii) s += hex(std::string_view(&c, 1)) + "00";
  return s;
}

std::string cstrHex(std::string_view text) { return hex(text) + "00"; }

TEST_F(ChannelProcessTest, TextRequestAnswersUtf16AtOffsetFourAndKeepsHeader) {
  // Id 62 from the language file, then an id known nowhere: a single NUL character.
  const auto lines = run({"req:253:003e:38", "req:253:7777:6"});
  // The id travels high byte first: 003e is 62. The 38 bytes dumped are 4 of header, 16 characters
  // of 2 bytes each and a 2-byte NUL. The length field still reads 6, the size of the request, not
  // of the answer.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ANS 0006fd00" + utf16Hex("Pull out the VCI") + "0000");
  EXPECT_EQ(lines[1], "ANS 0006fd000000");
  EXPECT_TRUE(host_.switches.empty());
}

TEST_F(ChannelProcessTest, StartOfDiagnosisAnswersTheThirtyByteRecord) {
  core::CurrentSession().vehicleDataDirectory = "C:\\Scan\\A\\";
  core::CurrentSession().launchFlag = 1;
  core::SetUnitMode(0);
  const std::string payload = cstrHex("x") + cstrHex("1.02") + cstrHex("3");
  const auto lines = run({"req:255:" + payload + ":30"});
  ASSERT_EQ(lines.size(), 1u);
  // Unlike a text answer, this one rewrites the length: the request was 13 bytes, the answer is
  // 0x1e = 30. They add up as header 4, directory 10, language 3, then 1, 2, 2, 4, 2 and 2. The
  // directory loses its trailing backslash on the way.
  const std::string expected = "001eff00" + cstrHex("C:\\Scan\\A") + cstrHex("EN") + "00" + cstrHex("0") + "0002" +
                               cstrHex("8.9") + cstrHex("0") + "0104";
  EXPECT_EQ(lines[0], "ANS " + expected);
  EXPECT_DOUBLE_EQ(core::CurrentSession().expectedDatabaseVersion, 1.02);
  EXPECT_TRUE(host_.busy);
}

TEST_F(ChannelProcessTest, StartWithEmptyDirectoryAndMissingNumbers) {
  const auto lines = run({"req:255:" + cstrHex("x") + ":6"});
  ASSERT_EQ(lines.size(), 1u);
  // Position 12 skips "ANS " and the eight digits of the header, so the four digits compared are
  // the bytes at offsets 4 and 5.
  EXPECT_EQ(lines[0].substr(12, 4), "0045");  // empty directory: one zero byte, then "E"
  EXPECT_EQ(core::CurrentSession().expectedDatabaseVersion, 0.0);
}

TEST_F(ChannelProcessTest, FolderAndInformationTextsAreTakenAndReleasedAtOnce) {
  const auto lines = run({"req:150:" + cstrHex("/vehicles/demo") + ":4", "req:130:" + cstrHex("ECU 7 ready") + ":4"});
  ASSERT_EQ(lines.size(), 2u);
  // The dumped bytes are not compared; what counts is that the texts have reached the session by
  // the time the client is done.
  EXPECT_EQ(core::CurrentSession().vehicleDataDirectory, "/vehicles/demo");
  EXPECT_EQ(core::CurrentSession().diagnosticInfoText, "ECU 7 ready");
  EXPECT_TRUE(host_.switches.empty());
}

TEST_F(ChannelProcessTest, UnknownCodesLeaveTheBufferUntouched) {
  const auto lines = run({"req:7:aabbcc:7", "req:200:0102:6"});
  // An ANS line means Send succeeded, so even a code without a handler must give the channel back;
  // otherwise the client would wait out its 20 seconds.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ANS 00070700aabbcc");
  EXPECT_EQ(lines[1], "ANS 0006c8000102");
  EXPECT_TRUE(host_.switches.empty());
}

TEST_F(ChannelProcessTest, ModalMessageAnswersTwoWhicheverButton) {
  box_.result = 1;
  // The text starts after two leading payload bytes, at offset 6. The answer shrinks the length to
  // 5: four header bytes and the single byte 2, although the box returned 1.
  const auto lines = run({"req:101:ffff" + cstrHex("Ignition on?") + ":5"});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "ANS 0005650002");
  ASSERT_EQ(box_.texts.size(), 1u);
  EXPECT_EQ(box_.texts[0], "Ignition on?");
}

TEST_F(ChannelProcessTest, ScreenRequestSwitchesAndWaitsForTheScreensAnswer) {
  // Plays the part of the screen: the dispatcher leaves these requests open, so without this write
  // and release the client's send would run into its time-out.
  host_.onLoad = [](int) {
    core::Display().WriteByteAnswer(9);
    core::Display().ReleaseChannel();
  };
  host_.current = core::screen::kReplay;
  // Both requests go through one client so that the second starts from the screen the first left
  // current.
  const auto lines = run({"req:20:00:5", "req:0:00:5"});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ANS 0005140009");
  EXPECT_EQ(lines[1], "ANS 0005000009");
  // Live data while the playback screen is current stays there but loads the live-data screen.
  EXPECT_EQ(host_.switches, (std::vector<int>{core::screen::kReplay, core::screen::kMenu}));
  EXPECT_EQ(host_.loads, (std::vector<int>{core::screen::kLiveData, core::screen::kMenu}));
}

TEST_F(ChannelProcessTest, EndOfDiagnosisInDiagnoseAndDemoMode) {
  for (const std::string mode : {"0", "1"}) {
    SCOPED_TRACE("run mode " + mode);
    box_.texts.clear();
    host_.switches.clear();
    core::CurrentSession().runMode = mode;
    // Set on each pass so that the later check proves the end of diagnosis cleared it.
    host_.busy = true;
    // After 254 the buffer is reset: the title stands at offset 0 again.
    const auto lines = run({"req:254:aa:8"});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "ANS " + hex("Tracmon") + "00");
    EXPECT_FALSE(host_.busy);
    EXPECT_EQ(host_.switches, std::vector<int>{core::screen::kLaunch});
    if (mode == "0") {
      EXPECT_EQ(box_.texts, std::vector<std::string>{"Pull out the VCI"});
    } else {
      EXPECT_TRUE(box_.texts.empty());
    }
  }
}

// A program that brought its own link used no VCI: its end names the adapter instead, by its
// own text id with an English fallback; an ordinary make keeps id 62 and its fallback. The mark
// is used up by the end it belongs to, so the next program's end is an ordinary one again.
TEST_F(ChannelProcessTest, EndOfDiagnosisOfAProgramWithItsOwnLink) {
  const std::string fallback62 = "Operation is completed, please pull out the Tracmon!";
  const std::string ownFallback = "The diagnosis has ended. The adapter may now be unplugged.";
  // The rows depend on their order, since the own-link mark lives in the session across them. Each
  // ordinary row directly after an own-link row shows that the mark was used up, also after the
  // demo run, where no box appears.
  const struct Case {
    const char* name;
    std::vector<core::TAG_STRING_RESOURCE_ITEM> texts;
    std::string runMode;
    bool ownLink;
    std::vector<std::string> expected;
  } cases[] = {
      {"own link, no text of its own", {{62, "Pull out the VCI"}}, "0", true, {ownFallback}},
      {"ordinary make after it", {{62, "Pull out the VCI"}}, "0", false, {"Pull out the VCI"}},
      {"own link, text in the language",
       {{62, "VCI abziehen"}, {0x10000610, "Adapter abziehen"}},
       "0",
       true,
       {"Adapter abziehen"}},
      {"ordinary make, the other text there too",
       {{62, "VCI abziehen"}, {0x10000610, "Adapter abziehen"}},
       "0",
       false,
       {"VCI abziehen"}},
      {"ordinary make, no text 62", {{0x10000001, "Abbrechen"}}, "0", false, {fallback62}},
      {"own link in demo mode", {{62, "Pull out the VCI"}}, "1", true, {}},
      {"ordinary make after the demo", {{0x10000001, "Abbrechen"}}, "0", false, {fallback62}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = core::EncodeLanguageFile(c.texts);
    ASSERT_TRUE(file);
    std::ofstream(home_ / "SysString" / "STRRES.en", std::ios::binary | std::ios::trunc) << *file;
    // Reloading has to replace the texts already in memory, not add to them: the row without text
    // 62 expects the fallback although earlier rows had loaded one.
    ASSERT_TRUE(core::CResAPI::LoadStringResource());
    box_.texts.clear();
    host_.switches.clear();
    core::CurrentSession().runMode = c.runMode;
    // Set for own-link rows but never cleared for the others; resetting it here would hide a mark
    // that survived its program's end.
    if (c.ownLink) core::CurrentSession().ownLinkProgram = true;
    const auto lines = run({"req:254:aa:8"});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "ANS " + hex("Tracmon") + "00");
    EXPECT_EQ(box_.texts, c.expected);
    EXPECT_EQ(host_.switches, std::vector<int>{core::screen::kLaunch});
    EXPECT_FALSE(core::CurrentSession().ownLinkProgram);
  }
}

TEST_F(ChannelProcessTest, KeyMailboxAcrossProcesses) {
  // Brings both mailbox counters to zero, which the exact values checked below depend on.
  core::Display().ResetDisplayBuffer("Tracmon");
  EXPECT_EQ(core::Display().PostKey(3), 3);
  // The buffer now reads: posted = taken + 1, taken, key, marker.
  EXPECT_EQ(buf()[0xFFFC], 1);
  EXPECT_EQ(buf()[0xFFFD], 0);
  EXPECT_EQ(buf()[0xFFFE], 3);
  EXPECT_EQ(buf()[0xFFFF], 0x55);
  EXPECT_EQ(core::Display().PostKey(4), 0) << "previous key unread: dropped";
  // The first take brings the taken counter level with the posted one, and level counters mean an
  // empty mailbox, hence "none" for the second.
  const auto lines = run({"key", "key"});
  EXPECT_EQ(lines, (std::vector<std::string>{"KEY 03", "KEY none"}));
  EXPECT_EQ(core::Display().PostKey(5), 5) << "taken again: the next key is posted";
  EXPECT_EQ(buf()[0xFFFC], 2);
}

TEST_F(ChannelProcessTest, BusySemaphoreIsRetriedWithoutBlocking) {
  // Another process holds the semaphore: the dispatch waits for a retry instead of blocking.
  auto other = platform::NamedSemaphore::Open("hSemaphore");
  // Holding the semaphore through a second handle makes the dispatcher's own attempt fail, just as
  // a foreign holder would.
  ASSERT_TRUE(other && other->TryWait());
  buf()[2] = core::request::kDiagnosticInfoText;
  buf()[4] = 'A';
  buf()[5] = 0;
  // The request was written by hand and no sender waits, so an empty reply is passed.
  dispatcher_->OnDisplayRequest(platform::PendingReply{});
  EXPECT_EQ(dispatcher_->PendingCount(), 1u);
  EXPECT_GE(retryAt_, 0);
  // The payload must not be read before the semaphore is obtained.
  EXPECT_EQ(core::CurrentSession().diagnosticInfoText, "");
  other->Release();
  retryAt_ = -1;
  dispatcher_->RetryPending();
  EXPECT_EQ(dispatcher_->PendingCount(), 0u);
  EXPECT_EQ(core::CurrentSession().diagnosticInfoText, "A");
  // This succeeds only if the dispatcher gave the semaphore back, and it takes it again, hence the
  // release that follows.
  EXPECT_TRUE(other->TryWait()) << "released after the answer";
  other->Release();
}

TEST_F(ChannelProcessTest, TimedSendEndsByItsTimeOutAndTheClientStaysUsable) {
  // A menu request is left open (its screen has not answered): the channel stays the shell's.
  // The poke stands for the user answering that screen later.
  constexpr int kPoke = 0x7777;
  // Replaces the handler from SetUp, which would merely answer the poke with 0 and leave the menu
  // request open for good.
  window_->SetHandler([this](const platform::WindowMessage& m, platform::PendingReply reply) {
    if (m.message == core::kDisplayRequestMessage) {
      dispatcher_->OnDisplayRequest(std::move(reply));
    } else if (m.message == kPoke) {
      core::Display().WriteByteAnswer(9);
      core::Display().ReleaseChannel();
    }
  });
  const auto lines = run({"post:0:00", "sendt:253:003e:300", "poke:" + std::to_string(kPoke), "sendt:253:003e:20000"});
  // Four commands but three lines: poke writes nothing unless it fails, so a lost poke would show
  // as an extra line.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "POSTED");
  ASSERT_EQ(lines[1].rfind("TIMEOUT ", 0), 0u) << lines[1];
  // Bounded by its own time-out (a generous limit for a loaded machine, far below the time the
  // open request would have held it).
  EXPECT_LT(std::stoi(lines[1].substr(8)), 5000);
  // A timed send reports just the code byte in hex, and 0xfd is 253.
  EXPECT_EQ(lines[2], "ANS fd") << "the next send on a free channel succeeds";
  EXPECT_EQ(host_.loads, std::vector<int>{core::screen::kMenu});
}

TEST_F(ChannelProcessTest, PayloadStringWithoutTerminatorStopsAtBufferEnd) {
  // Leaves no NUL anywhere, so the end of the buffer is the only thing that can stop the string;
  // its length is then everything after the 4-byte header.
  std::fill(buf().begin(), buf().end(), uint8_t{'x'});
  buf()[2] = core::request::kVehicleDataDirectory;
  dispatcher_->OnDisplayRequest(platform::PendingReply{});
  EXPECT_EQ(core::CurrentSession().vehicleDataDirectory.size(), core::kDisplayBufferSize - 4);
}

#ifndef _WIN32
// The display semaphore is posted through sem_post: this process's own definition runs a hook
// at that very moment, so a test sees the buffer exactly as the diagnostic program would find
// it on waking, before the shell could write any further byte.
std::function<void()> g_atNextRelease;

}  // namespace

// Needs external C linkage to take the place of the library function, so it stands outside the
// unnamed namespace. The lookup with RTLD_NEXT finds the real one behind it; a plain call by name
// would recurse.
extern "C" int sem_post(sem_t* sem) noexcept {
  using Post = int (*)(sem_t*);
  static const Post next = reinterpret_cast<Post>(::dlsym(RTLD_NEXT, "sem_post"));
  if (g_atNextRelease) {
    // The hook is taken out before it runs, so it fires once and a release made inside it cannot
    // start it again. The explicit nullptr is needed because a moved-from std::function has an
    // unspecified state.
    auto hook = std::move(g_atNextRelease);
    g_atNextRelease = nullptr;
    hook();
  }
  // The real post comes after the hook, so whatever the hook saw was written while the semaphore
  // was still held.
  return next(sem);
}

namespace {

std::vector<uint8_t> unhex(std::string_view text) {
  std::vector<uint8_t> out;
  // Comparing i + 1 with the size keeps an empty text from wrapping around, as size() - 1 would,
  // and ignores an odd last digit.
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
  return out;
}

// The requests the dispatcher answers itself: when the semaphore is released the answer is
// already whole (and the request's payload already taken), since the diagnostic program may
// read and overwrite the buffer from that moment on.
TEST_F(ChannelProcessTest, OwnAnswersAreCompleteWhenTheSemaphoreIsReleased) {
  // Returns an observer instead of a string, so the buffer is read when the hook calls it and not
  // when the table is built.
  auto bufferHex = [this](size_t n) {
    return [this, n] { return hex(std::string_view(reinterpret_cast<const char*>(buf().data()), n)); };
  };
  const std::string zeros8 = "0000000000000000";
  // observe looks where the result of that request belongs: in the buffer for those that answer
  // with data, in the session for those that only hand over a text.
  const struct Case {
    const char* name;
    uint8_t code;
    std::string payload;  // hex
    std::function<std::string()> observe;
    std::string expected;
  } cases[] = {
      {"text request 253", core::request::kTextById, "003e", bufferHex(38),
       "0006fd00" + utf16Hex("Pull out the VCI") + "0000"},
      {"start of diagnosis 255", core::request::kStartOfDiagnosis, cstrHex("x") + cstrHex("1.02") + cstrHex("3"),
       bufferHex(30),
       "001eff00" + cstrHex("C:\\Scan\\A") + cstrHex("EN") + "00" + cstrHex("0") + "0002" + cstrHex("8.9") +
           cstrHex("0") + "0104"},
      {"modal message 101", core::request::kModalMessage, "ffff" + cstrHex("Ignition on?"), bufferHex(5), "0005650002"},
      {"end of diagnosis 254", core::request::kEndOfDiagnosis, "aa", bufferHex(16), hex("Tracmon") + "00" + zeros8},
      {"information text 130", core::request::kDiagnosticInfoText, cstrHex("ECU 7 ready"),
       [] { return core::CurrentSession().diagnosticInfoText; }, "ECU 7 ready"},
      {"vehicle data folder 150", core::request::kVehicleDataDirectory, cstrHex("/vehicles/demo"),
       [] { return core::CurrentSession().vehicleDataDirectory; }, "/vehicles/demo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::CurrentSession() = core::SessionValues{};
    // Empty for the folder request, so the path observed at release can only have come from its
    // payload.
    core::CurrentSession().vehicleDataDirectory = c.code == core::request::kVehicleDataDirectory ? "" : "C:\\Scan\\A\\";
    core::CurrentSession().launchFlag = 1;
    core::CurrentSession().runMode = "0";
    core::SetUnitMode(0);
    // The request as the diagnostic program leaves it, over stale bytes.
    std::fill(buf().begin(), buf().end(), uint8_t{0xEE});
    const auto payload = unhex(c.payload);
    // For the text request this is 4 + 2 = 6, stored as 00 06.
    const size_t length = core::kOffsetPayload + payload.size();
    buf()[0] = static_cast<uint8_t>(length >> 8);
    buf()[1] = static_cast<uint8_t>(length);
    buf()[2] = c.code;
    buf()[3] = 0;
    std::copy(payload.begin(), payload.end(), buf().begin() + core::kOffsetPayload);

    int releases = 0;
    std::string atRelease;
    g_atNextRelease = [&] {
      ++releases;
      atRelease = c.observe();
    };
    dispatcher_->OnDisplayRequest(platform::PendingReply{});
    // The hook refers to locals of this pass, so it must not stay armed if no release happened.
    g_atNextRelease = nullptr;
    // The hook fires once at most, so this count is 0 or 1; a second release would show in the
    // semaphore's value below as 2.
    ASSERT_EQ(releases, 1) << "the semaphore is released once";
    EXPECT_EQ(atRelease, c.expected) << "the answer is complete when the semaphore is released";
    auto sem = platform::NamedSemaphore::Open("hSemaphore");
    ASSERT_TRUE(sem);
    EXPECT_EQ(sem->Value(), 1) << "free for the diagnostic program";
  }
}
#endif  // the release hook needs sem_post of the C library

}  // namespace
