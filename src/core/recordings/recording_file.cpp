/*
 * Keeps a recording in memory as channels plus one flat list of value texts, and converts it to
 * and from the byte layout given in the header. AddChannel and AddFrame fill it, Encode and Save
 * write it, Load and Decode replace it. The channel count is the stride of the value list, so
 * channels have to be declared before the first frame; one added later would shift every stored
 * value. size_ is a running character count, which AddFrame holds against the budget.
 */
#include "core/recordings/recording_file.h"

#include "platform/paths.h"

namespace torqwin::core {
namespace {

// Code points of UTF-8 text; an invalid sequence yields 0xFFFFFFFF and ends the walk.
template <class F>
void ForEachCodePoint(std::string_view s, F&& f) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    uint32_t cp = 0;
    size_t n = 0;
    if (b < 0x80) {
      cp = b;
      n = 1;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      n = 3;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      n = 4;
    } else {
      f(0xFFFFFFFFu);
      return;
    }
    if (i + n > s.size()) {
      f(0xFFFFFFFFu);
      return;
    }
    // Each continuation byte adds six bits. For C3 A9 the lead byte leaves 3, and 3 * 64 + 0x29
    // gives 0xE9.
    for (size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) {
        f(0xFFFFFFFFu);
        return;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!f(cp)) return;
    i += n;
  }
}

// Characters of the text as the recording counts them (UTF-16 code units).
size_t WideLength(std::string_view s) {
  size_t n = 0;
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    // Continuation bytes are skipped, so this counts characters; a four-byte character gets its
    // second unit below. The letter "a" followed by one four-byte character counts 1 + 2 = 3.
    if ((b & 0xC0) != 0x80) ++n;
    if (b >= 0xF0) ++n;  // a character outside the basic plane takes two units
  }
  return n;
}

void PutCount(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    const auto b = static_cast<char>((v >> (8 * i)) & 0xFF);
    // Ten channels, 0A 00 00 00, are stored as 0D 0A 00 00 00, which Decode turns back before it
    // reads the count.
    if (b == '\n') out.push_back('\r');
    out.push_back(b);
  }
}

void PutLine(std::string& out, std::string_view utf8) {
  out += RecordingTextBytes(utf8);
  out += "\r\n";
}

