// VCI replies on arbitrary bytes: the frame receiver reads the input as the line's bytes (the
// first byte is the sequence number of the request, the second the capacity), and every reply it
// accepts goes through the reply parsers (device and loader information, system name, link
// version). A reply accepted must fit the capacity and come out unchanged when it is framed again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "core/vci/vci_commands.h"
#include "core/vci/vci_link.h"

using namespace torqwin::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t sequence = data[0];
  const int capacity = static_cast<int>(data[1]) * 2 - 8;  // -8 .. 502: none, some, all
  FrameReceiver receiver(sequence, capacity);
  for (size_t i = 2; i < size; ++i) {
    if (receiver.Feed(data[i]) != FrameReceiver::Event::Reply) continue;
    const std::span<const uint8_t> reply(receiver.Payload(), receiver.PayloadLength());
    if (reply.empty() || static_cast<int>(reply.size()) > capacity) std::abort();
    (void)ParseDeviceInfo(reply);
    (void)ParseLoaderInfo(reply);
    (void)ParseSystemName(reply);
    (void)ParseLinkVersion(reply);
    uint8_t frame[kFrameBufferSize];
    const size_t length = BuildFrame(reply.data(), reply.size(), sequence, frame);
    FrameReceiver again(sequence, capacity);
    FrameReceiver::Event last = FrameReceiver::Event::None;
    for (size_t k = 0; k < length; ++k) last = again.Feed(frame[k]);
    const bool keepAlive = reply.size() == 4 && reply[0] == 0xFF && reply[1] == 0xFF;
    if (!keepAlive && (last != FrameReceiver::Event::Reply || again.PayloadLength() != reply.size() ||
                       std::memcmp(again.Payload(), reply.data(), reply.size()) != 0))
      std::abort();
  }
  return 0;
}
