// The recordings screen (249): the live-data recordings of the current vehicle and language,
// start time and menu path, with play and delete. Play and delete take the record of the
// selected row (never the first record with the same start time). User-interface thread only.
#pragma once

#include <string>
#include <vector>

#include "core/recordings/recording_file.h"
#include "core/recordings/recording_index.h"
#include "core/screens/multi_list.h"

namespace torqwin::core {

inline constexpr uint32_t kTextRecordingTime = 0x10000919;  // "Recording time"
inline constexpr uint32_t kTextRecordingPath = 0x10000220;  // "Vehicle information"
inline constexpr uint32_t kTextDeleteButton = 0x10000020;   // "Delete"
inline constexpr const char* kRecordingsTitle = "DS_RECORD";

class RecorderInfoModel {
 public:
  // `folder`: the recordings folder (with a trailing separator).
  RecorderInfoModel(MultiList& list, std::string folder);

  // The recordings folder (before entering).
  void SetFolder(std::string folder) { folder_ = std::move(folder); }
  // Entering the screen: loads the index and lists the recordings of `vehicle` and `language`.
  void Enter(const std::string& vehicle, const std::string& language);
  // A row click (-1: no row hit).
  void ClickRow(int row);
  bool CanPlay() const { return selected_ >= 0; }
  bool CanDelete() const { return selected_ >= 0; }
  // Loads the selected row's recording into `record` (left empty when its file is missing or
  // broken; `error` says why). Rewrites the index and releases it.
  bool Play(CDSRecord& record, std::string* error = nullptr);
  // Deletes the selected row's recording and refills the list. False with `error` set.
  bool Delete(std::string* error = nullptr);
  // Leaving the screen (back, home, exit): the index, when it was read, is rewritten (records of
  // missing files go) and released.
  void Leave();

  int RowCount() const { return static_cast<int>(rows_.size()); }
  const RecordingInfo& RowInfo(int row) const;
  int Selected() const { return selected_; }

 private:
  void Fill();

  MultiList& list_;
  std::string folder_;
  std::string vehicle_;
  std::string language_;
  CDSRecorderInfoMgr index_;
  std::vector<size_t> rows_;  // row -> record
  int selected_ = -1;
  bool open_ = false;
};

}  // namespace torqwin::core
