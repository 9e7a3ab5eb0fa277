// The Win32 backend of the platform layer, with a second real process (platform_win32_peer)
// where an object is shared: named mapping, named semaphore, the hidden message window, process
// start, wait and end, dynamic libraries, paths with "\" and drive letters, code pages.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>
#undef FindWindow  // the system's macro; platform::FindWindow is meant

#include "platform/dynamic_library.h"
#include "platform/ipc_names.h"
#include "platform/message_window.h"
#include "platform/named_semaphore.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/read_only_file.h"
#include "platform/shared_memory.h"
#include "platform/text_codec.h"

namespace fs = std::filesystem;
using namespace torqwin;

namespace {

// The file is read in binary mode, as the peer writes it, so line ends are compared byte for byte.
// A file that cannot be opened gives an empty string, not an error, so a test sees a mismatch of
// contents.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test its own object namespace and its own empty folder. The namespace travels through
// the environment, which a started peer has to inherit: only then do its names lead to the same
// mapping, semaphore and window as the test's.
class Win32PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps runs at the same time apart, the test name keeps the tests of one run
    // apart. With process 1234, SemaphoreCountsAtMostOne gives "w32-1234-SemaphoreCountsAtMos".
    // Names are cut at 20 characters, so two tests of this fixture must differ within those.
    ns_ = "w32-" + std::to_string(::GetCurrentProcessId()) + "-" + std::string(info->name()).substr(0, 20);
    ::setenv("TORQWIN_IPC_NAMESPACE", ns_.c_str(), 1);
    dir_ = fs::temp_directory_path() / (ns_ + "-dir");
    // Process ids are used again, so an earlier run that broke off may have left a folder of this
    // name; the tests count on an empty one.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // With an error code the removal does not throw, so a file still held open cannot turn a
    // finished test into an exception during clean-up.
    std::error_code ec;
    fs::remove_all(dir_, ec);
    ::unsetenv("TORQWIN_IPC_NAMESPACE");
  }

  // A failed start is recorded here with its reason but does not stop the test: the result is then
  // null, and the caller must assert it before use.
  std::unique_ptr<platform::Process> startPeer(const std::vector<std::string>& args, const std::string& cwd = "") {
    std::string error;
    auto p = platform::Process::Start(PLATFORM_PEER, args, cwd, &error);
    EXPECT_TRUE(p) << error;
    return p;
  }

  // Serves the window's messages until the peer has ended; its exit code.
  int serveUntilEnd(platform::MessageWindow* window, platform::Process& peer) {
    // The limit keeps a hung peer from blocking the whole test run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!peer.Poll() && std::chrono::steady_clock::now() < deadline) {
      // The wait ends when the peer exits, when any input reaches this thread (a message sent from
      // another process counts), or after 50 ms. A peer inside a send is blocked until this thread
      // serves the window, so waiting on the process handle alone would leave both sides stuck
      // until the deadline.
      HANDLE h = peer.ExitHandle();
      ::MsgWaitForMultipleObjects(1, &h, FALSE, 50, QS_ALLINPUT);
      if (window) window->ProcessEvents();
    }
    EXPECT_TRUE(peer.Poll()) << "the peer did not end";
    // The peer ends with codes from 0 up, so -1 can only mean that no exit code was available.
    return peer.ExitCode().value_or(-1);
  }

  std::string ns_;
  fs::path dir_;
};

// Runs without the fixture, so it sets and clears the variable itself; the environment belongs to
// the whole process and would otherwise leak into later tests.
TEST(Win32Names, ObjectsLiveInTheSessionNamespace) {
  ::unsetenv("TORQWIN_IPC_NAMESPACE");
  EXPECT_EQ(platform::DefaultIpcNamespace(), "");
  // An empty namespace adds nothing between the "Local\" prefix and the name. The "?" stands in
  // for a missing result, so a failure shows up as a readable difference.
  EXPECT_EQ(platform::NamedObjectName("DisplayDiagnoseData").value_or("?"), "Local\\DisplayDiagnoseData")
      << "an outside diagnostic program opens the system's own name";
  ::setenv("TORQWIN_IPC_NAMESPACE", "run-7", 1);
  EXPECT_EQ(platform::NamedObjectName("hSemaphore").value_or("?"), "Local\\run-7.hSemaphore");
  // A backslash separates the prefix from the name in Windows object names, so a name containing
  // one is refused.
  EXPECT_FALSE(platform::NamedObjectName("a\\b"));
  ::setenv("TORQWIN_IPC_NAMESPACE", "bad name", 1);
  std::string error;
  // A malformed namespace gives no name at all instead of falling back to the plain one, and the
  // error has to mention the variable to be corrected.
  EXPECT_FALSE(platform::NamedObjectName("hSemaphore", &error));
  EXPECT_NE(error.find("TORQWIN_IPC_NAMESPACE"), std::string::npos) << error;
  ::unsetenv("TORQWIN_IPC_NAMESPACE");
}

