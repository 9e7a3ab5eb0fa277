// Services of later parts that the diagnostic screens hand work to: the report printer of a
// table (button 3005) and the live-data recorder (buttons 3021 and 3009). A screen without
// the service keeps the button disabled.
#pragma once

#include <string>
#include <vector>

namespace torqwin::core {

// Prints a table as a diagnosis report.
class ITablePrinter {
 public:
  virtual ~ITablePrinter() = default;
  virtual bool PrintTable(const std::string& reportTitle, const std::vector<std::string>& headers,
                          const std::vector<std::vector<std::string>>& rows) = 0;
};

// Records live-data channels to a recording file.
class ILiveRecorder {
 public:
  struct Channel {
    std::string name;
    std::string unit;
  };
  virtual ~ILiveRecorder() = default;
  virtual bool Start(const std::vector<Channel>& channels) = 0;
  // One frame: the values of every channel. False stops the recording.
  virtual bool WriteFrame(const std::vector<std::string>& values) = 0;
  // Ends the recording and saves it.
  virtual void Stop() = 0;
  // Opens the recordings screen (button 3009).
  virtual void OpenRecordings() = 0;
};

}  // namespace torqwin::core
