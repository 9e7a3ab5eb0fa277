/*
 * Parses the command line before it creates anything, so a start that asks for neither service
 * returns an empty optional and leaves no application object behind. Both services then share one
 * run: the link is configured, checked and reset. Only after that do they part, one printing the
 * report, the other packing it into the archive.
 */
#include "ui/support/support_commands.h"

#include <QCoreApplication>
#include <cstdio>

#include "core/support/command_line.h"
#include "core/support/link_doctor.h"
#include "core/support/support_bundle.h"
#include "core/vci/vci_link.h"
#include "platform/paths.h"
#include "ui/support/dbus_link_bus.h"
#include "ui/support/support_bundle_task.h"

namespace torqwin::ui {

std::optional<int> runSupportCommand(int argc, char* argv[]) {
  const core::SupportCommandLine line = core::ParseSupportCommandLine(argc, argv);
  if (line.command == core::SupportCommand::None) return std::nullopt;
  // Tested ahead of the link check, so a call without FILE ends at once.
  if (line.missingFile) {
    std::fprintf(stderr, "usage: torqwin --support-bundle FILE [--home DIR]\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  core::InitForCommandLine(argc, argv);
  core::ConfigureLink({});

  DBusLinkBus bus;
  core::LinkDoctorOptions doctor;
  doctor.bus = &bus;
  const core::LinkReport report = core::RunLinkDoctor(doctor);
  const std::string text = core::FormatLinkReport(report);
  core::ResetLink();
  if (line.command == core::SupportCommand::LinkCheck) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    return report.linkWorks ? 0 : 1;
  }

  core::SupportBundleInputs inputs;
  inputs.programFolder = platform::GetProgramFolder();
  inputs.shellVersion = SupportBundleTask::shellVersion();
  inputs.buildText = std::string("Build ") + __DATE__ + " " + __TIME__;
  inputs.toolkitVersion = SupportBundleTask::toolkitVersion();
  // A link that does not work is no failure of this service: its report goes into the bundle, and
  // only the writing decides the exit code.
  inputs.linkReport = text;
  const core::SupportBundleResult result = core::WriteSupportBundle(line.bundlePath, inputs);
  if (!result.ok) {
    std::fprintf(stderr, "torqwin: the support bundle could not be written: %s\n", result.error.c_str());
    return 1;
  }
  std::printf("Support bundle written: %s\n", line.bundlePath.c_str());
  for (const auto& entry : result.entries) std::printf("  %s%s\n", core::kBundleRoot, entry.c_str());
  return 0;
}

}  // namespace torqwin::ui