TEST(Win32Paths, NamesOfTheSystemBecomeWindowsPaths) {
  // Rules behind the cases: both slashes become "\"; the base may end in a separator or not; a
  // drive or server path ignores the base; doubled separators inside a path shrink to one, while
  // the leading pair of a server path and a trailing separator stay.
  const struct {
    const char* name;
    const char* base;
    const char* path;
  } cases[] = {
      {"SysString\\STRRES.en", "C:\\Torqwin", "C:\\Torqwin\\SysString\\STRRES.en"},
      {"SysString/STRRES.en", "C:\\Torqwin\\", "C:\\Torqwin\\SysString\\STRRES.en"},
      {"D:\\Scan/EUROPE\\", "C:\\Torqwin", "D:\\Scan\\EUROPE\\"},
      {"\\\\server\\share\\Config.xml", "C:\\Torqwin", "\\\\server\\share\\Config.xml"},
      {"print\\\\a.bmp", "C:/Torqwin/", "C:\\Torqwin\\print\\a.bmp"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ResolvePath(c.name, c.base), c.path) << c.name;
  EXPECT_EQ(platform::JoinPath("C:\\Torqwin", "SysString/STRRES.en"), "C:\\Torqwin\\SysString\\STRRES.en");
  EXPECT_EQ(platform::kSeparator, '\\');
  const std::string exe = platform::ExecutablePath();
  // Asserted, not just expected, because the substr and the index below need at least that many
  // characters.
  ASSERT_GT(exe.size(), 4u);
  EXPECT_EQ(exe.substr(exe.size() - 4), ".exe");
  EXPECT_EQ(exe[1], ':') << exe;
}

TEST(Win32Paths, UserDataFolderIsBelowLocalAppData) {
  const char* old = std::getenv("LOCALAPPDATA");
  // Copied before the first change, since setting the variable may invalidate the pointer that
  // getenv returned.
  const std::string saved = old ? old : "";
  ::setenv("LOCALAPPDATA", "C:\\Users\\tech\\AppData\\Local", 1);
  EXPECT_EQ(platform::UserDataFolder(), "C:\\Users\\tech\\AppData\\Local\\Torqwin\\");
  ::setenv("LOCALAPPDATA", "relative\\folder", 1);
  EXPECT_EQ(platform::UserDataFolder(), "") << "a relative folder is ignored";
  ::setenv("LOCALAPPDATA", saved.c_str(), 1);
}

TEST_F(Win32PlatformTest, FoldersFilesAndTheTemporaryFolder) {
  const std::string root = dir_.string() + "\\tree";
  // Neither "tree" nor "a" exists yet, so this also covers the creation of missing parents.
  ASSERT_TRUE(platform::CreateFolderPath(root + "\\a\\b"));
  EXPECT_TRUE(platform::DirectoryExists(root + "\\a\\b"));
  const std::string file = root + "\\a\\b\\Config.xml";
  ASSERT_TRUE(platform::WriteFileAtomically(file, "<ROOT/>"));
  EXPECT_TRUE(platform::FileExists(file));
  EXPECT_FALSE(platform::FileExists(root + "\\a"));
  // The second write goes over an existing file, the case where a replacement is needed and a
  // temporary file could be left behind.
  ASSERT_TRUE(platform::WriteFileAtomically(file, "<ROOT><COMMON/></ROOT>"));
  std::string back;
  ASSERT_TRUE(platform::ReadWholeFile(file, back));
  EXPECT_EQ(back, "<ROOT><COMMON/></ROOT>");
  EXPECT_EQ(fs::directory_iterator(root + "\\a\\b") == fs::directory_iterator(), false);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(root + "\\a\\b")) ++entries;
  EXPECT_EQ(entries, 1) << "no temporary file is left beside the file";

  // A read-only file is never replaced; a tree with one inside is still deleted whole.
  ASSERT_TRUE(::SetFileAttributesW(fs::path(file).wstring().c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(platform::WriteFileAtomically(file, "x"));
  ASSERT_TRUE(platform::ReadWholeFile(file, back));
  EXPECT_EQ(back, "<ROOT><COMMON/></ROOT>");
  // Here the path ends in a separator, below it does not; both forms are accepted, and only the
  // missing folder makes the second call fail.
  EXPECT_TRUE(platform::DeleteFolderTree(root + "\\"));
  EXPECT_FALSE(platform::PathExists(root));
  EXPECT_FALSE(platform::DeleteFolderTree(root)) << "nothing left to delete";

  std::string message;
  const std::string temp = platform::PrepareTempFolder(&message);
  EXPECT_TRUE(message.empty()) << message;
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '\\');
  EXPECT_NE(temp.find("Torqwin"), std::string::npos) << temp;
  EXPECT_TRUE(platform::DirectoryExists(temp));
  // After the preparation the plain getter must return the same folder, with its trailing
  // separator, so that callers can append a file name directly.
  EXPECT_EQ(platform::GetTempFolder(), temp);
}

TEST_F(Win32PlatformTest, ReadOnlyFileReadsAtOffsetsAndNoticesAReplacement) {
  const std::string path = (dir_ / "DB.bin").string();
  ASSERT_TRUE(platform::WriteFileAtomically(path, "0123456789"));
  auto file = platform::ReadOnlyFile::Open(path);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Size(), 10u);
  char buf[8] = {};
  // Eight bytes are asked for at offset 7 of a 10-byte file: three remain, and the count returned
  // is the only sign of the short read.
  EXPECT_EQ(file->ReadAt(7, buf, 8), 3u) << "fewer at the end of the file";
  EXPECT_EQ(std::string(buf, 3), "789");
  EXPECT_EQ(file->ReadAt(2, buf, 2), 2u);
  EXPECT_EQ(std::string(buf, 2), "23");
  // An offset beyond the end counts as an empty read, not as a failure.
  EXPECT_EQ(file->ReadAt(50, buf, 2), 0u);
  const auto before = platform::StampOf(path);
  ASSERT_TRUE(before);
  // The stamp taken by path and the one of the open file must agree, or a reader comparing them
  // would see a replacement that never happened.
  EXPECT_EQ(*before, file->Stamp());
  file.reset();  // a file held open cannot be replaced everywhere (Wine refuses it)
  // Two bytes longer than before, so the size tells the files apart even if both writes fall
  // within one tick of the file time.
  ASSERT_TRUE(platform::WriteFileAtomically(path, "0123456789ab"));
  const auto after = platform::StampOf(path);
  ASSERT_TRUE(after);
  EXPECT_NE(*after, *before);
  EXPECT_EQ(after->size, 12u);
  EXPECT_FALSE(platform::ReadOnlyFile::Open(dir_.string()));
  EXPECT_FALSE(platform::StampOf((dir_ / "missing").string()));
}

