// The report printer of the screens: the layout of core/reports painted with QPainter on a
// QPrinter, either a printer chosen in the system print dialog or a PDF file in "Report/".
// User-interface thread only; printing blocks the thread until the document is spooled.
#pragma once

#include <QString>
#include <ctime>
#include <functional>
#include <string>

#include "core/reports/report_layout.h"
#include "core/reports/report_printer.h"

class QPrinter;
class QWidget;

namespace torqwin::core {
class IMessageBox;
}

namespace torqwin::ui {

// The header of a report printed now: title, the workshop details from the settings store, the
// date-time of `now`, the vehicle name and the diagnosis path.
core::ReportHeader makeReportHeader(const std::string& title, const std::string& menuPath, std::time_t now);

// Paints the report on `printer` (already set up: a printer or a PDF file). False, with `error`
// set, when the print system refuses the document or a page.
bool paintReport(QPrinter& printer, const core::ReportHeader& header, const core::ReportContent& content,
                 const QString& faceName, QString* error = nullptr);

class ReportPrinter : public core::IReportPrinter {
 public:
  enum class DialogResult { Print, Cancel, NoPrinter };
  // Shows the print dialog for `printer`; the system dialog unless a test replaces it.
  using PrintDialog = std::function<DialogResult(QPrinter& printer, QWidget* parent)>;

  // `menuPath` gives the current diagnosis path (menu items joined with "->") at print time.
  ReportPrinter(QWidget* parent, core::IMessageBox& messageBox, std::function<std::string()> menuPath);

  core::ReportResult PrintReport(const core::ReportContent& content) override;
  // Written to a temporary file in "Report/" first and renamed to its name when complete, so a
  // report file is never seen half written; an existing file is never replaced.
  core::ReportResult SaveReportPdf(const core::ReportContent& content, std::string* path) override;

  void setPrintDialog(PrintDialog dialog) { dialog_ = std::move(dialog); }
  // The settings' face name, or "Arial".
  static QString faceName();
  static DialogResult runSystemPrintDialog(QPrinter& printer, QWidget* parent);

 private:
  QWidget* parent_;
  core::IMessageBox& messageBox_;
  std::function<std::string()> menuPath_;
  PrintDialog dialog_;
};

}  // namespace torqwin::ui
