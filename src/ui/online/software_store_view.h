// CSoftwareStoreView: the software store (screen 446). One list per category of the catalogue,
// offered items with their state; the download mark starts one item, "Download All" and the
// Download button start the selection; the pipeline reports through its event queue, drained on
// this thread. Leaving the screen stops a running download. The lists and an item's details are
// asked for through the online service (its worker runs the calls); the status line says so
// meanwhile. User-interface thread only.
#pragma once

#include <memory>
#include <vector>

#include "core/online/download_pipeline.h"
#include "core/online/online_service.h"
#include "core/online/store_model.h"
#include "core/screens/screen_table.h"
#include "ui/online/software_list_view.h"
#include "ui/resources/look.h"

class QLabel;

namespace torqwin::ui {

class CSoftwareStoreView : public CSoftwareListView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kSoftwareStore;
  static constexpr int kDownloadAllId = 3135;
  static constexpr int kDownloadSelectionId = 3134;

  explicit CSoftwareStoreView(IFrameContext* frame, QWidget* parent = nullptr);
  ~CSoftwareStoreView() override;

  void OnActivateScreen() override;
  bool handlesCommand(int id) const override;

  core::StoreModel& model() { return *model_; }
  core::DownloadPipeline& pipeline() { return pipeline_; }
  QCheckBox* downloadAllSwitch() const { return switch_; }
  QPushButton* downloadButton() const { return button_; }
  QLabel* statusLine() const { return status_; }
  // True while the store's lists are asked for on the worker thread.
  bool querying() const { return querying_; }

  // Takes the queued pipeline events (also run by the notifier's queued call).
  void drainEvents();

 protected:
  void onOtherCommand(int id) override;
  void leaveScreen() override;
  void layoutWidgets() override;

 private:
  void createWidgets();
  void connectWidgets();
  void updateWidgets();
  void showCategory(int category);
  bool serverReachable();
  void start(std::vector<core::DownloadItem> items);
  void showDetails(int row);
  // The status line's text, coloured for `status` (the words carry the meaning as well).
  void showStatus(const QString& line, look::Status status = look::Status::None);
  void startQuery(const core::ServerConfig& config);
  void queryAnswered(std::vector<core::SoftwareRecord> records);
  void showRecords(std::vector<core::SoftwareRecord> records);

  std::unique_ptr<core::StoreModel> model_;
  QLabel* status_ = nullptr;
  // The store's calls on the online service: the lists, and an item's details. Cancelled when the
  // screen is left or the view goes away, so no answer reaches a view that is not there.
  const int group_ = core::OnlineService::NewGroup();
  const int detailsGroup_ = core::OnlineService::NewGroup();
  bool querying_ = false;
  // Last member: destroyed (stopped and joined) first, before anything its notifier reaches.
  core::DownloadPipeline pipeline_;
};

}  // namespace torqwin::ui