TEST(Win32Text, CodePagesConvertBothWays) {
  // The bytes are std::string because the UTF-16 case contains NULs; its length of 4 is given
  // explicitly, as a plain literal would end at the first NUL, after "A".
  const struct {
    const char* charset;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"CP1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"CP936", "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},
      {"CP1252", "\xD6l", "\xC3\x96l"},
      {"UTF-16LE", std::string("A\0\xE9\0", 4), "A\xC3\xA9"},
      {"UTF-8", "\xC3\xA9", "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::ToUtf8(c.bytes, c.charset).value_or("?"), c.utf8) << c.charset;
    EXPECT_EQ(platform::FromUtf8(c.utf8, c.charset).value_or("?"), c.bytes) << c.charset;
  }
  EXPECT_EQ(platform::CodePageCharset(936), "CP936");
  EXPECT_EQ(platform::ToUtf8("plain", platform::kAnsiCharset).value_or("?"), "plain");
  // The conversions are strict: input that is cut short or has no counterpart gives no result,
  // never a text with replacement characters.
  EXPECT_FALSE(platform::ToUtf8("\xD6", "CP936")) << "a lead byte without its second byte";
  EXPECT_FALSE(platform::ToUtf8("\xC3", "UTF-8"));
  EXPECT_FALSE(platform::FromUtf8("\xE4\xB8\xAD", "CP1252")) << "no such character in the code page";
  // The text is plain ASCII, so these two fail because of the charset name alone.
  EXPECT_FALSE(platform::ToUtf8("x", "CP99999"));
  EXPECT_FALSE(platform::ToUtf8("x", "KOI8"));
}

