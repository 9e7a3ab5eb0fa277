// A live-data recording (`CDSRecord`): channels (name, unit) and value texts, frame after frame,
// and its file. The file is byte for byte what other installations of this system write:
//
//   channel count   4 bytes, unsigned, little-endian
//   channels        name LF unit LF, per channel
//   value count     4 bytes, unsigned, little-endian: channels x frames
//   values          value LF, per value
//
// with three rules of the text-mode stream those installations write through: every 0x0A byte
// (line feeds and 0x0A bytes inside the counts alike) is stored as 0D 0A, and the reader turns
// every 0D 0A back into 0A first; texts are single bytes, a character up to U+00FF becomes the
// byte of that value and a text is cut before its first character above U+00FF; the reader
// keeps at most 255 characters of a name, 19 of a unit and 99 of a value.
//
// In memory texts are UTF-8. A CR or LF inside a text is written as a blank (it would shift
// every later field); the reader takes whole lines, also past its limits. Files with no channel
// or more than 300, or whose counts do not fit the file, are refused with a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace torqwin::core {

inline constexpr size_t kRecordBudget = 524288;  // characters a recording may hold
inline constexpr size_t kRecordInitialSize = 8;
inline constexpr size_t kRecordMaxChannels = 300;
inline constexpr size_t kRecordNameChars = 255;
inline constexpr size_t kRecordUnitChars = 19;
inline constexpr size_t kRecordValueChars = 99;

// UTF-8 text as the recording file stores it: Latin-1 bytes up to (not including) the first
// character above U+00FF; CR and LF become blanks. Invalid UTF-8 counts as a character above
// U+00FF.
std::string RecordingTextBytes(std::string_view utf8);
// Latin-1 bytes to UTF-8.
std::string Latin1ToUtf8(std::string_view bytes);

class CDSRecord {
 public:
  struct Signal {
    std::string name;
    std::string unit;
  };

  // Declares a channel; counts its texts. False above 300 channels.
  bool AddChannel(std::string name, std::string unit);
  // One value per channel (missing ones are empty, extra ones dropped). False, and nothing
  // stored, when the size counter would pass 524,288 characters or there is no channel.
  bool AddFrame(const std::vector<std::string>& values);

  // The file bytes.
  std::string Encode() const;
  // Replaces the contents with a file's; false with `error` set (contents then empty).
  bool Decode(std::string_view bytes, std::string* error = nullptr);
  // Writes the file atomically / reads it. False with `error` set.
  bool Save(const std::string& path, std::string* error = nullptr) const;
  bool Load(const std::string& path, std::string* error = nullptr);

  void Clear();
  size_t ChannelCount() const { return channels_.size(); }
  const Signal& ChannelAt(size_t i) const { return channels_[i]; }
  size_t FrameCount() const { return channels_.empty() ? 0 : values_.size() / channels_.size(); }
  // The value of (frame, channel); empty out of range.
  const std::string& Value(size_t frame, size_t channel) const;
  size_t ValueCount() const { return values_.size(); }
  size_t Size() const { return size_; }

 private:
  std::vector<Signal> channels_;
  std::vector<std::string> values_;
  size_t size_ = kRecordInitialSize;
};

}  // namespace torqwin::core
