// The display channel between the shell and a diagnostic program: the shared display buffer
// "DisplayDiagnoseData", the semaphore "hSemaphore" that says who owns it, and the key mailbox
// in its last four bytes. Process-wide; used on the user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/channel/screen_channel.h"

namespace torqwin::platform {
class SharedMemory;
class NamedSemaphore;
}  // namespace torqwin::platform

namespace torqwin::core {

inline constexpr size_t kDisplayBufferSize = 0x10000;  // every offset 0..0xFFFF is addressable
inline constexpr const char* kDisplayMappingName = "DisplayDiagnoseData";
inline constexpr const char* kDisplaySemaphoreName = "hSemaphore";
inline constexpr int kDisplayRequestMessage = 0x86EF;
// Events of the outside manual viewer to the main window (first parameter type, second value).
inline constexpr int kViewerEventMessage = 0x86F2;
inline constexpr const char* kMainWindowTitle = "Tracmon";
inline constexpr const char* kDefaultBufferTitle = "Torqwin";

// Buffer header offsets.
inline constexpr size_t kOffsetLength = 0;
inline constexpr size_t kOffsetCode = 2;
inline constexpr size_t kOffsetFlag = 3;
inline constexpr size_t kOffsetPayload = 4;
// Key mailbox.
inline constexpr size_t kMailboxPosted = kPayloadEnd;  // the payload ends where the mailbox starts
inline constexpr size_t kMailboxTaken = 0xFFFD;
inline constexpr size_t kMailboxKey = 0xFFFE;
inline constexpr size_t kMailboxMarker = 0xFFFF;
inline constexpr uint8_t kMailboxReady = 0x55;

// The screens read and answer requests through IScreenChannel; the shell hands them this channel.
class DisplayChannel : public IScreenChannel {
 public:
  DisplayChannel();
  ~DisplayChannel() override;
  DisplayChannel(const DisplayChannel&) = delete;
  DisplayChannel& operator=(const DisplayChannel&) = delete;

  // Start-up: the semaphore (initial count 1, maximum 1).
  bool CreateSemaphore();
  // First showing of the vehicle selection: the display buffer; reset once created.
  bool CreateMapping(std::string_view windowTitle);
  bool HasBuffer() const;
  // Drops the mapping and the semaphore (the shell keeps them for its life; tests start anew).
  void Close();
  bool HasSemaphore() const;

  // The whole buffer (kDisplayBufferSize bytes); empty when there is no mapping.
  std::span<uint8_t> Buffer() override;
  std::span<const uint8_t> Buffer() const;

  // Zero-fills the buffer and writes the window title (or "Torqwin" when empty) at offset 0.
  void ResetDisplayBuffer(std::string_view windowTitle);
  // Takes the semaphore if it is free at once; never blocks.
  bool TryAcquire();
  // Releases the semaphore once; a release while it is free has no effect.
  void ReleaseChannel() override;
  // CreateMapping when there is no buffer yet; ResetDisplayBuffer when there is one.
  void CreateBuffer(std::string_view windowTitle) override {
    if (!HasBuffer()) CreateMapping(windowTitle);
  }
  void ResetBuffer(std::string_view windowTitle) override {
    if (HasBuffer()) ResetDisplayBuffer(windowTitle);
  }
  // Puts a key into the mailbox; returns the key when posted, 0 when the previous is unread.
  uint8_t PostKey(uint8_t key);

  // Writes a one-byte answer (length 5, value at offset 4).
  void WriteByteAnswer(uint8_t value);

 private:
  std::unique_ptr<platform::SharedMemory> mapping_;
  std::unique_ptr<platform::NamedSemaphore> semaphore_;
};

// Puts a key into the mailbox of `buffer` (a whole display buffer of kDisplayBufferSize bytes):
// returns the key when posted, 0 when the previous key is unread or the buffer is too small.
uint8_t PostKeyInto(std::span<uint8_t> buffer, uint8_t key);

// The shell's one channel.
DisplayChannel& Display();

}  // namespace torqwin::core
