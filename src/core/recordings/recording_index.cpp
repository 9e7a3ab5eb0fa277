/*
 * Maps recording entries to fixed-size index records and manages the list of them for one folder.
 * FitWide cuts each text for its slot in a zeroed record, and GetField reads the slot back. Load
 * fills a manager, Remove changes only the list in memory, Rewrite puts that list into the file,
 * and Delete does both and removes the recording. Append works on the file alone, so a manager
 * sees the new record only after another Load.
 */
#include "core/recordings/recording_index.h"

#include <cstdio>

#include "core/common/file_name_part.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace torqwin::core {
namespace {

struct Field {
  size_t offset;
  size_t size;
};
constexpr Field kLanguage{0, 16};
constexpr Field kVehicle{16, 64};
constexpr Field kMenuPath{80, 768};
constexpr Field kStart{848, 48};
constexpr Field kFile{896, 128};

// UTF-16LE bytes of `utf8` cut to at most `units` code units, never inside a surrogate pair,
// and before a NUL character (where a reader of the text stops).
std::string FitWide(std::string_view utf8, size_t units) {
  std::string wide = platform::Utf8ToUtf16Le(utf8.substr(0, utf8.find('\0')));
  if (wide.size() <= units * 2) return wide;
  wide.resize(units * 2);
  if (units > 0) {
    // The high byte of the last kept unit; D8 to DB marks the first half of a pair whose second
    // half was cut off.
    const auto hi = static_cast<unsigned char>(wide[units * 2 - 1]);
    if (hi >= 0xD8 && hi <= 0xDB) wide.resize((units - 1) * 2);  // no half pair at the end
  }
  return wide;
}

void PutField(std::string& record, Field f, std::string_view utf8) {
  // One unit stays zero as the terminator: the 64-byte vehicle field takes 64 / 2 - 1 = 31 units.
  // The replacement swaps equal lengths, so the record keeps its size and later offsets hold.
  const std::string wide = FitWide(utf8, f.size / 2 - 1);
  record.replace(f.offset, wide.size(), wide);
}

std::string GetField(std::string_view record, Field f) {
  if (record.size() <= f.offset) return {};
  return platform::Utf16LeToUtf8(record.substr(f.offset, f.size));
}

}  // namespace

std::string FitUtf16(std::string_view utf8, size_t units) { return platform::Utf16LeToUtf8(FitWide(utf8, units)); }

std::string EncodeRecordingInfo(const RecordingInfo& info) {
  std::string record(kIndexRecordSize, '\0');
  PutField(record, kLanguage, info.language);
  PutField(record, kVehicle, info.vehicle);
  PutField(record, kMenuPath, info.menuPath);
  PutField(record, kStart, info.startTime);
  PutField(record, kFile, info.fileName);
  return record;
}

RecordingInfo DecodeRecordingInfo(std::string_view record) {
  RecordingInfo info;
  info.language = GetField(record, kLanguage);
  info.vehicle = GetField(record, kVehicle);
  info.menuPath = GetField(record, kMenuPath);
  info.startTime = GetField(record, kStart);
  info.fileName = GetField(record, kFile);
  return info;
}

std::string RecordingsFolder(const std::string& programFolder) {
  std::string folder = platform::ResolvePath("Playback", programFolder);
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return folder;
}

std::string RecordingStartText(const std::tm& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

std::string RecordingFileNameBase(std::string_view vehicle, const std::tm& t, size_t reserve) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec);
  // Cleaned like snapshot names; ".." never stands in a name of ours.
  std::string clean;
  for (char c : CleanFileNamePart(vehicle))
    clean.push_back(c == '.' && !clean.empty() && clean.back() == '.' ? '_' : c);
  const size_t stampUnits = std::string_view(stamp).size();
  // With a 14-character stamp and a reserve of 3 for a suffix up to "_99", the vehicle part gets
  // 63 - 14 - 3 = 46 units. A reserve larger than what the stamp leaves would wrap the unsigned
  // subtraction. The stamp itself is not cut.
  return FitUtf16(clean, kFileNameUnits - stampUnits - reserve) + stamp;
}

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

