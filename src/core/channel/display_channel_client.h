// The diagnostic program's side of the display channel, for programs written against this
// shell (the demo program, the tests, outside diagnostic programs). No Qt.
//
// Protocol: own the semaphore while writing a request (code at byte 2, flag at byte 3, payload
// from byte 4, length at bytes 0-1), release it, send message 0x86EF to the window "Tracmon",
// then wait for the semaphore again: once it is ours the answer is complete. The client keeps
// the semaphore while the caller reads the answer and until the next request is written.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace torqwin::platform {
class SharedMemory;
class NamedSemaphore;
class MessageClient;
}  // namespace torqwin::platform

namespace torqwin::core {

class DisplayChannelClient {
 public:
  DisplayChannelClient();
  ~DisplayChannelClient();
  DisplayChannelClient(const DisplayChannelClient&) = delete;
  DisplayChannelClient& operator=(const DisplayChannelClient&) = delete;

  // Opens the mapping and the semaphore by name and finds the shell's main window (its title
  // stands at offset 0 of the reset buffer; "Tracmon" when it cannot be read).
  bool Open(std::string* error = nullptr);
  bool IsOpen() const;

  // Writes a request and waits until the shell has answered it. `timeoutMs` < 0 waits as long
  // as the shell runs (a person may take minutes to answer a screen); false when the shell has
  // gone, or on time-out. On success the answer is in Buffer() and the semaphore is held.
  // Every wait (for the channel, for the shell to take the request, for the answer) ends by
  // `timeoutMs`; after a time-out the client stays usable: a request that was already handed
  // over is settled before the next one is written.
  bool Send(uint8_t code, std::span<const uint8_t> payload, uint8_t flag = 0, int timeoutMs = -1);
  // Writes a request without waiting for the answer (the semaphore is released and the
  // message sent); WaitAnswer then waits.
  bool Post(uint8_t code, std::span<const uint8_t> payload, uint8_t flag = 0);
  bool WaitAnswer(int timeoutMs = -1);

  std::span<const uint8_t> Buffer() const;
  // Answer length from bytes 0-1 (big-endian).
  uint16_t AnswerLength() const;

  // Key mailbox: the key the shell posted since the last call, if any.
  std::optional<uint8_t> TakeKey();

  // Releases the semaphore if held (after the last request).
  void Close();
  bool ShellAlive() const;

 private:
  bool Acquire(int timeoutMs);
  bool PostWithin(uint8_t code, std::span<const uint8_t> payload, uint8_t flag, int timeoutMs);

  std::unique_ptr<platform::SharedMemory> mapping_;
  std::unique_ptr<platform::NamedSemaphore> semaphore_;
  std::unique_ptr<platform::MessageClient> window_;
  bool holding_ = false;
};

}  // namespace torqwin::core
