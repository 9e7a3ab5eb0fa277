// The window of the lookup programs: a search line, a table of matches and a status line. The
// search runs as the user types (the tables are in memory); Enter searches at once, Escape
// closes the window. The program gives the columns and the search. User-interface thread only.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace torqwin::ui {

class LookupWindow : public QWidget {
  Q_OBJECT
 public:
  struct Result {
    std::vector<QStringList> rows;
    bool truncated = false;
  };
  using Search = std::function<Result(const QString& query)>;

  struct Texts {
    QString title;
    QString prompt;  // before the search line
    QString searchButton;
    QString hint;       // status line while the search line is empty
    QString nothing;    // status line when nothing matches
    QString count;      // status line: "%1" is the number of rows
    QString truncated;  // status line when more matched: "%1" is the number shown
  };

  LookupWindow(Texts texts, QStringList columns, Search search, QWidget* parent = nullptr);

  QLineEdit* searchLine() const { return line_; }
  QTableWidget* table() const { return table_; }
  QLabel* status() const { return status_; }

  // Runs the search for the text of the search line.
  void runSearch();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void createWidgets(const QStringList& columns);
  void connectWidgets();
  void updateWidgets(const Result& result);

  Texts texts_;
  Search search_;
  QLineEdit* line_ = nullptr;
  QPushButton* button_ = nullptr;
  QTableWidget* table_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace torqwin::ui
