/*
 * Runs the catalogue build on a worker thread and counts splash ticks once it has finished. The
 * finished flag is cleared before the thread starts, so a poll cannot see the previous result.
 */
#include "core/catalogue/catalogue_scanner.h"

namespace torqwin::core {

CatalogueScanner::CatalogueScanner(VehicleCatalogue& catalogue, BeforeScan beforeScan)
    : catalogue_(catalogue), beforeScan_(std::move(beforeScan)) {}

CatalogueScanner::~CatalogueScanner() { Join(); }

bool CatalogueScanner::Start() {
  // A finished thread stays joinable, so another Start() needs Join() first.
  if (thread_.joinable()) return false;
  catalogue_.SetScanFinished(false);
  // Runs on the catalogue scan thread; nothing else touches the catalogue until the flag is set.
  thread_ = std::thread([this] {
    if (beforeScan_) beforeScan_();
    catalogue_.ClearCatalogue();
    catalogue_.BuildRegionGroups();
    catalogue_.ScanVehicles();
    catalogue_.SetScanFinished(true);
  });
  return true;
}

void CatalogueScanner::Join() {
  if (thread_.joinable()) thread_.join();
}

bool SplashTicker::Tick(bool scanFinished) {
  if (closed_) return false;
  // Once counting has begun, the flag no longer matters.
  if (!scanFinished && ticksSinceFinished_ == 0) return false;
  if (++ticksSinceFinished_ >= kTicksAfterFinish) closed_ = true;
  return closed_;
}

}  // namespace torqwin::core
