// Writers (and decoders back to plain form) of the vehicle data formats: database files, keyed
// text files, packed files, packages and container indexes. Used by the authoring tool vdtool
// and by the tests; the readers never depend on it. The writers use the same format constants
// as the readers (vehicle_data_constants.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace torqwin::core::vehicledata {

// ---- Vehicle database files -------------------------------------------------------------------

struct DbRecord {
  std::vector<uint8_t> key;
  std::vector<std::string> strings;  // clear bytes as stored (a terminating zero included)
};

struct DbDefinition {
  uint8_t keyLength = 6;
  std::array<uint8_t, 4> versionBytes{0x00, 0x01, 0x01, 0x00};  // 1.01
  std::string language = "EN";
  std::string magic = "QV";  // anything else only to test readers
  uint32_t value2 = 0;       // header bytes 2-5 (not read)
  uint8_t byte7 = 0;         // header byte 7 (not read)
  bool sortRecords = true;   // false keeps the given order (to test readers)
  std::vector<DbRecord> records;
};

// "1.01" -> 00 01 01 00 (up to four digits before and after the point).
std::optional<std::array<uint8_t, 4>> DbVersionBytes(std::string_view text);
std::string DbVersionText(std::span<const uint8_t, 4> bytes);

// The file: header block, index sorted by key, records in key order. Fails on a key of the
// wrong length, a duplicate key, more than 255 strings or a string over 65535 bytes.
std::optional<std::vector<uint8_t>> BuildVehicleDb(const DbDefinition& definition, std::string* error);
// Reads a whole file back (any version); nothing when it is not a well-formed database.
std::optional<DbDefinition> DecodeVehicleDb(std::span<const uint8_t> file, std::string* error);

// ---- Keyed text files -------------------------------------------------------------------------

struct KeyedEntry {
  std::array<uint8_t, 6> key{};
  std::string utf16le;  // the text as stored (UTF-16LE bytes, not terminated)
};

struct KeyedTextDefinition {
  int32_t kind = 1;
  uint32_t version = 100;
  // Language field: a number (EN 1 ... AR 14), two letters stored as UTF-16LE, or zero.
  std::optional<uint32_t> languageNumber;
  std::string languageLetters;
  bool sortEntries = true;
  uint32_t countOverride = 0;  // nonzero: written as the record count (to test readers)
  std::vector<KeyedEntry> entries;
};

std::optional<std::vector<uint8_t>> BuildKeyedTextFile(const KeyedTextDefinition& definition, std::string* error);
std::optional<KeyedTextDefinition> DecodeKeyedTextFile(std::span<const uint8_t> file, std::string* error);

// ---- Packed files, packages, container indexes ------------------------------------------------

std::vector<uint8_t> BuildPackedFile(std::span<const uint8_t> plain);
std::optional<std::vector<uint8_t>> UnpackPackedFile(std::span<const uint8_t> file, std::string* error);
bool IsPackedFile(std::span<const uint8_t> file);

struct NamedBytes {
  std::string name;
  std::vector<uint8_t> bytes;
};

// A package (entry count, 1036-byte entries, member data), every byte through the content table.
std::optional<std::vector<uint8_t>> BuildPackage(const std::vector<NamedBytes>& members, std::string* error);
std::optional<std::vector<NamedBytes>> DecodePackage(std::span<const uint8_t> file, std::string* error);

struct ContainerIndexRecord {
  std::string memberName;
  std::string containerName;
  uint32_t baseOffset = 0;
  uint32_t size = 0;
};

struct ContainerBuild {
  std::vector<uint8_t> index;      // 128-byte records sorted by member name, without case
  std::vector<uint8_t> container;  // the members one after the other (packed when asked)
};

std::optional<ContainerBuild> BuildContainer(const std::string& containerName, const std::vector<NamedBytes>& members,
                                             bool packed, std::string* error);
std::vector<uint8_t> BuildContainerIndex(const std::vector<ContainerIndexRecord>& records);
std::optional<std::vector<ContainerIndexRecord>> DecodeContainerIndex(std::span<const uint8_t> file,
                                                                      std::string* error);

}  // namespace torqwin::core::vehicledata
