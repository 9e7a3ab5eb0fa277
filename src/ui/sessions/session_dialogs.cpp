/*
 * Builds two window-modal dialogs over session records: one collects notes for a health report,
 * the other shows two sessions compared. Each keeps its own records and pictures, and its content
 * method assembles the report from them at the moment a button is pressed. The result goes to a
 * printer that the dialogs use but do not delete; without one the output buttons are disabled and
 * the handlers return at once. The report dialog closes once its output is done, while the
 * comparison stays open after saving.
 */
#include "ui/sessions/session_dialogs.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/sessions/session_texts.h"
#include "ui/sessions/session_graph.h"

namespace torqwin::ui {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
namespace st = core::session_text;
QString tx(const st::Text& text) { return QString::fromStdString(st::SessionText(text)); }
QString tx(const st::Text& text, const std::string& argument) {
  return QString::fromStdString(st::SessionText(text, argument));
}

// The button box owns the new button. The object name gives it a fixed identity that does not
// change with the translated label.
QPushButton* addButton(QDialogButtonBox* box, const QString& text, const char* name,
                       QDialogButtonBox::ButtonRole role) {
  auto* button = box->addButton(text, role);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

CHealthReportDlg::CHealthReportDlg(core::SessionRecord record, std::vector<core::ReportPicture> pictures,
                                   core::IReportPrinter* printer, QWidget* parent)
    : QDialog(parent), record_(std::move(record)), pictures_(std::move(pictures)), printer_(printer) {
  setObjectName(QStringLiteral("CHealthReportDlg"));
  setWindowTitle(tx(st::kHealthReport));
  setWindowModality(Qt::WindowModal);
  auto* layout = new QVBoxLayout(this);
  // The summary is read from record_, because the parameter it came from has been moved from by
  // now.
  const core::SessionSummary& s = record_.summary;
  auto* heading =
      new QLabel(qs(core::SessionVehicleText(s)) + QStringLiteral("\n") + qs(core::SessionTimeText(s.startMs)) +
                     QStringLiteral(", ") + tx(st::kCodeCount, std::to_string(s.codeCount)),
                 this);
  layout->addWidget(heading);
  layout->addWidget(new QLabel(tx(st::kNotesLabel), this));
  notes_ = new QPlainTextEdit(this);
  notes_->setObjectName(QStringLiteral("notes"));
  // Tab leaves the notes for the next control instead of typing a tab character, so the buttons
  // can be reached by keyboard.
  notes_->setTabChangesFocus(true);
  layout->addWidget(notes_, 1);
  auto* buttons = new QDialogButtonBox(this);
  // The accept role only places the button here: the box's accepted signal is not connected, so a
  // click does not close the dialog by itself. savePdf decides that from the result.
  QPushButton* save = addButton(buttons, tx(st::kSavePdf), "savePdf", QDialogButtonBox::AcceptRole);
  QPushButton* printButton = addButton(buttons, tx(st::kPrint), "print", QDialogButtonBox::ActionRole);
  QPushButton* cancel = addButton(buttons, tx(st::kCancel), "cancel", QDialogButtonBox::RejectRole);
  save->setEnabled(printer_ != nullptr);
  printButton->setEnabled(printer_ != nullptr);
  layout->addWidget(buttons);
  connect(save, &QPushButton::clicked, this, &CHealthReportDlg::savePdf);
  connect(printButton, &QPushButton::clicked, this, &CHealthReportDlg::print);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(640, 420);
  notes_->setFocus();
}

// Reads the notes as they stand at the call, so a second attempt after more typing carries the
// newer text.
core::ReportContent CHealthReportDlg::content() const {
  return core::HealthReport(record_, notes_->toPlainText().toStdString(), pictures_);
}

// Closes the dialog only when the report was really saved. Any other result leaves it open with
// the notes intact, ready for another try.
void CHealthReportDlg::savePdf() {
  if (printer_ == nullptr) return;
  if (printer_->SaveReportPdf(content(), &savedPath_) == core::ReportResult::Done) accept();
}

void CHealthReportDlg::print() {
  if (printer_ == nullptr) return;
  if (printer_->PrintReport(content()) == core::ReportResult::Done) accept();
}

CSessionCompareDlg::CSessionCompareDlg(core::SessionRecord before, core::SessionRecord after,
                                       core::SessionComparison comparison, core::IReportPrinter* printer,
                                       QWidget* parent)
    : QDialog(parent),
      before_(std::move(before)),
      after_(std::move(after)),
      comparison_(std::move(comparison)),
      printer_(printer) {
  setObjectName(QStringLiteral("CSessionCompareDlg"));
  setWindowTitle(tx(st::kBeforeAndAfter));
  setWindowModality(Qt::WindowModal);
  // Made once and kept, so the graphs on the screen and those in the saved report are the same
  // pictures. It reads comparison_, since the parameter has been moved from.
  pictures_ = comparisonPictures(comparison_.liveData);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(qs(core::SessionVehicleText(after_.summary)) + QStringLiteral("\n") +
                                   tx(st::kBeforeAt, core::SessionTimeText(before_.summary.startMs)) +
                                   QStringLiteral("    ") +
                                   tx(st::kAfterAt, core::SessionTimeText(after_.summary.startMs)),
                               this));
  auto* area = new QScrollArea(this);
  area->setWidgetResizable(true);
  auto* inner = new QWidget(area);
  auto* innerLayout = new QVBoxLayout(inner);
  table_ = new QTableWidget(inner);
  table_->setObjectName(QStringLiteral("codeDiff"));
  // The change columns before the description, so they are in view on the smallest window.
  table_->setColumnCount(6);
  // The headings must keep the same order as the cells list built for each row below.
  table_->setHorizontalHeaderLabels(
      {tx(st::kSystem), tx(st::kCode), tx(st::kBefore), tx(st::kAfter), tx(st::kChange), tx(st::kDescription)});
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  // The rows must exist before the cells are set, since the table does not take an item outside
  // its range.
  table_->setRowCount(static_cast<int>(comparison_.codes.size()));
  // A code listed without a status is present.
  const auto status = [](const std::string& s) { return s.empty() ? tx(st::kPresent) : qs(s); };
  // The system name is blanked by comparing with the row just before, so codes of the systems A,
  // A, B show A, blank, B. This relies on the rows of one system standing together.
  for (int r = 0; r < table_->rowCount(); ++r) {
    const core::CodeDiffRow& row = comparison_.codes[static_cast<size_t>(r)];
    // The system on the first row of its codes only.
    const bool sameSystem = r > 0 && comparison_.codes[static_cast<size_t>(r) - 1].system == row.system;
    // A dash marks the side on which the code was not read. A new code shows "-" before and its
    // status after; a cleared one, or one not read again, shows its old status and then "-".
    const bool goneAfter = row.change == core::CodeChange::Cleared || row.change == core::CodeChange::NotReadAgain;
    const QStringList cells{sameSystem ? QString() : qs(core::SystemText(row.system)),
                            qs(row.code),
                            row.change == core::CodeChange::New ? QStringLiteral("-") : status(row.statusBefore),
                            goneAfter ? QStringLiteral("-") : status(row.statusAfter),
                            qs(core::CodeChangeText(row.change)),
                            qs(row.description)};
    for (int c = 0; c < cells.size(); ++c) table_->setItem(r, c, new QTableWidgetItem(cells[c]));
  }
  table_->resizeColumnsToContents();
  // Allows 40 pixels plus 30 for each row, counting at least one row and stopping at 400: an empty
  // table gets 70, five rows get 190, and twelve or more get 400.
  table_->setMinimumHeight(std::min(400, 40 + 30 * std::max(1, table_->rowCount())));
  innerLayout->addWidget(table_);
  if (comparison_.liveData.empty()) innerLayout->addWidget(new QLabel(tx(st::kNoCommonLiveData), inner));
  for (const core::ReportPicture& picture : pictures_) {
    innerLayout->addWidget(new QLabel(qs(picture.caption), inner));
    auto* graph = new QLabel(inner);
    graph->setObjectName(QStringLiteral("compareGraph"));
    // The string holds raw PNG bytes, not text. It is converted with its full length, so zero
    // bytes inside the picture survive.
    QImage image = QImage::fromData(QByteArray::fromStdString(picture.png), "PNG");
    // Scaling to a width of 640 keeps the proportions, so the height follows from the picture.
    graph->setPixmap(QPixmap::fromImage(image.scaledToWidth(640, Qt::SmoothTransformation)));
    innerLayout->addWidget(graph);
  }
  innerLayout->addStretch(1);
  // The scroll area takes ownership of the inner widget, whose layout is complete by this point.
  area->setWidget(inner);
  layout->addWidget(area, 1);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* save = addButton(buttons, tx(st::kSavePdf), "savePdf", QDialogButtonBox::AcceptRole);
  QPushButton* close = addButton(buttons, tx(st::kClose), "close", QDialogButtonBox::RejectRole);
  save->setEnabled(printer_ != nullptr);
  save->setDefault(true);
  layout->addWidget(buttons);
  connect(save, &QPushButton::clicked, this, &CSessionCompareDlg::savePdf);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  // The size is the parent window less 80 pixels each way, held within limits. A 1280 x 800 window
  // gives 1200 x 720 and so a dialog of 1100 x 720; a 640 x 480 window gives 560 x 400, raised to
  // 700 x 500. Without a parent it is 760 x 600.
  const QSize room = parent != nullptr ? parent->window()->size() - QSize(80, 80) : QSize(760, 600);
  resize(std::clamp(room.width(), 700, 1100), std::clamp(room.height(), 500, 800));
}

core::ReportContent CSessionCompareDlg::content() const {
  return core::ComparisonReport(before_, after_, comparison_, pictures_);
}

// The dialog is not closed here, so the comparison can still be read after saving. The printer is
// handed savedPath_ to report where the file went.
void CSessionCompareDlg::savePdf() {
  if (printer_ == nullptr) return;
  printer_->SaveReportPdf(content(), &savedPath_);
}

}  // namespace torqwin::ui
