// The trouble-code lookup ("tools\DataTroubleCode\DTCQuery.exe") without its window: the
// trouble-code tables ("<LANG>_DTC.DB") of every installed make and language, read whole through
// the vehicle database reader, and the search over them by code ("P0101", "p0101", "0101") or by
// words of the description. The makes are those the vehicle catalogue lists for each installed
// language, with their display names. Not thread-safe: Load sets and restores the process-wide
// vehicle data values while it reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace torqwin::core {

class SettingsStore;

// One trouble code of one make's table.
struct TroubleCodeRow {
  std::string make;      // folder name, upper case
  std::string makeName;  // display name in the table's language
  std::string language;  // two letters, upper case
  std::string code;      // the record's first string ("P0101")
  std::string description;
};

// One table that was read.
struct TroubleCodeTable {
  std::string make;
  std::string makeName;
  std::string language;
  std::string folder;  // the make's language folder
  size_t codes = 0;
};

// What a query asks for.
struct TroubleCodeQuery {
  enum class Kind { Invalid = 0, Code, Digits, Words };
  Kind kind = Kind::Invalid;
  std::string code;                // Code: letter and digits, upper case ("P0101"); Digits: the digits
  std::vector<std::string> words;  // Words: folded
};

// "P0101" and "p0101" (a letter P, C, B, U or N and four hexadecimal digits) ask for that code;
// "0101" (four hexadecimal digits) for that code of any system; anything else for the words of
// the description (a blank query is Invalid).
TroubleCodeQuery ParseTroubleCodeQuery(std::string_view query);

class TroubleCodeIndex {
 public:
  struct Options {
    std::string programFolder;                // empty: platform::GetProgramFolder()
    const SettingsStore* settings = nullptr;  // names, regions; null: the process-wide store
    int dbTextEncoding = -1;                  // 0 UTF-8, 1 the table language's code page; -1: the setting
    double expectedVersion = 1.01;            // format version the tables must carry
  };

  // Reads every table; returns how many codes were read. Tables that are missing or damaged are
  // skipped.
  size_t Load(const Options& options);

  const std::vector<TroubleCodeTable>& Tables() const { return tables_; }
  size_t Size() const { return rows_.size(); }

  // Matching rows in table order (make, then the table's key order); at most `limit`.
  // `truncated` says whether more rows matched.
  std::vector<TroubleCodeRow> Search(std::string_view query, size_t limit, bool* truncated = nullptr) const;

 private:
  struct Indexed {
    TroubleCodeRow row;
    std::string foldedCode;  // upper-case code, for code queries
    std::string folded;      // folded code + " " + description, for word queries
  };
  std::vector<TroubleCodeTable> tables_;
  std::vector<Indexed> rows_;
};

}  // namespace torqwin::core
