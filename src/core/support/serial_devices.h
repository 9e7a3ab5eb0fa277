// The serial devices of this machine as udev knows them (USB serial bridges, ACM modems,
// Bluetooth serial ports), whether the user may open one, and which processes hold one open.
// Linux only (serial_devices_linux.cpp: libudev and /proc). Callable from any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace torqwin::core {

struct SerialDevice {
  std::string node;  // "/dev/ttyUSB0"
  std::string kind;  // "USB serial", "ACM", "Bluetooth serial"
  std::string vendor;
  std::string product;
  std::string vendorId;  // "10c4"
  std::string productId;
  bool modemManagerIgnores = false;  // udev property ID_MM_DEVICE_IGNORE=1
};

// Every USB serial ("ttyUSB*"), ACM ("ttyACM*") and Bluetooth serial ("rfcomm*") device, by node.
std::vector<SerialDevice> ListSerialDevices();
// The udev record of one device node; nothing when udev does not know it (a pseudo-terminal).
std::optional<SerialDevice> SerialDeviceOf(const std::string& node);

struct DeviceAccess {
  bool exists = false;
  bool characterDevice = false;
  bool canOpen = false;
  int openError = 0;            // errno of the failed open
  std::string owner;            // user name of the owner
  std::string group;            // group name of the device
  unsigned mode = 0;            // permission bits
  std::string user;             // the user running the check
  bool userInGroup = false;     // the group lists the user (or is the user's primary group)
  bool groupInSession = false;  // the running process has the group
};
// Stats and opens the device once (read and write, without becoming its controlling terminal).
DeviceAccess CheckDeviceAccess(const std::string& node);

struct DeviceHolder {
  int pid = 0;
  std::string name;  // the process's command name
};
// Other processes that hold `node` open. For a pseudo-terminal the process holding its master
// side is the peer at the other end (a VCI simulator, a serial bridge), not a competitor, and is
// left out. `incomplete` is set when some processes could not be looked at (other users').
std::vector<DeviceHolder> ProcessesHolding(const std::string& node, bool* incomplete = nullptr);

}  // namespace torqwin::core
