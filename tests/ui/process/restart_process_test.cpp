// A restart of the real shell: the first run asks for a restart when its main page shows; the
// program comes back as the same process with the same arguments, under the same program folder,
// with a window endpoint and display semaphore of its own.
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

#include "core/channel/display_channel.h"
#include "platform/named_semaphore.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace torqwin {
namespace {

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RestartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("restart-home-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::copy(TORQWIN_DEMO_FOLDER, home_, fs::copy_options::recursive);
  }
  void TearDown() override {
    if (probe_.state() != QProcess::NotRunning) {
      probe_.kill();
      probe_.waitForFinished();
    }
    if (auto semaphore = platform::NamedSemaphore::Open(core::kDisplaySemaphoreName)) semaphore->Unlink();
    fs::remove_all(home_);
  }

  fs::path home_;
  QProcess probe_;
};

TEST_F(RestartTest, ComesBackUnderTheSameHomeWithAWorkingDisplayChannel) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // The shells of this test keep to their own channel names.
  env.insert(QStringLiteral("TORQWIN_IPC_NAMESPACE"), QStringLiteral("restart-test-%1").arg(::getpid()));
  probe_.setProcessEnvironment(env);
  probe_.setProcessChannelMode(QProcess::ForwardedChannels);
  const QStringList args{QStringLiteral("--home"), QString::fromStdString(home_.string()), QStringLiteral("--kept")};
  probe_.start(QStringLiteral(TORQWIN_RESTART_PROBE), args);
  ASSERT_TRUE(probe_.waitForStarted());
  const qint64 pid = probe_.processId();
  ASSERT_TRUE(probe_.waitForFinished(120000)) << "the restarted shell did not finish";
  EXPECT_EQ(probe_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(probe_.exitCode(), 0);

  EXPECT_EQ(readFile(home_ / "restart-first-run.txt"), std::to_string(pid) + "\n");
  const std::string result = readFile(home_ / "restart-result.txt");
  EXPECT_EQ(result, "pid " + std::to_string(pid) + "\nfolder " + home_.string() + "/\nendpoint answered\n" +
                        "semaphore open\nargs\n--home\n" + home_.string() + "\n--kept\n");
}

}  // namespace
}  // namespace torqwin