CDSRecorderInfoMgr::CDSRecorderInfoMgr(std::string folder) : folder_(std::move(folder)) {
  if (!folder_.empty() && folder_.back() != '/') folder_.push_back('/');
}

bool CDSRecorderInfoMgr::Load() {
  records_.clear();
  if (!platform::DirectoryExists(folder_)) platform::CreateFolderPath(folder_);
  const std::string path = folder_ + kIndexFileName;
  if (!platform::FileExists(path)) return true;
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return false;
  // Whole records only: 2500 bytes give two records, and the last 452 bytes are passed over.
  for (size_t at = 0; at + kIndexRecordSize <= bytes.size(); at += kIndexRecordSize) {
    RecordingInfo info = DecodeRecordingInfo(std::string_view(bytes).substr(at, kIndexRecordSize));
    // The name is checked before it is joined to the folder, since PathOf and Delete build paths
    // from it. A record dropped here leaves the index file too at the next Rewrite.
    if (IsPlainFileName(info.fileName) && platform::FileExists(folder_ + info.fileName))
      records_.push_back(std::move(info));
  }
  return true;
}

bool CDSRecorderInfoMgr::Remove(size_t i) {
  if (i >= records_.size()) return false;
  records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(i));
  return true;
}

bool CDSRecorderInfoMgr::Rewrite(std::string* error) const {
  std::string bytes;
  bytes.reserve(records_.size() * kIndexRecordSize);
  for (const RecordingInfo& info : records_) bytes += EncodeRecordingInfo(info);
  if (platform::WriteFileAtomically(folder_ + kIndexFileName, bytes)) return true;
  if (error) *error = "The recordings index " + folder_ + kIndexFileName + " could not be written.";
  return false;
}

std::vector<size_t> CDSRecorderInfoMgr::RecordsOf(std::string_view vehicle, std::string_view language) const {
  // The index keeps a cut vehicle name: compare as it keeps it.
  const std::string kept = FitUtf16(vehicle, kVehicleUnits);
  std::vector<size_t> rows;
  for (size_t i = 0; i < records_.size(); ++i) {
    if (records_[i].vehicle == kept && records_[i].language == language) rows.push_back(i);
  }
  return rows;
}

bool CDSRecorderInfoMgr::Delete(size_t i, std::string* error) {
  if (i >= records_.size()) return false;
  if (!IsPlainFileName(records_[i].fileName)) {
    if (error) *error = "The recording's file name \"" + records_[i].fileName + "\" is refused.";
    return false;
  }
  const RecordingInfo gone = records_[i];
  Remove(i);
  // The index goes first: if it cannot be written, the recording is still there and the entry
  // returns to its old position, so the caller's row numbers stay valid. After a success the later
  // rows move down by one.
  if (!Rewrite(error)) {
    records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(i), gone);
    return false;
  }
  std::remove((folder_ + gone.fileName).c_str());
  return true;
}

bool CDSRecorderInfoMgr::Append(const std::string& folder, const RecordingInfo& info, std::string* error) {
  std::string dir = folder;
  if (!dir.empty() && dir.back() != '/') dir.push_back('/');
  const std::string path = dir + kIndexFileName;
  std::string bytes;
  // An index that exists but cannot be read stops the append; going on with empty bytes would
  // replace its records with this one.
  if (platform::FileExists(path) && !platform::ReadWholeFile(path, bytes)) {
    if (error) *error = "The recordings index " + path + " could not be read.";
    return false;
  }
  // Rounds down to whole records, 2500 to 2048, so the new record starts on a multiple of 1024,
  // where Load looks for it.
  bytes.resize(bytes.size() / kIndexRecordSize * kIndexRecordSize);
  bytes += EncodeRecordingInfo(info);
  if (platform::WriteFileAtomically(path, bytes)) return true;
  if (error) *error = "The recordings index " + path + " could not be written.";
  return false;
}

}  // namespace torqwin::core