TEST_F(Win32PlatformTest, SemaphoreCountsAtMostOne) {
  auto sem = platform::NamedSemaphore::Create("hSemaphore");
  ASSERT_TRUE(sem);
  // A new semaphore starts free, so its creator has to take it first if it wants to keep others
  // out.
  EXPECT_EQ(sem->Value(), 1);
  sem->Release();
  sem->Release();
  auto other = platform::NamedSemaphore::Open("hSemaphore");
  ASSERT_TRUE(other);
  // Taken through the second handle and then missing through the first: both refer to one object,
  // and the two releases above did not add up.
  EXPECT_TRUE(other->TryWait());
  EXPECT_FALSE(sem->TryWait()) << "two releases while free left the count at 1";
  EXPECT_EQ(sem->Value(), 0);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(sem->WaitFor(100));
  // Ten milliseconds of slack, as a timed wait may end slightly early by the clock used here.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(90));
  other->Release();
  EXPECT_TRUE(sem->WaitFor(0));
  sem->Release();
  EXPECT_FALSE(platform::NamedSemaphore::Open("CANPRINT")) << "opening needs an existing one";
}

// The display channel's objects between two processes: the peer finds the mapping and the
// semaphore by name, writes a request and sends 0x86EF to the hidden window.
TEST_F(Win32PlatformTest, MappingSemaphoreAndWindowAcrossProcesses) {
  auto memory = platform::SharedMemory::Create("DisplayDiagnoseData", 65536);
  ASSERT_TRUE(memory);
  auto sem = platform::NamedSemaphore::Create("hSemaphore");
  ASSERT_TRUE(sem);
  memory->Data()[0xFFFF] = 0x55;  // the last offset is addressable
  std::string error;
  auto window = platform::MessageWindow::Create("Tracmon", &error);
  ASSERT_TRUE(window) << error;
  // This backend has no descriptor to poll; the window is served through the thread's message
  // queue, which is why serveUntilEnd waits for messages.
  EXPECT_EQ(window->WaitFd(), -1);
  EXPECT_FALSE(platform::MessageWindow::Create("Tracmon", &error)) << "a second window of the namespace";
  EXPECT_NE(error.find("another shell"), std::string::npos) << error;
  std::vector<int> codes;
  // Runs on this thread, inside ProcessEvents, while the peer is blocked in its send. It can
  // therefore use the test's locals by reference.
  window->SetHandler([&](const platform::WindowMessage& m, platform::PendingReply reply) {
    ASSERT_EQ(m.message, 0x86EF);
    EXPECT_TRUE(reply.ExpectsAnswer());
    // The shell takes the semaphore before the sender goes on, as the dispatcher does.
    EXPECT_TRUE(sem->TryWait());
    codes.push_back(memory->Data()[2]);
    // The high byte comes first: the peer writes 0x00 and 0x3E, which gives 0 * 256 + 62 = 62.
    codes.push_back(memory->Data()[4] * 256 + memory->Data()[5]);
    // The answer lets the peer return from its send, but it writes byte 6 only after taking the
    // semaphore, so it still waits for the release below.
    reply.Answer(1);
    sem->Release();
  });
  auto peer = startPeer({"channel"});
  ASSERT_TRUE(peer);
  // Exit codes 10 to 15 of the peer tell which step failed: opening the objects, the first wait,
  // the marker, the connection, the send or the second wait.
  EXPECT_EQ(serveUntilEnd(window.get(), *peer), 0);
  EXPECT_EQ(codes, (std::vector<int>{253, 62}));
  EXPECT_EQ(memory->Data()[6], 1) << "the window's answer reached the sender";
}

// With a desktop the window is a hidden top-level window that an outside program finds by its
// title alone; without one (TORQWIN_TEST_DESKTOP unset: Wine without a display) a message-only one.
TEST_F(Win32PlatformTest, TheWindowIsHiddenAndTopLevelWhereThereIsADesktop) {
  std::string error;
  auto window = platform::MessageWindow::Create("Tracmon", &error);
  ASSERT_TRUE(window) << error;
  // Widening character by character is enough because the namespace is built from ASCII only.
  const std::wstring cls = L"TorqwinWindow." + std::wstring(ns_.begin(), ns_.end());
  HWND top = ::FindWindowW(cls.c_str(), L"Tracmon");
  // A plain FindWindow does not list message-only windows; they are found only below HWND_MESSAGE.
  HWND messageOnly = ::FindWindowExW(HWND_MESSAGE, nullptr, cls.c_str(), L"Tracmon");
  const char* desktop = std::getenv("TORQWIN_TEST_DESKTOP");
  if (desktop && std::string(desktop) == "1") {
    ASSERT_NE(top, nullptr) << "a top-level window";
    EXPECT_FALSE(::IsWindowVisible(top));
    EXPECT_EQ(::FindWindowW(nullptr, L"Tracmon"), top) << "found by title alone";
    EXPECT_EQ(messageOnly, nullptr);
  } else {
    EXPECT_TRUE(top != nullptr || messageOnly != nullptr);
  }
  window.reset();
  EXPECT_EQ(::FindWindowW(cls.c_str(), L"Tracmon"), nullptr) << "gone with the object";
  EXPECT_FALSE(platform::FindWindow("Tracmon"));
}

