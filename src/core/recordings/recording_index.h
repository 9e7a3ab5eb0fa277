// The recordings index (`CDSRecorderInfoMgr`): the file "DSRecorder.0000" in the recordings
// folder, a plain sequence of 1024-byte records, no header. A record holds zero-terminated
// UTF-16LE texts, unused bytes zero:
//
//   offset   0, 16 bytes   language code at recording time
//   offset  16, 64 bytes   vehicle name
//   offset  80, 768 bytes  menu path (menu captions joined by "->")
//   offset 848, 48 bytes   start time "YYYY-MM-DD hh:mm:ss"
//   offset 896, 128 bytes  recording file name
//
// Texts longer than their field are cut (never inside a surrogate pair) so the terminator fits.
// The index is always rewritten atomically; a record is appended only after its recording file
// was written. Records whose file is missing, or whose file name is not a plain name in the
// folder, are dropped when the index is loaded.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace torqwin::core {

inline constexpr size_t kIndexRecordSize = 1024;
inline constexpr const char* kIndexFileName = "DSRecorder.0000";
inline constexpr size_t kFileNameUnits = 63;  // UTF-16 units of a file name that fit its field
inline constexpr size_t kVehicleUnits = 31;

struct RecordingInfo {
  std::string language;
  std::string vehicle;
  std::string menuPath;
  std::string startTime;
  std::string fileName;
  bool operator==(const RecordingInfo&) const = default;
};

// The 1024 bytes of a record, and back (a short input reads as zero bytes).
std::string EncodeRecordingInfo(const RecordingInfo& info);
RecordingInfo DecodeRecordingInfo(std::string_view record);
// A text as its field keeps it: at most `units` UTF-16 units, not ending in half a pair.
std::string FitUtf16(std::string_view utf8, size_t units);

// The recordings folder: program folder + "Playback/" (an existing folder of another spelling,
// "playback", is the same folder). With a trailing separator.
std::string RecordingsFolder(const std::string& programFolder);
// "YYYY-MM-DD hh:mm:ss".
std::string RecordingStartText(const std::tm& localTime);
// A recording file name from the vehicle name and the start time: the vehicle name cleaned as
// snapshot names are and shortened so the whole name fits the index field, followed by
// "YYYYMMDDhhmmss"; "_2", "_3", ... follow when `taken` says the name is in use.
template <class Taken>
std::string RecordingFileName(std::string_view vehicle, const std::tm& localTime, Taken&& taken);
// True for a name that stays inside its folder: not empty, no separator, no "..".
bool IsPlainFileName(std::string_view name);

class CDSRecorderInfoMgr {
 public:
  // `folder` with a trailing separator.
  explicit CDSRecorderInfoMgr(std::string folder);

  // Reads the index (creating the folder when missing). False when the index exists but
  // cannot be read; the list is then empty.
  bool Load();
  size_t Count() const { return records_.size(); }
  const RecordingInfo& Get(size_t i) const { return records_[i]; }
  bool Remove(size_t i);
  // Writes all records to the index, replacing it atomically.
  bool Rewrite(std::string* error = nullptr) const;
  // Rows of the given vehicle and language, as record indexes in index order.
  std::vector<size_t> RecordsOf(std::string_view vehicle, std::string_view language) const;
  // Removes record i from the index (rewritten) and deletes its file. False when the file name
  // is not a plain name (nothing is then changed) or the index cannot be rewritten.
  bool Delete(size_t i, std::string* error = nullptr);
  std::string PathOf(size_t i) const { return folder_ + records_[i].fileName; }
  const std::string& Folder() const { return folder_; }

  // Appends one record to the index file of `folder`, atomically; whole records already there
  // are kept as they are, a cut-short tail is dropped.
  static bool Append(const std::string& folder, const RecordingInfo& info, std::string* error = nullptr);

 private:
  std::string folder_;
  std::vector<RecordingInfo> records_;
};

// Implementation of the template above.
std::string RecordingFileNameBase(std::string_view vehicle, const std::tm& localTime, size_t reserve);

template <class Taken>
std::string RecordingFileName(std::string_view vehicle, const std::tm& localTime, Taken&& taken) {
  const std::string base = RecordingFileNameBase(vehicle, localTime, 3);
  if (!taken(base)) return base;
  for (int n = 2; n < 100; ++n) {
    std::string name = base + "_" + std::to_string(n);
    if (!taken(name)) return name;
  }
  return base + "_99";
}

}  // namespace torqwin::core
