// The trouble-code screen (request 10): a table of code, description and, where given, status,
// sent as finished texts or as 6-byte codes that are looked up in the vehicle database. The user
// pages, prints, goes back (key 11) or picks a row (key 255 with the row index).
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/channel/screen_channel.h"
#include "core/reports/report_printer.h"
#include "core/screens/multi_list.h"
#include "core/screens/screen_answer.h"

namespace torqwin::core {

inline constexpr uint8_t kDtcTextRows = 0x80;
inline constexpr uint8_t kDtcKeyBack = 11;
inline constexpr uint8_t kDtcKeyRow = 255;
inline constexpr uint32_t kTextDtcTitle = 0x10000210;        // "DTC information"
inline constexpr uint32_t kTextDtcHeaderCode = 0x10000211;   // "DTC"
inline constexpr uint32_t kTextDtcHeaderText = 0x10000212;   // "Description"
inline constexpr uint32_t kTextDtcHeaderState = 0x10000213;  // "Status"
inline constexpr uint32_t kTextUndefinedCode = 0x10000F82;   // "Undefined trouble code"
inline constexpr const char* kUndefinedCodeFallback = "Unknown Code";
inline constexpr size_t kDtcMaxRecordText = 150;  // longer record texts are cut
inline constexpr size_t kDtcCutText = 147;        // ... to this many bytes and "..."

class DtcModel {
 public:
  // `undefinedText` is the text shown for codes the database does not know (the text of
  // 0x10000F82 or "Unknown Code"); the view passes it.
  DtcModel(IScreenChannel& channel, MultiList& list, TextDecoder decoder, std::string undefinedText);

  // Reads request 10 and fills the list. A payload cut short shows the rows that are present.
  void LoadRequest();
  // Command 3001: answers key 11. False when the request is already answered.
  bool Back();
  // A click on `row`: answers key 255 with the row index, only while the help-table flag is set.
  bool ChooseRow(int row);

  bool TextLayout() const { return layout_ == kDtcTextRows; }
  const std::string& Title() const { return title_; }  // empty: the default title
  int Columns() const { return columns_; }
  // Column widths for a client width W.
  std::vector<int> ColumnWidths(int clientWidth) const;
  bool HelpTable() const { return helpTable_; }
  bool DatabaseOpen() const { return databaseOpen_; }
  const std::string& TableName() const { return tableName_; }
  bool Answered() const { return !answer_.Open(); }
  // The table as the report printer takes it.
  std::vector<std::vector<std::string>> Rows() const;
  // The report printer of command 3005 and "Save as PDF" (none: both stay disabled).
  void SetPrinter(IReportPrinter* printer) { printer_ = printer; }
  bool CanPrint() const { return printer_ != nullptr; }
  // The table under the report title "DTC", with the list's column headings.
  ReportContent Report() const;
  // Command 3005: the report through the print dialog. True when printed.
  bool Print();
  // "Save as PDF": the same report as a file in "Report/". True when written.
  bool SavePdf();

  // Code text rules: nothing when `s` is not a code text, else the text shown.
  static std::optional<std::string> CodeText(std::string_view s);
  // The code text of an undefined entry with the 3FFE marker: the system letter from bits 7-6 of
  // the raw text's first two hexadecimal digits, then the raw text.
  static std::string RebuildMarkedCode(std::string_view codeText, std::string_view rawText);

 private:
  struct Row {
    std::string code, text, status;
  };
  void ParseTextRows(ByteReader& reader, uint16_t count);
  void ParseCodeRows(ByteReader& reader, uint16_t count);
  std::optional<std::string> ReadCodeText(ByteReader& reader);
  std::string RecordText(std::string_view stored) const;
  void FillList();

  ScreenAnswer answer_;
  MultiList& list_;
  TextDecoder decoder_;
  std::string undefined_;
  uint8_t layout_ = 0;
  std::string title_;
  std::string tableName_;
  std::vector<Row> rows_;
  IReportPrinter* printer_ = nullptr;
  int columns_ = 2;
  bool helpTable_ = true;
  bool databaseOpen_ = false;
};

}  // namespace torqwin::core
