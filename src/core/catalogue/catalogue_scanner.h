// The start-up scan of the vehicle catalogue on its own thread, and the timer logic of the
// splash dialog that waits for it. The splash (a Qt dialog) owns one of each: it starts the
// scanner, and on every tick of its 1000 ms timer asks the SplashTicker whether to close.
#pragma once

#include <functional>
#include <thread>

#include "core/catalogue/vehicle_catalogue.h"

namespace torqwin::core {

class CatalogueScanner {
 public:
  // Runs on the scan thread before the catalogue is built (the saved-screen-picture list is
  // refreshed there at start-up).
  using BeforeScan = std::function<void()>;

  explicit CatalogueScanner(VehicleCatalogue& catalogue, BeforeScan beforeScan = {});
  // Joins the scan thread.
  ~CatalogueScanner();
  CatalogueScanner(const CatalogueScanner&) = delete;
  CatalogueScanner& operator=(const CatalogueScanner&) = delete;

  // Clears the finished flag and starts the thread: beforeScan, Clear catalogue, Build region
  // groups, Scan vehicles, then the finished flag. False when a scan is already running.
  bool Start();
  // Waits for the thread to end (tests and shutdown; the splash only polls finished()).
  void Join();
  bool Running() const { return thread_.joinable(); }
  bool Finished() const { return catalogue_.ScanFinished(); }

 private:
  VehicleCatalogue& catalogue_;
  BeforeScan beforeScan_;
  std::thread thread_;
};

// Timer 1 of the splash: nothing happens while the scan runs; from the first tick that sees the
// finished flag every tick counts, and the fourth closes the dialog, so the splash stays three
// to four seconds after the scan however fast the scan was.
class SplashTicker {
 public:
  static constexpr int kTimerId = 1;
  static constexpr int kTimerPeriodMs = 1000;
  static constexpr int kTicksAfterFinish = 4;

  // One timer tick; true when the dialog is to stop its animation, kill the timer and close.
  bool Tick(bool scanFinished);
  int TicksSinceFinished() const { return ticksSinceFinished_; }
  bool Closed() const { return closed_; }

 private:
  int ticksSinceFinished_ = 0;
  bool closed_ = false;
};

}  // namespace torqwin::core
