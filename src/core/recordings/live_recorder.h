// The recorder of the live-data screen: collects the shown values in memory while recording
// (no file I/O until it stops) and then saves the recording: the recording file first, written
// atomically, and only then its record appended to the index. When saving fails the user is
// told. User-interface thread only.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "core/common/message_box.h"
#include "core/recordings/live_recording.h"
#include "core/recordings/recording_file.h"
#include "core/recordings/recording_index.h"
#include "core/state/session_event.h"

namespace torqwin::core {

inline constexpr uint32_t kTextWriteFileError = 0x20000117;  // "Write file error!"

// What a recording notes of the diagnosis when it starts.
struct RecordingContext {
  std::string vehicle;
  std::string language;
  std::string menuPath;
};

// Saves `record` into `folder` as a recording of `context` started at `start`: the file name is
// made distinct from the files and index records already there. False with `error` set;
// nothing is left behind then. `fileName` receives the name written.
bool SaveRecording(const std::string& folder, const RecordingContext& context, const std::tm& start,
                   const CDSRecord& record, std::string* fileName, std::string* error);

class LiveRecorder : public ILiveRecorder {
 public:
  using Clock = std::function<std::time_t()>;
  // An empty `programFolder` is the program folder when the recording is saved.
  LiveRecorder(std::string programFolder, std::function<RecordingContext()> context, IMessageBox* messageBox,
               std::function<void()> openRecordings, Clock clock = {});

  bool Start(const std::vector<Signal>& channels) override;
  bool WriteFrame(const std::vector<std::string>& values) override;
  void Stop() override;
  void OpenRecordings() override;

  // Where a saved recording is recorded (the live-data screen's channel, for the record of the
  // diagnosis); none: nowhere.
  void SetSessionRecord(std::function<void(SessionEvent)> record) { sessionRecord_ = std::move(record); }

  bool Recording() const { return recording_; }
  const CDSRecord& Record() const { return record_; }
  const std::string& LastFile() const { return lastFile_; }    // name of the last recording saved
  const std::string& LastError() const { return lastError_; }  // why the last save failed

 private:
  std::string programFolder_;
  std::function<RecordingContext()> context_;
  IMessageBox* messageBox_;
  std::function<void()> openRecordings_;
  Clock clock_;
  std::function<void(SessionEvent)> sessionRecord_;
  CDSRecord record_;
  RecordingContext startContext_;
  std::tm start_{};
  bool recording_ = false;
  std::string lastFile_;
  std::string lastError_;
};

}  // namespace torqwin::core