TEST_F(Win32PlatformTest, AnswersComeLaterAndAreNeverTakenForTheNextOnes) {
  std::string error;
  auto window = platform::MessageWindow::Create("Tracmon", &error);
  ASSERT_TRUE(window) << error;
  // The replies are kept beyond the handler's return, which is what makes a late answer possible.
  std::vector<platform::PendingReply> held;
  std::vector<platform::WindowMessage> seen;
  window->SetHandler([&](const platform::WindowMessage& m, platform::PendingReply reply) {
    seen.push_back(m);
    if (m.message == 1) {
      held.push_back(reply);  // answered later
    } else {
      reply.Answer(m.wParam + m.lParam);
    }
  });
  auto client = platform::MessageClient::Connect("Tracmon", &error);
  ASSERT_TRUE(client) << error;
  EXPECT_FALSE(platform::MessageClient::Connect("ScreenRecorder"));
  // Sender and window share this thread: the window is served between the client's calls, so
  // every send here is bounded by a time-out and read back after serving.
  EXPECT_TRUE(client->Post(5, -1, 1LL << 40));
  // The posted values, -1 and 2 to the power of 40, show that neither the sign nor the bits above
  // 32 are lost on the way.
  window->ProcessEvents();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, 5);
  EXPECT_EQ(seen[0].wParam, -1);
  EXPECT_EQ(seen[0].lParam, 1LL << 40);
  EXPECT_EQ(seen[0].flags, 0);

  // Nothing serves the window during this call, so the time-out is certain. The message itself
  // stays queued and is delivered by the ProcessEvents that follows.
  EXPECT_FALSE(client->Send(1, 0, 0, 50)) << "not answered within its time-out";
  window->ProcessEvents();
  ASSERT_EQ(held.size(), 1u);
  held[0].Answer(111);  // the late answer of the timed-out message
  held[0].Answer(222);  // a second answer is not sent
  // Collects the answer still owed to the timed-out send; left in place, it could be taken for the
  // result of the next one.
  EXPECT_TRUE(client->SettleOwedAnswers(1000));
  EXPECT_FALSE(client->Send(2, 40, 2, 50)) << "the window has not served it yet";
  window->ProcessEvents();
  EXPECT_TRUE(client->SettleOwedAnswers(1000));
  // Sent messages carry this flag, while the posted one above had 0; a handler can tell from it
  // whether somebody waits.
  EXPECT_EQ(seen.back().flags, platform::kMessageFlagSent);
  window->ProcessEvents();
  EXPECT_TRUE(client->PeerAlive());
  window.reset();
  EXPECT_FALSE(client->PeerAlive());
  EXPECT_FALSE(client->Send(2, 1, 1, 50)) << "the window has gone";
}

TEST_F(Win32PlatformTest, AWindowAnswersItsPeersSendsInOrder) {
  std::string error;
  auto window = platform::MessageWindow::Create("Tracmon", &error);
  ASSERT_TRUE(window) << error;
  int64_t rawResult = -1;
  window->SetHandler([&](const platform::WindowMessage& m, platform::PendingReply reply) {
    EXPECT_EQ(m.flags, platform::kMessageFlagSent);
    // The peer sends 7 and 9, so the result is 7 * 10 + 9 = 79. It comes back as the peer's exit
    // code, and the two values swapped would give 97.
    rawResult = m.wParam * 10 + m.lParam;
    reply.Answer(rawResult);
  });
  // A program that sends the private message straight to the window, as a diagnostic program
  // sends 0x86EF: the answer given while it is handled is the send's result.
  auto peer = startPeer({"raw", "0x86EF"});
  ASSERT_TRUE(peer);
  EXPECT_EQ(serveUntilEnd(window.get(), *peer), 79);
  EXPECT_EQ(rawResult, 79);
  // Without an answer from the handler the result is 1.
  window->SetHandler([](const platform::WindowMessage&, platform::PendingReply) {});
  peer = startPeer({"raw", "0x86EF"});
  ASSERT_TRUE(peer);
  EXPECT_EQ(serveUntilEnd(window.get(), *peer), 1);
}

