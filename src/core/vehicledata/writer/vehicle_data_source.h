// The readable source forms of database files and keyed text files, as written by people and
// by `vdtool dump-db` / `vdtool dump-text` (the forms are described in docs/vehicledata.md):
//
//   # a comment
//   @key-length 6
//   @version 1.01
//   @language EN
//   000000000100 "P0100" "Mass air flow circuit"
//
// A line holds a key in hexadecimal (2 digits per byte; "-" and ":" may separate them) and the
// record's strings in double quotes with the escapes \\ \" \n \r \t \0 \xHH.
#pragma once

#include <string>
#include <string_view>

#include "core/vehicledata/writer/vehicle_data_writer.h"

namespace torqwin::core::vehicledata {

// Database source. Directives: @key-length N, @version X.Y, @language XX, @encoding CHARSET
// (strings are stored in that charset; default UTF-8), @terminate yes|no (append a zero byte to
// every string; default yes). Errors name the line.
bool ParseDbSource(std::string_view text, DbDefinition& out, std::string* error);
// `charset` is the encoding the strings are stored in.
std::string FormatDbSource(const DbDefinition& definition, const std::string& charset = "UTF-8");

// Keyed text source: @kind N (default 1), @version N (default 100), @language XX | N | none
// (default none), then lines of a 6-byte key and exactly one string (UTF-8, stored as UTF-16LE).
bool ParseKeyedSource(std::string_view text, KeyedTextDefinition& out, std::string* error);
std::string FormatKeyedSource(const KeyedTextDefinition& definition);

}  // namespace torqwin::core::vehicledata