// Reads from a view, so the text handed in must outlive the reader. Count and Line leave the
// position alone when they fail.
class LineReader {
 public:
  explicit LineReader(std::string_view bytes) : bytes_(bytes) {}
  bool Count(uint32_t& v) {
    // pos_ never passes the end, so the subtraction cannot wrap.
    if (bytes_.size() - pos_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return true;
  }
  // A whole line; `limit` characters of it are kept.
  bool Line(size_t limit, std::string& out) {
    const size_t end = bytes_.find('\n', pos_);
    if (end == std::string_view::npos) return false;
    // The kept part is cut at limit bytes, one byte being one character here, while pos_ moves
    // past the whole line so that the next field starts in the right place.
    out = Latin1ToUtf8(bytes_.substr(pos_, std::min(end - pos_, limit)));
    pos_ = end + 1;
    return true;
  }
  size_t Remaining() const { return bytes_.size() - pos_; }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

}  // namespace

std::string RecordingTextBytes(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  ForEachCodePoint(utf8, [&](uint32_t cp) {
    if (cp > 0xFF) return false;
    out.push_back(cp == '\r' || cp == '\n' ? ' ' : static_cast<char>(cp));
    return true;
  });
  return out;
}

std::string Latin1ToUtf8(std::string_view bytes) {
  // Written into an output sized for the longest result (two bytes a character), cut once.
  std::string out(bytes.size() * 2, '\0');
  char* p = out.data();
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      *p++ = c;
    } else {
      *p++ = static_cast<char>(0xC0 | (b >> 6));
      *p++ = static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  out.resize(static_cast<size_t>(p - out.data()));
  return out;
}

bool CDSRecord::AddChannel(std::string name, std::string unit) {
  if (channels_.size() >= kRecordMaxChannels) return false;
  size_ += WideLength(name) + 1 + WideLength(unit) + 1;
  channels_.push_back({std::move(name), std::move(unit)});
  return true;
}

bool CDSRecord::AddFrame(const std::vector<std::string>& values) {
  if (channels_.empty()) return false;
  size_t added = 0;
  // Summed first, so a refused frame leaves the list untouched. A missing value still costs its
  // line end: three empty values add 3.
  for (size_t i = 0; i < channels_.size(); ++i) added += (i < values.size() ? WideLength(values[i]) : 0) + 1;
  if (size_ + added > kRecordBudget) return false;
  size_ += added;
  for (size_t i = 0; i < channels_.size(); ++i) values_.push_back(i < values.size() ? values[i] : std::string());
  return true;
}

std::string CDSRecord::Encode() const {
  std::string out;
  out.reserve(size_ + 16 + values_.size());
  PutCount(out, static_cast<uint32_t>(channels_.size()));
  for (const Signal& c : channels_) {
    PutLine(out, c.name);
    PutLine(out, c.unit);
  }
  PutCount(out, static_cast<uint32_t>(values_.size()));
  for (const std::string& v : values_) PutLine(out, v);
  return out;
}

bool CDSRecord::Decode(std::string_view bytes, std::string* error) {
  Clear();
  auto fail = [&](const char* why) {
    Clear();
    if (error) *error = why;
    return false;
  };
  // Every CR LF pair back to LF before anything is interpreted.
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    // A lone CR stays. A count byte 0D followed by 0A was written as 0D 0D 0A; the first CR is
    // kept here, the second dropped, and the two bytes come back intact.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text.push_back(bytes[i]);
  }
  LineReader reader(text);
  uint32_t channels = 0;
  if (!reader.Count(channels)) return fail("The recording is empty or cut short.");
  if (channels == 0 || channels > kRecordMaxChannels) return fail("The recording has no channel or more than 300.");
  // Each channel takes two lines, at least two bytes.
  if (channels > reader.Remaining() / 2) return fail("The recording's channel count is larger than the file.");
  std::vector<Signal> read(channels);
  for (Signal& c : read) {
    if (!reader.Line(kRecordNameChars, c.name) || !reader.Line(kRecordUnitChars, c.unit))
      return fail("The recording's channel list is cut short.");
  }
  uint32_t values = 0;
  if (!reader.Count(values)) return fail("The recording's value count is missing.");
  // A value takes at least its LF, so a larger count cannot be right; refusing it here keeps the
  // allocation below in proportion to the file.
  if (values > reader.Remaining()) return fail("The recording's value count is larger than the file.");
  std::vector<std::string> vals(values);
  for (std::string& v : vals) {
    if (!reader.Line(kRecordValueChars, v)) return fail("The recording's values are cut short.");
  }
  // The new contents are stored only once the whole file has parsed. AddChannel also counts the
  // texts in size_, and it cannot refuse here, since Clear ran and the channel count was checked
  // above.
  for (Signal& c : read) AddChannel(std::move(c.name), std::move(c.unit));
  values_ = std::move(vals);
  for (const std::string& v : values_) size_ += WideLength(v) + 1;
  return true;
}

bool CDSRecord::Save(const std::string& path, std::string* error) const {
  if (platform::WriteFileAtomically(path, Encode())) return true;
  if (error) *error = "The file " + path + " could not be written.";
  return false;
}

bool CDSRecord::Load(const std::string& path, std::string* error) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) {
    Clear();
    if (error) *error = "The file " + path + " could not be read.";
    return false;
  }
  return Decode(bytes, error);
}

void CDSRecord::Clear() {
  channels_.clear();
  values_.clear();
  size_ = kRecordInitialSize;
}

const std::string& CDSRecord::Value(size_t frame, size_t channel) const {
  // Static, so the returned reference stays valid after the call.
  static const std::string kEmpty;
  if (channel >= channels_.size()) return kEmpty;
  const size_t i = frame * channels_.size() + channel;
  return i < values_.size() ? values_[i] : kEmpty;
}

}  // namespace torqwin::core
