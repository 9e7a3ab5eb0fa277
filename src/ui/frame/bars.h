// The docked bars of the main window other than the button bar and the bottom bar: the top bar
// and the middle-left bar (navigation entries, busy mark), the decorative line and column bars,
// the guide (title and navigation path of a screen), the help information bar and the title bar.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <vector>

#include "ui/resources/look.h"

namespace torqwin::ui {

class SkinButton;

// A bar whose empty area drags the window when the window is not full-screen.
class ChromeBar : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  void setDragMovesWindow(bool on) { drag_ = on; }
  void setBusy(bool busy) {
    busy_ = busy;
    update();
  }
  bool busy() const { return busy_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  bool drag_ = false;
  bool busy_ = false;
};

// One navigation entry: a command with an icon and a label.
struct NavEntry {
  int command;
  const char* icon;
  uint32_t textId;
  const char* fallback;
};

class NavButton;
}  // namespace torqwin::ui
class QAbstractButton;
namespace torqwin::ui {

class CTopBar : public ChromeBar {
  Q_OBJECT
 public:
  explicit CTopBar(QWidget* parent = nullptr);
  QAbstractButton* entry(int command) const;
  static constexpr int kScreenRecorderCommand = 1108;  // its entry also answers F12
 signals:
  void navigate(int command);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::vector<NavButton*> entries_;
};

class CMiddleLeftBar : public ChromeBar {
  Q_OBJECT
 public:
  explicit CMiddleLeftBar(QWidget* parent = nullptr);
  QAbstractButton* entry(int command) const;
  void setLogo(const QPixmap& logo);
  const QPixmap& logo() const { return logo_; }
  // Marks the entry of the current screen.
  void refresh(int currentScreenId);
 signals:
  void navigate(int command);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutEntries();

  std::vector<NavButton*> entries_;
  QPixmap logo_;
};

// Top and bottom decorative line (horizontal) or left and right column (vertical).
class CLineBar : public QWidget {
 public:
  CLineBar(int bitmap, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int bitmap_;
};
using CColumnBar = CLineBar;

// The guide: the screen's title and, below it, the navigation path.
class CTopGuide : public QWidget {
 public:
  explicit CTopGuide(QWidget* parent = nullptr);
  void setTitle(const QString& title);
  void setPath(const QString& path);
  QString title() const { return title_; }
  QString path() const { return path_; }
  // A running state as a chip at the right end ("REC 00:12", "REPLAY 3 / 40"); an empty text
  // removes it.
  void setBadge(const QString& text, look::Status status);
  QString badge() const { return badge_; }
  look::Status badgeStatus() const { return badgeStatus_; }
  QRect badgeRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
  QString path_;
  QString badge_;
  look::Status badgeStatus_ = look::Status::None;
};

// A one-line text bar (help information bar, title bar). A double-click inside its text while
// Ctrl is held asks for the diagnostic information text (request 130).
class CTextBar : public QWidget {
  Q_OBJECT
 public:
  CTextBar(const QString& name, int height, QWidget* parent = nullptr);
  void setText(const QString& text);
  QString text() const { return text_; }

 signals:
  void diagnosticInfoAsked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QString text_;
};
using CHelpInfoBar = CTextBar;
using CTitleBar = CTextBar;

// A navigation bar kept only for its busy mark (no own place on the screen yet).
class CLeftGuideBar : public ChromeBar {
 public:
  using ChromeBar::ChromeBar;
};

}  // namespace torqwin::ui
