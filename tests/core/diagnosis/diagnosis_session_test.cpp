// The diagnosis session over a real display channel (mapping and semaphore) and a real
// diagnostic program process: Abort, Home and the end of its window each in one call, and the
// hand-offs between screens taken as given. The session works on values of its own: nothing of
// it needs the process-wide ones.
#include "core/diagnosis/diagnosis_session.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/channel/display_channel.h"
#include "core/state/session_event.h"
#include "core/state/session_values.h"
#include "platform/process.h"

using namespace torqwin;

namespace {

class Host : public core::IScreenHost {
 public:
  int GetCurrentScreenId() const override { return current; }
  int SwitchScreen(int id, bool) override {
    switches.push_back(id);
    current = id;
    return 1;
  }
  void LoadRequest(int) override {}
  void SetNavigationBusy(bool b) override { busy = b; }
  std::string MainWindowTitle() const override { return "Tracmon"; }
  void ClearNavigationTrail() override {}
  int current = core::screen::kMenu;
  std::vector<int> switches;
  bool busy = true;
};

class Box : public core::IMessageBox {
 public:
  int PopMessage(const std::string&, const core::MessageBoxOptions&) override { return 1; }
};

class Events : public core::ISessionObserver {
 public:
  void OnSessionEvent(core::SessionEvent event) override { events.push_back(std::move(event)); }
  std::vector<core::SessionEvent> events;
};

class DiagnosisSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string ns = "ds" + std::to_string(::getpid()) + "-" + std::string(info->name()).substr(0, 24);
    ::setenv("TORQWIN_IPC_NAMESPACE", ns.c_str(), 1);
    ASSERT_TRUE(display.CreateSemaphore());
    ASSERT_TRUE(display.CreateMapping("Tracmon"));
    values.session = events;
    session.AttachHost(host);
    session.StartDispatcher(box, [](int) {});
  }
  void TearDown() override {
    if (values.diagnosticProcess) values.diagnosticProcess->Terminate();
    session.DetachHost(host);
    display.Close();
  }
  // A diagnostic program that runs until it is ended, holding the channel with a request in the
  // buffer, one menu on the trail.
  std::shared_ptr<platform::Process> startProgram() {
    std::shared_ptr<platform::Process> program = platform::Process::Start("/bin/sh", {"-c", "sleep 30"}, {});
    values.diagnosticProcess = program;
    dirtyChannel();
    return program;
  }
  void dirtyChannel() {
    EXPECT_TRUE(display.TryAcquire());
    display.Buffer()[0] = 'X';
    display.Buffer()[core::kOffsetPayload + 100] = 20;
    session.Trail().ChooseItem({"Engine", "ABS"}, 1);
  }
  std::string bufferTitle() const {
    const auto buffer = display.Buffer();
    return std::string(reinterpret_cast<const char*>(buffer.data()), 7);
  }

  core::SessionValues values;
  core::DisplayChannel display;
  core::DiagnosisSession session{values, display};
  Host host;
  Box box;
  std::shared_ptr<Events> events = std::make_shared<Events>();
};

TEST_F(DiagnosisSessionTest, AbortEndsTheProgramFreesTheChannelAndClearsTheTrail) {
  const auto program = startProgram();
  ASSERT_TRUE(program);
  session.Abort();
  EXPECT_FALSE(values.diagnosticProcess);
  EXPECT_FALSE(program->Running());
  EXPECT_FALSE(host.busy) << "no program runs: no bar is busy";
  EXPECT_TRUE(session.Trail().Nodes().empty());
  EXPECT_EQ(bufferTitle(), "Tracmon");
  EXPECT_EQ(display.Buffer()[core::kOffsetPayload + 100], 0) << "the last request's bytes are gone";
  EXPECT_TRUE(display.TryAcquire()) << "the semaphore was released";
  ASSERT_EQ(events->events.size(), 1u);
  EXPECT_EQ(events->events[0].kind, core::SessionEventKind::End);
  EXPECT_EQ(events->events[0].text, core::kSessionEndAbort);
  EXPECT_TRUE(host.switches.empty()) << "the caller switches to its target";
}

TEST_F(DiagnosisSessionTest, AbortWithoutAProgramLeavesEverythingAsItIs) {
  dirtyChannel();
  session.Abort();
  EXPECT_TRUE(host.busy);
  EXPECT_EQ(session.Trail().Nodes().size(), 1u);
  EXPECT_EQ(display.Buffer()[0], 'X');
  EXPECT_FALSE(display.TryAcquire()) << "still held";
  EXPECT_TRUE(events->events.empty());
}

