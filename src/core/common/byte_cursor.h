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

  size_t position() const { return pos_; }
  size_t size() const { return data_.size(); }
  size_t remaining() const { return failed_ || pos_ > data_.size() ? 0 : data_.size() - pos_; }
  bool ok() const { return !failed_; }
  bool failed() const { return failed_; }
  bool atEnd() const { return remaining() == 0; }

  // Moves to an absolute offset; an offset past the end fails the reader.
  bool seek(size_t offset) {
    if (offset > data_.size()) return fail();
    pos_ = offset;
    return !failed_;
  }
  bool skip(size_t count) {
    if (count > remaining()) return fail();
    pos_ += count;
    return true;
  }

  std::optional<uint8_t> readU8() {
    if (remaining() < 1) return failOpt<uint8_t>();
    return data_[pos_++];
  }
  std::optional<uint16_t> readU16be() { return readUnsigned<uint16_t>(2, true); }
  std::optional<uint16_t> readU16le() { return readUnsigned<uint16_t>(2, false); }
  std::optional<uint32_t> readU24be() { return readUnsigned<uint32_t>(3, true); }
  std::optional<uint32_t> readU32be() { return readUnsigned<uint32_t>(4, true); }
  std::optional<uint32_t> readU32le() { return readUnsigned<uint32_t>(4, false); }
  std::optional<int32_t> readI32le() {
    auto v = readU32le();
    if (!v) return std::nullopt;
    return static_cast<int32_t>(*v);
  }

  // `count` raw bytes.
  std::optional<std::span<const uint8_t>> readBytes(size_t count) {
    if (count > remaining()) return failOpt<std::span<const uint8_t>>();
    auto s = data_.subspan(pos_, count);
    pos_ += count;
    return s;
  }
  std::optional<std::string_view> readView(size_t count) {
    auto b = readBytes(count);
    if (!b) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(b->data()), b->size());
  }

  // A zero-terminated narrow string; the position moves past the terminator. A string that
  // runs to the end of the span without a terminator is returned as far as it goes, the reader
  // ends at the end and is marked unterminated (it stays ok, so a screen shows what is present).
  std::optional<std::string_view> readCString() {
    if (failed_ || pos_ >= data_.size()) return failOpt<std::string_view>();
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
  bool sawUnterminated() const { return unterminated_; }

 private:
  bool fail() {
    failed_ = true;
    return false;
  }
  template <typename T>
  std::optional<T> failOpt() {
    failed_ = true;
    return std::nullopt;
  }
  template <typename T>
  std::optional<T> readUnsigned(size_t n, bool bigEndian) {
    if (remaining() < n) return failOpt<T>();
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

  size_t position() const { return pos_; }
  bool ok() const { return !failed_; }
  size_t remaining() const { return failed_ || pos_ > data_.size() ? 0 : data_.size() - pos_; }

  bool seek(size_t offset) {
    if (offset > data_.size()) return failed_ = true, false;
    pos_ = offset;
    return true;
  }
  bool writeU8(uint8_t v) { return writeUnsigned(v, 1, true); }
  bool writeU16be(uint16_t v) { return writeUnsigned(v, 2, true); }
  bool writeU16le(uint16_t v) { return writeUnsigned(v, 2, false); }
  bool writeU32be(uint32_t v) { return writeUnsigned(v, 4, true); }
  bool writeU32le(uint32_t v) { return writeUnsigned(v, 4, false); }
  bool writeBytes(const void* p, size_t n) {
    if (n > remaining()) return failed_ = true, false;
    const auto* src = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) data_[pos_ + i] = src[i];
    pos_ += n;
    return true;
  }
  bool writeBytes(std::string_view s) { return writeBytes(s.data(), s.size()); }
  // The string and its terminating zero byte.
  bool writeCString(std::string_view s) {
    if (s.size() + 1 > remaining()) return failed_ = true, false;
    writeBytes(s);
    return writeU8(0);
  }

 private:
  bool writeUnsigned(uint64_t v, size_t n, bool bigEndian) {
    if (n > remaining()) return failed_ = true, false;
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
