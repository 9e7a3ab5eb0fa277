// The dialogs of the sessions page: the health report (the technician's notes, then Save PDF or
// Print through the frame's report printer) and the before/after comparison (the codes side by
// side, the graphs of the items recorded in both, Save PDF). Both are window-modal and opened
// with open(): the event loop goes on. User-interface thread only.
#pragma once

#include <QDialog>

#include "core/reports/report_printer.h"
#include "core/sessions/session_report.h"

class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace torqwin::ui {

class CHealthReportDlg : public QDialog {
  Q_OBJECT
 public:
  // `pictures`: the graphs of the session's recordings.
  CHealthReportDlg(core::SessionRecord record, std::vector<core::ReportPicture> pictures, core::IReportPrinter* printer,
                   QWidget* parent);
  QPlainTextEdit* notes() const { return notes_; }
  core::ReportContent content() const;
  // Save PDF (3140's face) and Print; the dialog closes once the report is done.
  void savePdf();
  void print();
  const std::string& savedPath() const { return savedPath_; }

 private:
  core::SessionRecord record_;
  std::vector<core::ReportPicture> pictures_;
  core::IReportPrinter* printer_;
  QPlainTextEdit* notes_ = nullptr;
  std::string savedPath_;
};

class CSessionCompareDlg : public QDialog {
  Q_OBJECT
 public:
  CSessionCompareDlg(core::SessionRecord before, core::SessionRecord after, core::SessionComparison comparison,
                     core::IReportPrinter* printer, QWidget* parent);
  QTableWidget* codeTable() const { return table_; }
  core::ReportContent content() const;
  void savePdf();
  const std::string& savedPath() const { return savedPath_; }

 private:
  core::SessionRecord before_, after_;
  core::SessionComparison comparison_;
  std::vector<core::ReportPicture> pictures_;
  core::IReportPrinter* printer_;
  QTableWidget* table_ = nullptr;
  std::string savedPath_;
};

}  // namespace torqwin::ui