TEST_F(DiagnosisSessionTest, HomeResetsTheChannelEvenWithoutAProgramAndShowsTheVehicleSelection) {
  for (const bool running : {false, true}) {
    SCOPED_TRACE(running);
    host.switches.clear();
    if (running)
      ASSERT_TRUE(startProgram());
    else
      dirtyChannel();
    session.Home();
    EXPECT_FALSE(values.diagnosticProcess);
    EXPECT_EQ(bufferTitle(), "Tracmon");
    EXPECT_TRUE(display.TryAcquire()) << "the semaphore was released";
    display.ReleaseChannel();
    EXPECT_EQ(host.switches, std::vector<int>{core::screen::kVehicleSelection});
    EXPECT_TRUE(session.Trail().Nodes().empty());
  }
  EXPECT_EQ(events->events.size(), 1u) << "only the running program's end is recorded";
}

TEST_F(DiagnosisSessionTest, TheWindowGoingAwayEndsTheDiagnosisAndStopsTheDispatcher) {
  const auto program = startProgram();
  Host other;
  session.DetachHost(other);  // not the session's window: nothing
  EXPECT_TRUE(program->Running());
  EXPECT_NE(session.Dispatcher(), nullptr);
  session.DetachHost(host);
  EXPECT_FALSE(program->Running());
  EXPECT_EQ(session.Dispatcher(), nullptr);
  EXPECT_EQ(session.Host(), nullptr);
  // A new window starts with an empty trail and the switch flag down.
  session.Trail().ChooseItem({"Engine"}, 0);
  session.SetSwitchInProgress(true);
  session.AttachHost(host);
  EXPECT_TRUE(session.Trail().Nodes().empty());
  EXPECT_FALSE(session.SwitchInProgress());
}

TEST_F(DiagnosisSessionTest, EndRecordsARunningDiagnosisAsAbortedAndWritesTheRecord) {
  ASSERT_TRUE(startProgram());
  session.End();
  EXPECT_FALSE(values.diagnosticProcess);
  EXPECT_EQ(session.Dispatcher(), nullptr);
  EXPECT_FALSE(values.session) << "the recorder is let go: what it queued is written";
  ASSERT_EQ(events->events.size(), 1u);
  EXPECT_EQ(events->events[0].text, core::kSessionEndAbort);
}

TEST_F(DiagnosisSessionTest, HandOffsAreTakenAsGivenAndTheSetupEntryOnce) {
  EXPECT_FALSE(session.LaunchChoice());
  core::MakeChoice choice;
  choice.make = "MAKEI";
  choice.returnScreenId = core::screen::kVehicleSelection;
  session.HandOverToLaunch(choice);
  ASSERT_TRUE(session.LaunchChoice());
  EXPECT_EQ(session.LaunchChoice()->make, "MAKEI");

  EXPECT_EQ(session.TakeSetupEntry(), core::SetupEntry::Language);
  session.RequestSetupEntry(core::SetupEntry::Update);
  EXPECT_EQ(session.TakeSetupEntry(), core::SetupEntry::Update);
  EXPECT_EQ(session.TakeSetupEntry(), core::SetupEntry::Language) << "taken once";

  core::StoreItemDetails item;
  item.name = "Demo";
  item.version = "V1.00";
  session.HandOverStoreItem(item);
  EXPECT_EQ(session.StoreItem().name, "Demo");
  EXPECT_EQ(session.StoreItem().version, "V1.00");
}

TEST_F(DiagnosisSessionTest, RunModeAndVehicleFolderChangeThroughTheSession) {
  session.SetDemoMode(true);
  EXPECT_EQ(values.runMode, "1");
  EXPECT_TRUE(session.DemoMode());
  session.SetDemoMode(false);
  EXPECT_EQ(values.runMode, "0");
  values.vehicleDataDirectory = "/vehicles/DEMO/";
  session.StartSelection();
  EXPECT_TRUE(values.vehicleDataDirectory.empty());
}

TEST_F(DiagnosisSessionTest, TheScreensChannelIsTheDisplayBufferAndRecordsThroughTheSession) {
  core::IScreenChannel& screens = session.Screens();
  EXPECT_EQ(screens.Buffer().data(), display.Buffer().data());
  ASSERT_TRUE(display.TryAcquire());
  screens.ReleaseChannel();
  EXPECT_TRUE(display.TryAcquire()) << "released through the screens' channel";
  screens.NotifySession(core::MakeSessionEvent(core::SessionEventKind::Snapshot, 0, "a.png"));
  ASSERT_EQ(events->events.size(), 1u);
  EXPECT_EQ(events->events[0].text, "a.png");
  values.session.reset();
  screens.NotifySession(core::MakeSessionEvent(core::SessionEventKind::Snapshot, 0, "b.png"));  // no recorder
  EXPECT_EQ(events->events.size(), 1u);
}

}  // namespace
