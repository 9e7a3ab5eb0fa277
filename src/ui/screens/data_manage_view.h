// CDataManageView: the data management screen (510). Its middle-left column holds "Image" (the
// saved screen pictures) when there are any and "APP" (the installed vehicle software) when any
// is installed. The picture page shows a grid of thumbnails, decoded a few at a time on the
// user-interface thread at their final size, each with a delete mark; a click or Enter opens the
// picture. The app page shows the software cells with select all and delete, which asks first.
// User-interface thread only.
#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>

#include "core/online/data_manage_model.h"
#include "core/screens/screen_table.h"
#include "ui/online/software_list_view.h"

class QListWidget;
class QListWidgetItem;
class QTimer;

namespace torqwin::ui {

class CSessionsPage;

// The picture page's own viewer, used when the system cannot open a picture.
class CBrowsePngDlg : public QDialog {
  Q_OBJECT
 public:
  CBrowsePngDlg(const QString& path, QWidget* parent);
};

class CDataManageView : public CSoftwareListView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kDataManagement;
  static constexpr int kSelectAllId = 3135;
  static constexpr int kDeleteId = 1126;
  static constexpr int kThumbnailSize = 210;
  static constexpr int kCellWidth = 260;
  static constexpr int kCellHeight = 270;
  static constexpr int kDeleteMarkSize = 30;
  enum class Page { None, Pictures, Apps, Sessions };

  explicit CDataManageView(IFrameContext* frame, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  bool handlesCommand(int id) const override;

  core::AppPageModel& appModel() { return *model_; }
  QListWidget* pictureGrid() const { return pictures_; }
  Page shownPage() const { return shown_; }
  // Thumbnails still to decode.
  int pendingThumbnails() const { return static_cast<int>(pendingThumbnails_.size()); }
  // Shows the page of middle-left entry `index`.
  void showEntry(int index);
  // The delete mark of picture `row`.
  void deletePicture(int row);
  // Opens picture `row` (the system's viewer, else the built-in one).
  void openPicture(int row);
  CBrowsePngDlg* viewer() const { return viewer_; }
  CSessionsPage* sessionsPage() const { return sessions_; }

 protected:
  void onOtherCommand(int id) override;
  // Back (Escape) from a session's timeline returns to the sessions list.
  void onBack() override;
  void onPageUp() override;
  void onPageDown() override;
  void layoutWidgets() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createWidgets();
  void connectWidgets();
  void updateWidgets();
  void fillPictures();
  void decodeThumbnails();
  void fillEntries();
  void deleteVehicles(bool selectedOnly, int index);

  std::unique_ptr<core::AppPageModel> model_;
  QListWidget* pictures_ = nullptr;
  QTimer* thumbnailTimer_ = nullptr;
  std::vector<int> pendingThumbnails_;
  std::vector<Page> entries_;
  Page shown_ = Page::None;
  bool picturesBuilt_ = false;
  QPointer<CBrowsePngDlg> viewer_;
  CSessionsPage* sessions_ = nullptr;  // the recorded diagnoses (ui/sessions)
};

}  // namespace torqwin::ui
