/*
 * Collects live values in memory between Start and Stop, then writes them out as one recording.
 * Start fixes the channels, time and context, WriteFrame adds frames, and Stop passes everything
 * to SaveRecording, then reports the saved file to the session record or shows the error.
 */
#include "core/recordings/live_recorder.h"

#include <cstdio>

#include "core/state/session_event.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"

namespace torqwin::core {

bool SaveRecording(const std::string& folder, const RecordingContext& context, const std::tm& start,
                   const CDSRecord& record, std::string* fileName, std::string* error) {
  if (!platform::DirectoryExists(folder) && !platform::CreateFolderPath(folder)) {
    if (error) *error = "The folder " + folder + " could not be created.";
    return false;
  }
  CDSRecorderInfoMgr index(folder);
  index.Load();
  const std::string name = RecordingFileName(context.vehicle, start, [&](const std::string& candidate) {
    // The folder and name are joined as they are, so `folder` must end with a separator. The index
    // is checked as well as the disk: a record whose file is gone would otherwise point to the new
    // recording.
    if (platform::PathExists(folder + candidate)) return true;
    for (size_t i = 0; i < index.Count(); ++i) {
      if (index.Get(i).fileName == candidate) return true;
    }
    return false;
  });
  const std::string path = folder + name;
  if (!record.Save(path, error)) return false;
  RecordingInfo info{context.language, context.vehicle, context.menuPath, RecordingStartText(start), name};
  if (!CDSRecorderInfoMgr::Append(folder, info, error)) {
    std::remove(path.c_str());  // a file no record names would never be listed
    return false;
  }
  if (fileName) *fileName = name;
  return true;
}

LiveRecorder::LiveRecorder(std::string programFolder, std::function<RecordingContext()> context,
                           IMessageBox* messageBox, std::function<void()> openRecordings, Clock clock)
    : programFolder_(std::move(programFolder)),
      context_(std::move(context)),
      messageBox_(messageBox),
      openRecordings_(std::move(openRecordings)),
      clock_(clock ? std::move(clock) : Clock([] { return std::time(nullptr); })) {}

bool LiveRecorder::Start(const std::vector<Signal>& channels) {
  // A refused start leaves the previous state untouched.
  if (channels.empty() || channels.size() > kRecordMaxChannels) return false;
  record_.Clear();
  for (const Signal& c : channels) record_.AddChannel(c.name, c.unit);
  const std::time_t now = clock_();
  localtime_r(&now, &start_);
  // Taken now, so a later change of vehicle or menu does not alter what the recording says.
  startContext_ = context_ ? context_() : RecordingContext{};
  recording_ = true;
  return true;
}

bool LiveRecorder::WriteFrame(const std::vector<std::string>& values) { return recording_ && record_.AddFrame(values); }

void LiveRecorder::Stop() {
  // A second Stop does not save again.
  if (!recording_) return;
  recording_ = false;
  // Cleared first, so a failed save does not leave the name of an earlier recording.
  lastFile_.clear();
  lastError_.clear();
  const std::string programFolder = programFolder_.empty() ? platform::GetProgramFolder() : programFolder_;
  const bool saved =
      SaveRecording(RecordingsFolder(programFolder), startContext_, start_, record_, &lastFile_, &lastError_);
  // The frames are dropped after a failed save too, so it cannot be repeated.
  record_.Clear();
  if (saved && sessionRecord_)
    sessionRecord_(MakeSessionEvent(SessionEventKind::Recording, 0,
                                    platform::JoinPath(RecordingsFolder(programFolder), lastFile_)));
  if (!saved && messageBox_ != nullptr)
    messageBox_->PopMessage(TextOr(kTextWriteFileError, "Write file error!") + "\n" + lastError_, {1, false});
}

void LiveRecorder::OpenRecordings() {
  if (openRecordings_) openRecordings_();
}

}  // namespace torqwin::core
