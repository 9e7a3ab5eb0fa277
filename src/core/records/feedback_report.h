// The complaint record of the feedback screen and everything about it that needs no server:
// the record identifier, the report file's bytes, the checks of the form, the attachment limit
// and the remote folder names. Pure functions; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace torqwin::core {

// Text ids of the feedback screen.
inline constexpr uint32_t kTextFillStarred = 0x10080802;
inline constexpr uint32_t kTextEmailField = 0x10080808;
inline constexpr uint32_t kTextEmailLabel = 0x20000039;
inline constexpr uint32_t kTextInvalid = 0x20000213;
inline constexpr uint32_t kTextModelYearLabel = 0x20000187;
inline constexpr uint32_t kTextFileTooLarge = 0x20000194;
inline constexpr uint32_t kTextUploadComplete = 0x20000144;
inline constexpr uint32_t kTextUploadFailed = 0x20000143;

// The attachments of one submission may add up to this many bytes (8 MiB).
inline constexpr uint64_t kMaxAttachmentBytes = 8388608;

struct ComplaintRecord {
  std::string subject;
  std::string serialNumber;
  std::string vehicleName;
  std::string vehicleCode;  // the make's folder name; names its "Log/" files
  std::string engineType;
  std::string modelYear;
  std::string vin;
  std::string vehicleModel;
  std::string otherInfo;
  std::string email;
  std::string content;
};

// 32 lowercase hexadecimal digits: each of the 8 bytes written as four digits ("00" + the byte).
std::string MakeRecordId(const std::array<uint8_t, 8>& bytes);
// The same from 8 fresh random bytes.
std::string NewRecordId();

// A single-line field as the report writes it: CR and LF become blanks, so a field can never
// start a report line of its own.
std::string OneLine(std::string_view text);
// The complaint content with every line break (CR LF, CR or LF) written as CR LF.
std::string CrLfLines(std::string_view text);

// The report file's bytes: UTF-8 without byte-order mark, CR LF line ends, the sixteen items in
// order. `createDate` is the local time as "%Y%m%d%H%M", `uiVersion` the client version as "8.9".
std::string ComplaintReportText(const ComplaintRecord& record, std::string_view recordId, std::string_view createDate,
                                std::string_view languageCode, std::string_view uiVersion);
// "Complaint" + createDate + ".txt".
std::string ComplaintFileName(std::string_view createDate);

// The first failed check of the form, in the order the form checks them.
enum class ComplaintCheck {
  Ok = 1,
  SubjectMissing,    // "Please fill in all fields marked with *!"
  EmailInvalid,      // e-mail label + "Invalid"
  StarredMissing,    // vehicle name, model year, vehicle model or content empty
  ModelYearInvalid,  // "Model year *" + "Invalid"
};

// The whole address as local@domain: the local part is words of letters, digits and "_"
// joined by single "-", "+" or "."; the domain is such words joined by "-" or ".", with at
// least one ".".
bool ValidEmail(std::string_view email);
// Four digits from 1900 up to the year after `currentYear`.
bool ValidModelYear(std::string_view year, int currentYear);
ComplaintCheck CheckComplaint(const ComplaintRecord& record, int currentYear);
// The message the form shows for a failed check (texts of the current language).
std::string ComplaintCheckMessage(ComplaintCheck check);

// A remote folder name made from the serial number or the vehicle name that stays one folder
// inside the feedback folder: "/" and "\" become "_", control characters are dropped, and a name
// that is empty or only dots becomes "_".
std::string RemoteFolderName(std::string_view name);

}  // namespace torqwin::core
