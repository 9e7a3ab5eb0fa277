/*
 * Shows a search line, a results table and a status line, and fills them from a search function
 * the caller supplies. Typing, Enter and the button all lead to runSearch, which calls that
 * function and hands its result to updateWidgets, where both table and status are rewritten. The
 * widgets must exist before they are connected or filled, so the constructor's order matters.
 */
#include "ui/tools/lookup_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace torqwin::ui {

LookupWindow::LookupWindow(Texts texts, QStringList columns, Search search, QWidget* parent)
    : QWidget(parent), texts_(std::move(texts)), search_(std::move(search)) {
  setWindowTitle(texts_.title);
  createWidgets(columns);
  connectWidgets();
  // An empty result puts the hint on the status line without calling the search function.
  updateWidgets({});
  resize(900, 560);
}

void LookupWindow::createWidgets(const QStringList& columns) {
  auto* prompt = new QLabel(texts_.prompt, this);
  line_ = new QLineEdit(this);
  line_->setObjectName(QStringLiteral("searchLine"));
  line_->setClearButtonEnabled(true);
  prompt->setBuddy(line_);
  button_ = new QPushButton(texts_.searchButton, this);
  button_->setObjectName(QStringLiteral("searchButton"));
  table_ = new QTableWidget(0, static_cast<int>(columns.size()), this);
  table_->setObjectName(QStringLiteral("results"));
  table_->setHorizontalHeaderLabels(columns);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setWordWrap(true);
  table_->verticalHeader()->setVisible(false);
  table_->horizontalHeader()->setStretchLastSection(true);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("status"));

  auto* top = new QHBoxLayout;
  top->addWidget(prompt);
  top->addWidget(line_, 1);
  top->addWidget(button_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(table_, 1);
  layout->addWidget(status_);
  line_->setFocus();
}

void LookupWindow::connectWidgets() {
  connect(line_, &QLineEdit::textChanged, this, &LookupWindow::runSearch);
  connect(line_, &QLineEdit::returnPressed, this, &LookupWindow::runSearch);
  connect(button_, &QPushButton::clicked, this, &LookupWindow::runSearch);
}

// The text goes to the search untrimmed. search_ must hold a callable, since calling an empty
// std::function throws.
void LookupWindow::runSearch() { updateWidgets(search_(line_->text())); }

void LookupWindow::updateWidgets(const Result& result) {
  // Going through zero rows deletes the old items, so a shorter new row cannot keep cells of the
  // previous result.
  table_->setRowCount(0);
  table_->setRowCount(static_cast<int>(result.rows.size()));
  for (int r = 0; r < static_cast<int>(result.rows.size()); ++r) {
    const QStringList& cells = result.rows[static_cast<size_t>(r)];
    // Surplus strings are dropped and missing ones leave blank cells: with 3 columns, a row of 5
    // strings shows its first 3.
    for (int c = 0; c < cells.size() && c < table_->columnCount(); ++c) {
      table_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
  }
  // Columns come first because the height of wrapped text depends on the column width.
  table_->resizeColumnsToContents();
  table_->resizeRowsToContents();
  // A blank query shows the hint even if the search returned rows; spaces alone count as blank.
  if (line_->text().trimmed().isEmpty())
    status_->setText(texts_.hint);
  else if (result.rows.empty())
    status_->setText(texts_.nothing);
  else if (result.truncated)
    status_->setText(texts_.truncated.arg(result.rows.size()));
  else
    status_->setText(texts_.count.arg(result.rows.size()));
}

void LookupWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace torqwin::ui
