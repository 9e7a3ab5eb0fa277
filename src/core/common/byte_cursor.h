// Bounds-checked reading and writing over a byte span. Every decoder of outside input (display
// buffer payloads, language files, vehicle data files) reads through ByteReader: a read past the
// end returns nothing and puts the reader into the failed state instead of touching memory
// outside the span. Numbers are read with their byte order named.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace torqwin::core {

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const uint8_t> data, size_t offset = 0)
      : data_(data), pos_(offset), failed_(offset > data.size()) {}
  ByteReader(const void* data, size_t size, size_t offset = 0)
      : ByteReader(std::span<const uint8_t>(static_cast<const uint8_t*>(data), size), offset) {}

  size_t Position() const { return pos_; }
  size_t Size() const { return data_.size(); }
  size_t Remaining() const { return failed_ || pos_ > data_.size() ? 0 : data_.size() - pos_; }
  bool Ok() const { return !failed_; }
  bool Failed() const { return failed_; }
  bool AtEnd() const { return Remaining() == 0; }

  // Moves to an absolute offset; an offset past the end fails the reader.
  bool Seek(size_t offset) {
    if (offset > data_.size()) return Fail();
    pos_ = offset;
    return !failed_;
  }
  bool Skip(size_t count) {
    if (count > Remaining()) return Fail();
    pos_ += count;
    return true;
  }

  std::optional<uint8_t> ReadU8() {
    if (Remaining() < 1) return FailOpt<uint8_t>();
    return data_[pos_++];
  }
  std::optional<uint16_t> ReadU16be() { return ReadUnsigned<uint16_t>(2, true); }
  std::optional<uint16_t> ReadU16le() { return ReadUnsigned<uint16_t>(2, false); }
  std::optional<uint32_t> ReadU24be() { return ReadUnsigned<uint32_t>(3, true); }
  std::optional<uint32_t> ReadU32be() { return ReadUnsigned<uint32_t>(4, true); }
  std::optional<uint32_t> ReadU32le() { return ReadUnsigned<uint32_t>(4, false); }
  std::optional<int32_t> ReadI32le() {
    auto v = ReadU32le();
    if (!v) return std::nullopt;
    return static_cast<int32_t>(*v);
  }

  // `count` raw bytes.
  std::optional<std::span<const uint8_t>> ReadBytes(size_t count) {
    if (count > Remaining()) return FailOpt<std::span<const uint8_t>>();
    auto s = data_.subspan(pos_, count);
    pos_ += count;
    return s;
  }
  std::optional<std::string_view> ReadView(size_t count) {
    auto b = ReadBytes(count);
    if (!b) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(b->data()), b->size());
  }

  // A zero-terminated narrow string; the position moves past the terminator. A string that
  // runs to the end of the span without a terminator is returned as far as it goes, the reader
  // ends at the end and is marked unterminated (it stays ok, so a screen shows what is present).
  std::optional<std::string_view> ReadCString() {
    if (failed_ || pos_ >= data_.size()) return FailOpt<std::string_view>();
    const auto* begin = reinterpret_cast<const char*>(data_.data() + pos_);
    const size_t avail = data_.size() - pos_;
    const void* nul = std::memchr(begin, '\0', avail);
    const size_t len = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - begin) : avail;
    if (len == avail) {
      unterminated_ = true;
      pos_ = data_.size();
    } else {
      pos_ += len + 1;
    }
    return std::string_view(begin, len);
  }
  bool SawUnterminated() const { return unterminated_; }

 private:
  bool Fail() {
    failed_ = true;
    return false;
  }
  template <typename T>
  std::optional<T> FailOpt() {
    failed_ = true;
    return std::nullopt;
  }
  template <typename T>
  std::optional<T> ReadUnsigned(size_t n, bool bigEndian) {
    if (Remaining() < n) return FailOpt<T>();
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) {
      const uint64_t b = data_[pos_ + i];
      v |= bigEndian ? (b << (8 * (n - 1 - i))) : (b << (8 * i));
    }
    pos_ += n;
    return static_cast<T>(v);
  }

  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  bool failed_ = false;
  bool unterminated_ = false;
};

// Writes into a fixed span; a write that does not fit fails the writer and writes nothing.
class ByteWriter {
 public:
  explicit ByteWriter(std::span<uint8_t> data, size_t offset = 0)
      : data_(data), pos_(offset), failed_(offset > data.size()) {}

  size_t Position() const { return pos_; }
  bool Ok() const { return !failed_; }
  size_t Remaining() const { return failed_ || pos_ > data_.size() ? 0 : data_.size() - pos_; }

  bool Seek(size_t offset) {
    if (offset > data_.size()) return failed_ = true, false;
    pos_ = offset;
    return true;
  }
  bool WriteU8(uint8_t v) { return WriteUnsigned(v, 1, true); }
  bool WriteU16be(uint16_t v) { return WriteUnsigned(v, 2, true); }
  bool WriteU16le(uint16_t v) { return WriteUnsigned(v, 2, false); }
  bool WriteU32be(uint32_t v) { return WriteUnsigned(v, 4, true); }
  bool WriteU32le(uint32_t v) { return WriteUnsigned(v, 4, false); }
  bool WriteBytes(const void* p, size_t n) {
    if (n > Remaining()) return failed_ = true, false;
    const auto* src = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) data_[pos_ + i] = src[i];
    pos_ += n;
    return true;
  }
  bool WriteBytes(std::string_view s) { return WriteBytes(s.data(), s.size()); }
  // The string and its terminating zero byte.
  bool WriteCString(std::string_view s) {
    if (s.size() + 1 > Remaining()) return failed_ = true, false;
    WriteBytes(s);
    return WriteU8(0);
  }

 private:
  bool WriteUnsigned(uint64_t v, size_t n, bool bigEndian) {
    if (n > Remaining()) return failed_ = true, false;
    for (size_t i = 0; i < n; ++i) {
      const size_t shift = bigEndian ? 8 * (n - 1 - i) : 8 * i;
      data_[pos_ + i] = static_cast<uint8_t>(v >> shift);
    }
    pos_ += n;
    return true;
  }

  std::span<uint8_t> data_;
  size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace torqwin::core
