// A shell for the tests of the vehicle selection and launch screens: a temporary program folder
// with installed makes (logos, language folders, description files), its settings loaded and its
// catalogue scanned, a recording message box and the real main frame at 1024 x 700, offscreen.
#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <deque>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/catalogue/selection_model.h"
#include "core/catalogue/vehicle_catalogue.h"
#include "core/channel/display_channel.h"
#include "core/common/message_box.h"
#include "core/settings/settings_store.h"
#include "core/state/session_values.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "ui/frame/main_frame.h"
#include "ui/test_session.h"

namespace torqwin::test {

// Made once and never destroyed: Qt's input devices must not outlive it at exit.
inline QApplication& App() {
  // QApplication keeps references to the argument count and array, so they must live as long as it
  // does; hence the statics.
  static int argc = 1;
  static char arg0[] = "test";
  static char* argv[] = {arg0, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Answers every box with the next queued answer (1 when none is queued) and keeps the texts;
// `onPop` runs while the box is open.
class RecordingBox : public core::IMessageBox {
 public:
  // The text is stored before the callback runs, and the answer is taken after it. A callback can
  // therefore look at the text and still queue the answer to this very box.
  int PopMessage(const std::string& text, const core::MessageBoxOptions&) override {
    texts.push_back(text);
    if (onPop) onPop(text);
    if (answers.empty()) return 1;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  // Matches part of a text, in any box shown so far.
  bool saw(const std::string& part) const {
    for (const auto& t : texts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> texts;
  std::deque<int> answers;
  std::function<void(const std::string&)> onPop;
};

// The make serves as a folder name, a logo file name and an XML element name, so it must be valid
// as all three. The name goes into an XML attribute without escaping, so it must hold no quotes,
// ampersands or angle brackets.
struct MakeDefinition {
  std::string region;  // "EUROPE", "ASIA" (VEHICLE) or "PRO" (EXPERTDSS)
  std::string make;
  std::string name;
};

// A test calls install() first and makeFrame() after it, so that the frame starts with loaded
// settings and a scanned catalogue. The session, the catalogue and the display channel are shared
// by the whole process, which is why set-up and tear-down reset session and choice and close the
// channel.
class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    // The process number keeps the shared names of test programs running at the same time apart.
    ns_ = "torqwin-uitest-" + std::to_string(::getpid());
    ::setenv("TORQWIN_IPC_NAMESPACE", ns_.c_str(), 1);
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/torqwin-ui-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    // The closing slash is part of the value: paths are built by appending names directly.
    folder_ = std::string(made ? made : "/tmp/torqwin-ui-failed") + "/";
    platform::SetProgramFolder(folder_);
    core::CurrentSession() = core::SessionValues{};
    torqwin::test::TestSession().HandOverToLaunch(std::nullopt);
  }
  void TearDown() override {
    // The frame goes first, while the session, the channel and the box it works with still exist.
    // The diagnostic process is ended before the session is reset, because the reset drops the
    // pointer to it.
    frame_.reset();
    if (core::CurrentSession().diagnosticProcess) core::CurrentSession().diagnosticProcess->Terminate();
    core::CurrentSession() = core::SessionValues{};
    core::Display().Close();
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the tear-down.
    std::filesystem::remove_all(folder_, ec);
  }

  // The name is relative to the program folder, and missing parent folders are created, so tests
  // can write nested paths directly.
  void write(const std::string& name, const std::string& bytes) const {
    platform::CreateFolderPath(std::filesystem::path(folder_ + name).parent_path().string());
    platform::WriteFileAtomically(folder_ + name, bytes);
  }

  // Installs the makes, writes Config.xml for them, loads it and scans the catalogue.
  void install(const std::vector<MakeDefinition>& makes) {
    // PRO makes are listed in the expert section and all others in the vehicle section, each with
    // its own name list in Config.xml.
    std::string vehicleNames, proNames;
    int hue = 0;
    for (const auto& m : makes) {
      const std::string entry = "<" + m.make + " EN=\"" + m.name + "\"/>";
      (m.region == "PRO" ? proNames : vehicleNames) += entry;
      const std::string make = "SCAN/" + m.region + "/" + m.make + "/";
      write(make + "EN/EN.txt", m.name + " V1.00\r\n" + m.name + " engine and brakes\r\nSecond line");
      QImage logo(128, 96, QImage::Format_RGB888);
      // Steps of 47 degrees give neighbouring makes clearly different logos: 47, 94 and so on,
      // with the eighth at 376 wrapping round to 16.
      logo.fill(QColor::fromHsv((hue += 47) % 360, 160, 200));
      platform::CreateFolderPath(folder_ + "LOGO");
      logo.save(QString::fromStdString(folder_ + "LOGO/" + m.make + ".BMP"), "BMP");
    }
    write("Config.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG><COMMON><LANGUAGE CURMODE=\"EN\"/>"
          "<DBFORMAT DBFORMAT=\"0\"/></COMMON>"
          "<VEHICLE><DIAGNOSE EN=\"Diagnosis\"/><REGIONID EUROPE=\"0\" ASIA=\"1\"/><MULTILANGUAGE><REGION>"
          "<EUROPE EN=\"Europe\"/><ASIA EN=\"Asia\"/></REGION><VEHICLENAME>" +
              vehicleNames +
              "</VEHICLENAME></MULTILANGUAGE></VEHICLE>"
              "<EXPERTDSS><DIAGNOSE EN=\"PRO\"/><REGIONID PRO=\"0\"/><MULTILANGUAGE><REGION><PRO EN=\"Pro\"/>"
              "</REGION><VEHICLENAME>" +
              proNames + "</VEHICLENAME></MULTILANGUAGE></EXPERTDSS></CONFIG>\n");
    // The scan comes after the settings are loaded. If loading fails, the assertion leaves only
    // this method, so the catalogue is not scanned and the test itself continues.
    ASSERT_TRUE(core::LoadSettings(folder_ + "Config.xml"));
    core::CatalogueOptions options;
    options.programFolder = folder_;
    options.language = "EN";
    core::Catalogue().SetOptions(options);
    core::Catalogue().RescanCatalogue();
  }

  // Gives the first makes of a fixed list, at most 16 even for a larger count, and none for zero.
  // "Alden" becomes the make "ALDEN" with the name "Alden".
  std::vector<MakeDefinition> europe(int count) const {
    static const char* kNames[] = {"Alden", "Borva",  "Castel", "Dravo", "Elkan",  "Fenno", "Garis", "Halden",
                                   "Iskra", "Jorvik", "Kalma",  "Lumen", "Morvik", "Norda", "Ostra", "Pavel"};
    std::vector<MakeDefinition> makes;
    for (int i = 0; i < count && i < 16; ++i) {
      std::string upper = kNames[i];
      // The cast to unsigned char is needed because toupper is undefined for negative character
      // values.
      for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      makes.push_back({"EUROPE", upper, kNames[i]});
    }
    return makes;
  }

  // Replaces any earlier frame, so references and views taken from that one become invalid. The
  // fixed size keeps the grid layout from depending on the machine's screen.
  ui::CMainFrame& makeFrame() {
    ui::CMainFrame::Options options;
    options.size = QSize(1024, 700);
    frame_ = std::make_unique<ui::CMainFrame>(torqwin::test::TestSession(), box_, options);
    frame_->show();
    return *frame_;
  }

  std::string ns_;
  std::string folder_;
  RecordingBox box_;
  // Declared after the box, so it is destroyed before the box it was given.
  std::unique_ptr<ui::CMainFrame> frame_;
};

}  // namespace torqwin::test
