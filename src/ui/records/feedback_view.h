// CFeedbackView: the feedback screen (515) with the complaint form: subject, vehicle (from the
// installed vehicles), vehicle information, e-mail, complaint content and picture attachments;
// Select image (3012), Submit (3013) and Clean (3014). Submit sends the report, the logs and the
// attachments to the feedback server on a worker while the form is disabled and the progress bar
// moves. A thin view over core::FeedbackModel and core::FeedbackUpload.
// User-interface thread only (the worker's notifier only queues a drain here).
#pragma once

#include <QStringList>
#include <array>
#include <functional>
#include <vector>

#include "core/records/feedback_model.h"
#include "core/records/feedback_upload.h"
#include "ui/base/form_view_ex.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace torqwin::core {
class SettingsStore;
}

namespace torqwin::ui {

class CFeedbackView : public CFormViewEx {
  Q_OBJECT
 public:
  static constexpr int kSelectImage = 3012;
  static constexpr int kSubmit = 3013;
  static constexpr int kClean = 3014;
  // The title strip, as the other pages have it.
  static constexpr int kHeaderHeight = 48;

  using VehicleSource = std::function<std::vector<core::FeedbackVehicle>()>;
  // The file dialog: (parent, start folder, filter) -> chosen files, empty on Cancel.
  using FileChooser = std::function<QStringList(QWidget*, const QString&, const QString&)>;

  CFeedbackView(IFrameContext* frame, QWidget* parent = nullptr);
  CFeedbackView(IFrameContext* frame, core::SettingsStore& store, VehicleSource vehicles, QWidget* parent = nullptr);
  ~CFeedbackView() override;

  void OnActivateScreen() override;
  bool hasBack() const override { return true; }

  void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }
  // The file dialog's filter: the picture types under their usual spellings.
  static QString attachmentFilter();

  QLineEdit* field(core::FeedbackField f) const;
  QPlainTextEdit* content() const { return content_; }
  QComboBox* vehicleBox() const { return vehicle_; }
  QLabel* sizeNote() const { return sizeNote_; }
  QProgressBar* progressBar() const { return progress_; }
  QPushButton* button(int id) const;
  const core::FeedbackModel& model() const { return model_; }
  bool uploading() const { return upload_.Running() || model_.Submitting(); }

 protected:
  void onBack() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void createWidgets();
  void connectWidgets();
  void updateWidgets();
  void selectImages();
  void submit();
  void drainEvents();

  core::SettingsStore& store_;
  VehicleSource vehicleSource_;
  FileChooser chooser_;
  core::FeedbackModel model_;
  core::FeedbackUpload upload_;

  std::array<QLineEdit*, static_cast<size_t>(core::FeedbackField::Count)> fields_{};  // Content stays null
  QComboBox* vehicle_ = nullptr;
  QPlainTextEdit* content_ = nullptr;
  QLabel* sizeNote_ = nullptr;
  QProgressBar* progress_ = nullptr;
  std::array<QPushButton*, 3> buttons_{};  // Select image, Submit, Clean
  QWidget* form_ = nullptr;
};

}  // namespace torqwin::ui