TEST_F(Win32PlatformTest, ProcessesStartWithTheirArgumentsAndEnd) {
  const std::string out = (dir_ / "args.txt").string();
  // Windows hands a process one command line, so arguments must be quoted and escaped to survive.
  // The hard cases are here: a space, an inner quote, a backslash just before a closing quote, and
  // an empty argument.
  const std::vector<std::string> args = {"plain", "with space", "quote\"inside", "trailing\\", "C:\\Scan\\A\\", ""};
  std::vector<std::string> all = {"args", out};
  all.insert(all.end(), args.begin(), args.end());
  auto p = startPeer(all);
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->WaitFor(10000));
  EXPECT_EQ(p->ExitCode().value_or(-1), 3);
  EXPECT_EQ(p->ExitDescription(), "exit code 3");
  std::string expected;
  // The empty argument becomes a blank line, so losing it would show.
  for (const auto& a : args) expected += a + "\n";
  EXPECT_EQ(readFile(out), expected) << "every argument arrives as it was given";

  const std::string cwdFile = (dir_ / "cwd.txt").string();
  auto c = startPeer({"cwd", cwdFile}, dir_.string());
  ASSERT_TRUE(c && c->WaitFor(10000));
  EXPECT_EQ(fs::path(readFile(cwdFile)), dir_);

  auto sleeper = startPeer({"sleep"});
  ASSERT_TRUE(sleeper);
  // The peer never ends by itself, so this wait must time out and leave the process running.
  EXPECT_FALSE(sleeper->WaitFor(100));
  EXPECT_TRUE(sleeper->Running());
  const auto found = platform::FindProcessesByName("PLATFORM_WIN32_PEER.EXE");
  EXPECT_NE(std::find(found.begin(), found.end(), sleeper->Pid()), found.end()) << "found without regard to case";
  EXPECT_TRUE(sleeper->Terminate());
  EXPECT_TRUE(sleeper->WaitFor(10000));
  EXPECT_EQ(sleeper->ExitCode().value_or(-1), 0) << "ended with exit code 0";
  const auto after = platform::FindProcessesByName("platform_win32_peer.exe");
  // The id must be gone from the list although this test still holds the ended process's object.
  EXPECT_EQ(std::find(after.begin(), after.end(), sleeper->Pid()), after.end());

  auto other = startPeer({"sleep"});
  ASSERT_TRUE(other);
  EXPECT_TRUE(platform::TerminateProcessId(other->Pid()));
  EXPECT_TRUE(other->WaitFor(10000));
  // Id 0 names no process that can be ended, so it must be refused.
  EXPECT_FALSE(platform::TerminateProcessId(0));

  std::string error;
  int number = 0;
  EXPECT_FALSE(platform::Process::Start((dir_ / "MAKER.exe").string(), {}, "", &error, &number));
  EXPECT_FALSE(error.empty());
  // The folder exists and only the program is missing, hence "file not found" and not "path not
  // found".
  EXPECT_EQ(number, ERROR_FILE_NOT_FOUND);
}

TEST(Win32Library, LoadsByFullPathOnly) {
  platform::DynamicLibrary lib;
  EXPECT_FALSE(lib.Open("kernel32.dll")) << "a bare name would be searched for";
  EXPECT_NE(lib.LastError().find("not a full path"), std::string::npos);
  wchar_t system[MAX_PATH];
  // The call returns 0 when it fails, and the buffer would then hold no usable path.
  ASSERT_GT(::GetSystemDirectoryW(system, MAX_PATH), 0u);
  const std::string kernel = fs::path(system).string() + "\\kernel32.dll";
  ASSERT_TRUE(lib.Open(kernel)) << lib.LastError();
  EXPECT_NE(lib.Symbol("GetTickCount"), nullptr);
  EXPECT_EQ(lib.Symbol("NoSuchExport"), nullptr);
  platform::DynamicLibrary moved = std::move(lib);
  EXPECT_TRUE(moved.IsOpen());
  // The moved-from object is queried on purpose: it must no longer count as open, or two objects
  // would own one library handle.
  EXPECT_FALSE(lib.IsOpen());
  EXPECT_FALSE(moved.Open(fs::path(system).string() + "\\Link.dll"));
  EXPECT_FALSE(moved.LastError().empty());
}

}  // namespace
