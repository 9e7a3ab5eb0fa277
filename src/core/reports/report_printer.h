// What a screen hands to the report printer for its print command (3005) and for "Save as PDF"
// (3140): the title and the table it shows, and the live-data graphs as pictures. The UI
// implements the printer once (system print dialog, printer or PDF file); the trouble-code,
// live-data and replay screens call it through this interface.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace torqwin::core {

// A picture printed after the table, as shown on screen (the live-data graphs): PNG bytes and
// the line printed above it (the item's name and unit; may be empty).
struct ReportPicture {
  std::string png;
  std::string caption;
};

struct ReportContent {
  std::string title;                           // "DTC", "Live Data"
  std::vector<std::string> headings;           // the list's column headings
  std::vector<std::vector<std::string>> rows;  // UTF-8 cells; line breaks are kept
  std::vector<ReportPicture> pictures;         // optional
  // A report of a diagnosis recorded earlier names its own vehicle and path in the header
  // (otherwise the header shows the current vehicle and the frame's navigation trail).
  std::optional<std::string> vehicle;
  std::optional<std::string> menuPath;
};

enum class ReportResult {
  Cancelled,  // the user closed the print dialog: nothing printed, no message
  Done,       // printed, or saved as a file
  Failed,     // the print system refused or the file could not be written: the user was told
};

class IReportPrinter {
 public:
  virtual ~IReportPrinter() = default;
  // Shows the system print dialog, then prints every page on the chosen printer. The page header
  // (workshop details, date-time, vehicle, diagnosis path) is filled in by the printer.
  virtual ReportResult PrintReport(const ReportContent& content) = 0;
  // The same pages as a PDF file in "Report/" of the program folder, named after the date-time
  // and the title, and the user told where it is. `path` (may be null) receives the file written.
  virtual ReportResult SaveReportPdf(const ReportContent& content, std::string* path) = 0;
};

}  // namespace torqwin::core
