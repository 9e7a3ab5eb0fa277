// The values of the running diagnosis (one at a time, process-wide in meaning); the answer to
// request 255 reports them to the diagnostic program. User-interface thread only.
#pragma once

#include <memory>
#include <string>

namespace torqwin::platform {
class Process;
}

namespace torqwin::core {

class ISessionObserver;

struct SessionValues {
  std::string vehicleDataDirectory;  // folder of the running vehicle software
  std::string runMode = "0";         // "0" diagnose, "1" demo
  std::string recordSwitch = "0";    // "1" when the launch screen's Record box is checked
  int launchFlag = 0;                // 1 once a diagnostic program has been started
  // The program of the last start brings its own link to the vehicle: no VCI was used, so the
  // end of the diagnosis does not ask for one to be pulled out.
  bool ownLinkProgram = false;
  double expectedDatabaseVersion = 1.01;
  double secondStartNumber = 0;    // second number of request 255, kept unused
  std::string diagnosticInfoText;  // request 130
  std::shared_ptr<platform::Process> diagnosticProcess;
  std::shared_ptr<platform::Process> screenRecorderProcess;
  // The record of the running diagnosis (core/sessions): the shell installs its recorder at
  // start-up; the dispatcher and the screens tell it what happens through NotifySession.
  std::shared_ptr<ISessionObserver> session;
};

SessionValues& CurrentSession();

}  // namespace torqwin::core
