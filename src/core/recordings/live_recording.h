// The live-data recorder that the diagnostic screens hand work to
// (buttons 3021 and 3009). A screen without the service keeps the button disabled. The report
// printer of commands 3005 and "Save as PDF" is core::IReportPrinter (core/reports).
#pragma once

#include <string>
#include <vector>

namespace torqwin::core {

// Records live-data channels to a recording file.
class ILiveRecorder {
 public:
  struct Signal {
    std::string name;
    std::string unit;
  };
  virtual ~ILiveRecorder() = default;
  virtual bool Start(const std::vector<Signal>& channels) = 0;
  // One frame: the values of every channel. False stops the recording.
  virtual bool WriteFrame(const std::vector<std::string>& values) = 0;
  // Ends the recording and saves it.
  virtual void Stop() = 0;
  // Opens the recordings screen (button 3009).
  virtual void OpenRecordings() = 0;
};

}  // namespace torqwin::core
