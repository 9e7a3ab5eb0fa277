// The media of the link library: a serial device (USB serial bridge, Bluetooth serial port) and
// a TCP connection to the VCI's Wi-Fi module. Both read without blocking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/settings/settings_catalogue.h"

namespace torqwin::link {

struct LinkConfig {
  std::string transport{core::settings::kVciTransport.defaultValue};  // "serial" or "tcp"
  std::string device{core::settings::kVciDevice.defaultValue};
  int baud = core::settings::kVciBaud.defaultValue;
  std::string host{core::settings::kVciHost.defaultValue};
  std::string port{core::settings::kVciPort.defaultValue};
  int connectTimeoutMs = core::settings::kVciConnectTimeout.defaultValue;
  int writeTimeoutMs = core::settings::kVciWriteTimeout.defaultValue;
};

// Reads "Config.xml" in `folder` (element COMMON/VCI below the root; missing values keep their
// defaults), then the environment overrides TORQWIN_VCI_DEVICE (a serial device) and
// TORQWIN_VCI_TCP ("host:port").
LinkConfig LoadLinkConfig(const std::string& folder);

class Transport {
 public:
  virtual ~Transport() = default;
  // Opens the medium when it is not open; `fresh` also drops bytes left over from before.
  virtual bool open(bool fresh) = 0;
  virtual bool isOpen() const = 0;
  virtual void write(const uint8_t* bytes, size_t count) = 0;
  // Bytes that have arrived, at most `count`; 0 when none is there.
  virtual size_t read(uint8_t* buffer, size_t count) = 0;
  // Releases the medium; `abort` drops what is still queued in either direction.
  virtual void close(bool abort) = 0;
};

std::unique_ptr<Transport> MakeSerialTransport(const LinkConfig& config);
std::unique_ptr<Transport> MakeTcpTransport(const LinkConfig& config);

}  // namespace torqwin::link
