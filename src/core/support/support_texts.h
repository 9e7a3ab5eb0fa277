// The texts of the link check, the crash reports and the support bundle: looked up by id in the
// current language (core::TextOr), with the English text built in. "%1", "%2", ... are filled
// by Fill.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace torqwin::core::support_text {

// One translatable text. The id is the lookup key, so it must be unique among these constants and
// should not be reused for another meaning: a language file may already hold a translation under
// it.
struct Text {
  uint32_t id;
  // Points to a string literal, which lives as long as the program; this lets the constants be
  // constexpr. It is used when the lookup by id gives an empty text.
  const char* english;
};

// Report frame.
inline constexpr Text kTitle{0x100A3401, "Link check"};
// The placeholder numbers are a contract with the callers: %1 is the device and %2 the speed. A
// translation may move them within the sentence but must keep their meaning.
inline constexpr Text kLinkSerial{0x100A3402, "Link: serial device %1 at %2 baud"};
inline constexpr Text kLinkTcp{0x100A3403, "Link: Wi-Fi module at %1:%2"};
inline constexpr Text kDevices{0x100A3404, "Serial devices:"};
inline constexpr Text kNoDevices{0x100A3405, "none found"};
inline constexpr Text kChecks{0x100A3406, "Checks:"};
inline constexpr Text kFix{0x100A3407, "Fix:"};
inline constexpr Text kWorks{0x100A3408, "Result: the link works."};
inline constexpr Text kFails{0x100A3409, "Result: the link does not work."};
// The four result words have equal length in English only; a translation may be longer or shorter,
// so a layout cannot count on four letters.
inline constexpr Text kPass{0x100A340A, "PASS"};
inline constexpr Text kWarn{0x100A340B, "WARN"};
inline constexpr Text kFail{0x100A340C, "FAIL"};
inline constexpr Text kSkip{0x100A340D, "SKIP"};
inline constexpr Text kStopped{0x100A340E, "The check was stopped."};

// Check names.
inline constexpr Text kDevice{0x100A3410, "Device"};
inline constexpr Text kHolders{0x100A3411, "Other programs"};
inline constexpr Text kModemManager{0x100A3412, "ModemManager"};
inline constexpr Text kOpen{0x100A3413, "Link"};
inline constexpr Text kIdentity{0x100A3414, "VCI"};
inline constexpr Text kRoundTrip{0x100A3415, "Round trip"};
inline constexpr Text kErrors{0x100A3416, "Link errors"};
inline constexpr Text kNetworkManager{0x100A3417, "NetworkManager"};
inline constexpr Text kVciNetwork{0x100A3418, "VCI network"};
inline constexpr Text kSignal{0x100A3419, "Signal"};

// Device.
inline constexpr Text kDeviceOk{0x100A3420, "%1 can be opened (%2, owner %3, group %4)"};
inline constexpr Text kDeviceMissing{0x100A3421, "%1 does not exist"};
inline constexpr Text kDeviceMissingFix{
    0x100A3422, "Plug the VCI in, or set its device in \"COMMON\\VCI\" / \"DEVICE\" (found: %1)"};
// Its id follows the last one of the device group, although it stands here beside the other fix
// for a missing device.
inline constexpr Text kDeviceRfcommFix{
    0x100A342B, "The Bluetooth serial port is not bound: pair the VCI, then sudo rfcomm bind %1 <the VCI's address>"};
inline constexpr Text kDeviceNotChar{0x100A3423, "%1 is not a serial device"};
inline constexpr Text kDeviceDenied{0x100A3424, "%1 may not be opened by %2 (%3, owner %4, group %5)"};
// %1 is the group and %2 the user. The "a" in -aG matters: without it usermod replaces the user's
// other supplementary groups instead of adding one.
inline constexpr Text kDeviceJoinFix{0x100A3425, "sudo usermod -aG %1 %2, then log out and log in again"};
// Takes group and user in the same order as kDeviceJoinFix, although the user is printed first and
// the group twice. Linux sets a session's groups at login, so a new membership does not reach a
// running session.
inline constexpr Text kDeviceRelogFix{
    0x100A3426, "%2 is in group %1 but this session is not: log out and log in again (or run: newgrp %1)"};
// 0660 lets owner and group read and write. Joining the group alone would not help here, so the
// mode comes first in the advice.
inline constexpr Text kDeviceModeFix{
    0x100A3427, "The group %1 may not write to it: give it MODE=\"0660\" in a udev rule, then sudo usermod -aG %1 %2"};
inline constexpr Text kDeviceBusy{0x100A3428, "%1 is in exclusive use by another program"};
inline constexpr Text kDeviceBusyFix{0x100A3429, "Close the program that uses the port, then check again"};
inline constexpr Text kDeviceError{0x100A342A, "%1 cannot be opened: %2"};

// Other programs.
inline constexpr Text kHoldersNone{0x100A3430, "no other program holds %1"};
// Makes a weaker claim than kHoldersNone: an ordinary Linux user cannot normally list the files
// that other users' processes have open.
inline constexpr Text kHoldersNoneIncomplete{0x100A3431,
                                             "no other program holds %1 (other users' programs cannot be seen)"};
inline constexpr Text kHoldersFound{0x100A3432, "%1 is held by %2"};
// %1 is for people to read, while %2 stands after "kill" and so must be one or more process ids
// separated by spaces.
inline constexpr Text kHoldersFix{0x100A3433, "Close %1 (or: kill %2), then check again"};

