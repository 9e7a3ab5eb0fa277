// CStartDlg: the splash shown by start-up before the main window exists. It plays
// "logo/start.gif" while the catalogue scan runs on its own thread, and closes (with OK) on the
// fourth tick of its one-second timer after the scan has finished. The user cannot close it.
// User-interface thread; the scan thread touches only the catalogue and its finished flag.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QMovie;
class QTimer;

namespace torqwin::core {
class VehicleCatalogue;
class CatalogueScanner;
class SplashTicker;
}  // namespace torqwin::core

namespace torqwin::ui {

class CStartDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kWidth = 900;
  static constexpr int kHeight = 500;

  struct Options {
    core::VehicleCatalogue* catalogue = nullptr;  // null: the process-wide catalogue
    int tickMs = 1000;                            // period of timer 1
    std::function<void()> beforeScan;             // on the scan thread, before the scan
  };

  explicit CStartDlg(QWidget* parent = nullptr);
  CStartDlg(Options options, QWidget* parent = nullptr);
  ~CStartDlg() override;

  QMovie* movie() const { return movie_; }
  QTimer* timer() const { return timer_; }
  int ticksSinceFinished() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 public slots:
  void reject() override;

 private:
  void onTick();

  Options options_;
  core::VehicleCatalogue& catalogue_;
  std::unique_ptr<core::CatalogueScanner> scanner_;
  std::unique_ptr<core::SplashTicker> ticker_;
  QLabel* picture_ = nullptr;
  QMovie* movie_ = nullptr;
  QTimer* timer_ = nullptr;
  bool started_ = false;
  bool closing_ = false;
};

}  // namespace torqwin::ui
