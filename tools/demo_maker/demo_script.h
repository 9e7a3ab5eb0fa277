// The demo diagnostic program's conversation with the shell: requests are built and answers read
// here, the transport is given from outside (the display channel client, or a test double).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace torqwin::demo {

// Sends one request (byte 3 = `flag`) and returns the shell's answer buffer; nothing when the
// shell has gone.
using Transport = std::function<std::optional<std::span<const uint8_t>>(
    uint8_t code, const std::vector<uint8_t>& payload, uint8_t flag)>;
// Sends one request with a flag byte (byte 3).
using FlagTransport = std::function<std::optional<std::span<const uint8_t>>(uint8_t code, uint8_t flag,
                                                                            const std::vector<uint8_t>& payload)>;
// The key the shell posted into the key mailbox since the last call, if any.
using KeyReader = std::function<std::optional<uint8_t>()>;
// Reports a step (the program has no window: it writes to its standard output).
using Log = std::function<void(const std::string&)>;

std::vector<uint8_t> MenuRequest(int16_t selection, uint16_t firstItem, const std::string& title,
                                 const std::vector<std::string>& items);
std::vector<uint8_t> MessageRequest(uint16_t typeWord, const std::string& text, const std::string& title);

// Runs the whole demo diagnosis: 255, menus and messages until the user leaves, then 254.
// Returns 0 when it ended normally, 1 when the shell went away.
// `sendFlag` and `takeKey` reach the screens that read byte 3 and the key mailbox; without them
// those screens are left out of the menu.
int RunDemo(const Transport& send, const Log& log, const FlagTransport& sendFlag = {}, const KeyReader& takeKey = {},
            bool flood = false);

}  // namespace torqwin::demo