// ModemManager.
inline constexpr Text kMmNoBus{0x100A3440, "the system bus cannot be reached; not checked"};
inline constexpr Text kMmNotRunning{0x100A3441, "not running"};
// The property name is a literal udev key, as are the commands in other texts; a translation must
// leave such parts unchanged.
inline constexpr Text kMmIgnores{0x100A3442, "running; it ignores %1 (ID_MM_DEVICE_IGNORE)"};
inline constexpr Text kMmMayProbe{0x100A3443, "running; it may probe %1 and garble the first bytes"};
inline constexpr Text kMmClaimed{0x100A3444, "running; it has taken %1 as a modem"};
inline constexpr Text kMmFix{0x100A3445, "Set the udev property ID_MM_DEVICE_IGNORE=1 on the device: %1"};

// Link and VCI.
inline constexpr Text kOpenOk{0x100A3450, "opened at %1 baud"};
inline constexpr Text kOpenOkTcp{0x100A3451, "opened to %1:%2"};
inline constexpr Text kOpenFailed{0x100A3452, "the link library could not open the link"};
// The range of speeds is part of the text and not filled in, so it must be edited here and in the
// translations if the accepted range changes.
inline constexpr Text kOpenFailedFix{0x100A3453,
                                     "Check \"COMMON\\VCI\" / \"DEVICE\" and \"BAUD\" (1200 to 921600) in Config.xml"};
inline constexpr Text kNoLibrary{0x100A3454, "the link library cannot be loaded: %1"};
inline constexpr Text kNoLibraryFix{0x100A3455, "Reinstall the program: Link.so is missing or damaged"};
inline constexpr Text kNotTried{0x100A3456, "not tried: the link is not open"};
inline constexpr Text kIdentityOk{0x100A3457, "serial number %1, firmware %2, loader %3, system %4"};
inline constexpr Text kSilent{0x100A3458, "the VCI does not answer"};
inline constexpr Text kSilentFix{
    0x100A3459, "Plug the VCI into the vehicle with the ignition on, check the cable and that the device is the VCI's"};
inline constexpr Text kPartial{0x100A345A, "the VCI answers only in part: %1"};
inline constexpr Text kUnknown{0x100A345B, "unknown"};
// Five arguments in this order: answered, sent, minimum, median, maximum. With 9, 10, 4, 6 and 21
// it reads "9 of 10 pings answered: minimum 4 ms, median 6 ms, maximum 21 ms".
inline constexpr Text kPings{0x100A345C, "%1 of %2 pings answered: minimum %3 ms, median %4 ms, maximum %5 ms"};
inline constexpr Text kPingsNone{0x100A345D, "none of %1 pings answered"};
inline constexpr Text kPingsFix{
    0x100A345E, "The link loses replies: use a shorter cable or another USB port, and check the other rows"};
inline constexpr Text kCounters{0x100A345F, "bad sums %1, bad lengths %2, time-outs %3, retries %4"};
// Advice for replies that are lost or late; kCountersFix is the advice for bytes that arrive
// garbled.
inline constexpr Text kCountersLostFix{
    0x100A3461, "Replies are lost or late: check the cable and the VCI's power, and the other rows"};
inline constexpr Text kCountersFix{
    0x100A3460, "Bytes are garbled on the way: another program or ModemManager may be using the port"};

// Wi-Fi.
inline constexpr Text kNmNotRunning{0x100A3470, "not running"};
inline constexpr Text kNmNotRunningFix{0x100A3471, "Start NetworkManager: sudo systemctl start NetworkManager"};
inline constexpr Text kNmState{0x100A3472, "running, state %1, Wi-Fi %2"};
inline constexpr Text kNmWifiOff{0x100A3473, "Switch Wi-Fi on: nmcli radio wifi on"};
// A bare word that suits the end of kNmState, as in "Wi-Fi on"; kOff is its counterpart.
inline constexpr Text kOn{0x100A3474, "on"};
inline constexpr Text kOff{0x100A3475, "off"};
inline constexpr Text kNetJoined{0x100A3476, "%1 is joined"};
inline constexpr Text kNetInRange{0x100A3477, "%1 is in range but not joined"};
inline constexpr Text kNetJoinFix{0x100A3478, "Open System settings > VCI Connect and press Connect"};
inline constexpr Text kNetAbsent{0x100A3479, "%1 is not in range"};
inline constexpr Text kNetAbsentFix{0x100A347A, "Switch the VCI on and bring the PC closer to it"};
// The last percent sign has no digit after it, so it is not a placeholder: 72 gives "72 %".
inline constexpr Text kSignalValue{0x100A347B, "%1 %"};
inline constexpr Text kSignalWeakFix{0x100A347C, "The signal is weak: bring the PC closer to the VCI"};
inline constexpr Text kSignalUnknown{0x100A347D, "not known: the network is not in range"};

// Through core::TextOr, the loaded language file is asked first, then the built-in default
// strings, and last the English text given here. An empty translation therefore also ends in
// English.
std::string Get(const Text& text);
// Replaces "%1".."%9" by the arguments in order.
std::string Fill(std::string_view pattern, std::initializer_list<std::string> args);
// The text is looked up before it is filled, so the placeholders of the translation count, not
// those of the English. Numbers must be passed as strings: kOpenOk with "115200" gives "opened at
// 115200 baud".
inline std::string Get(const Text& text, std::initializer_list<std::string> args) { return Fill(Get(text), args); }

}  // namespace torqwin::core::support_text
