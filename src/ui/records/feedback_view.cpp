/*
 * Lets the user fill in a complaint with attached images and uploads it. The model owns the
 * values: edits go into it through the signals wired in connectWidgets, and updateWidgets writes
 * it back to the widgets, so code that changes the model calls updateWidgets afterwards. submit
 * asks the model for a ready request and starts the upload, whose events come back through
 * drainEvents until one reports the end. Widgets must be created before they are connected, and
 * the vehicle list is filled only when the screen is activated.
 */
#include "ui/records/feedback_view.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <ctime>

#include "core/catalogue/vehicle_catalogue.h"
#include "core/common/message_box.h"
#include "core/online/client_update.h"
#include "core/screens/screen_table.h"
#include "core/settings/settings_catalogue.h"
#include "core/settings/settings_store.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "ui/base/frame_context.h"
#include "ui/resources/look.h"

namespace torqwin::ui {

namespace {

using core::FeedbackField;

QString text(uint32_t id, const char* fallback) { return QString::fromStdString(core::TextOr(id, fallback)).trimmed(); }

// The order is shared with buttons_ and the captions in createWidgets, and connectWidgets relies
// on it too: 0 selects images, 1 submits, 2 cleans.
constexpr std::array<int, 3> kButtonIds{CFeedbackView::kSelectImage, CFeedbackView::kSubmit, CFeedbackView::kClean};

int currentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &now);
#else
  localtime_r(&now, &tm);
#endif
  // tm_year counts from 1900, so 124 gives 2024.
  return tm.tm_year + 1900;
}

QStringList chooseWithDialog(QWidget* parent, const QString& folder, const QString& filter) {
  return QFileDialog::getOpenFileNames(parent, QString(), folder, filter);
}

}  // namespace

// The vehicles are passed as a function, not as a list, so each activation can read the catalogue
// anew.
CFeedbackView::CFeedbackView(IFrameContext* frame, QWidget* parent)
    : CFeedbackView(
          frame, core::Settings(), [] { return core::InstalledVehicles(core::Catalogue()); }, parent) {}

CFeedbackView::CFeedbackView(IFrameContext* frame, core::SettingsStore& store, VehicleSource vehicles, QWidget* parent)
    : CFormViewEx(core::screen::kFeedback, frame, parent),
      store_(store),
      vehicleSource_(std::move(vehicles)),
      chooser_(&chooseWithDialog) {
  setWindowTitle(text(0x20000178, "Feedback"));
  createWidgets();
  connectWidgets();
  // The worker only queues the drain; the events are read here, on the user-interface thread.
  upload_.SetNotifier([this] {
    QMetaObject::invokeMethod(
        this, [this] { drainEvents(); }, Qt::QueuedConnection);
  });
  updateWidgets();
}

CFeedbackView::~CFeedbackView() = default;

void CFeedbackView::paintEvent(QPaintEvent* event) {
  CFormViewEx::paintEvent(event);
  QPainter p(this);
  paintTitleHeader(p, kHeaderHeight);
}

QString CFeedbackView::attachmentFilter() {
  // Qt separates the filters by ";;" and starts with the first, so PNG files are listed until the
  // user picks another type.
  return QStringLiteral("PNG (*.png);;BMP (*.bmp *.dib);;GIF (*.gif);;JPEG (*.jpg *.jpeg *.jpe *.jfif)");
}

void CFeedbackView::createWidgets() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(40, kHeaderHeight + 8, 40, 20);
  // Holds every input but not the progress bar, so updateWidgets can disable the whole form during
  // an upload with one call while the bar stays active.
  form_ = new QWidget(this);
  auto* layout = new QVBoxLayout(form_);
  layout->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(form_);

  // Stores each edit at the index of its enum value; connectWidgets and updateWidgets cast the
  // index back to the field. Content has a box of its own and no line edit here, which is why
  // loops over fields_ test for null.
  auto line = [this](FeedbackField f, const char* name) {
    auto* edit = new QLineEdit(form_);
    edit->setObjectName(QString::fromLatin1(name));
    fields_[static_cast<size_t>(f)] = edit;
    return edit;
  };

  // Created in the order Tab walks them; laid out in two columns (the sender and the vehicle) so
  // that every field is a finger's height and the form still fits at 1024 x 700.
  QLineEdit* subject = line(FeedbackField::Subject, "subject");
  vehicle_ = new QComboBox(form_);
  vehicle_->setObjectName(QStringLiteral("vehicle"));
  auto* group = new QGroupBox(text(0x20000185, "Vehicle information"), form_);
  auto* info = new QFormLayout(group);
  info->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  info->addRow(text(0x20000186, "Engine type"), line(FeedbackField::EngineType, "engineType"));
  info->addRow(text(0x20000187, "Model year *"), line(FeedbackField::ModelYear, "modelYear"));
  info->addRow(text(0x20000188, "VIN"), line(FeedbackField::Vin, "vin"));
  info->addRow(text(0x20000189, "Vehicle model *"), line(FeedbackField::VehicleModel, "vehicleModel"));
  info->addRow(text(0x20000190, "Other info"), line(FeedbackField::OtherInfo, "otherInfo"));
  QLineEdit* email = line(FeedbackField::Email, "email");
  content_ = new QPlainTextEdit(form_);
  content_->setObjectName(QStringLiteral("content"));
  // Tab moves on to the next field instead of typing a tab character into the text.
  content_->setTabChangesFocus(true);
  content_->setMinimumHeight(90);
  QLineEdit* attachments = line(FeedbackField::Attachments, "attachments");
  // The text comes from the model after images are chosen, so it cannot be edited by hand.
  attachments->setReadOnly(true);
  const std::array<QString, 3> captions{text(0x20000193, "Select image"), text(0x20000196, "Submit"),
                                        text(0x20000195, "Clean")};
  for (size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i] = new QPushButton(captions[i], form_);
    look::styleTouchButton(buttons_[i]);
    buttons_[i]->setObjectName(QString::number(kButtonIds[i]));
    buttons_[i]->setAutoDefault(true);  // Enter presses the focused button
    buttons_[i]->setMinimumWidth(120);
  }
  sizeNote_ = new QLabel(text(core::kTextFileTooLarge, "The file size cannot exceed 8MB."), form_);
  sizeNote_->setObjectName(QStringLiteral("sizeNote"));
  sizeNote_->setWordWrap(true);
  for (QWidget* field : std::initializer_list<QWidget*>{vehicle_}) field->setMinimumHeight(look::kTouchTarget);
  for (QLineEdit* field : fields_) {
    if (field != nullptr) field->setMinimumHeight(look::kTouchTarget);
  }

  auto* columns = new QHBoxLayout;
  auto* sender = new QFormLayout;
  sender->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  sender->addRow(text(0x20000183, "Subject *"), subject);
  sender->addRow(text(0x20000184, "Vehicle name *"), vehicle_);
  sender->addRow(text(core::kTextEmailField, "Email *"), email);
  auto* attachRow = new QHBoxLayout;
  attachRow->addWidget(attachments, 1);
  attachRow->addWidget(buttons_[0]);
  sender->addRow(text(0x20000192, "Attachments"), attachRow);
  sender->addRow(QString(), sizeNote_);
  columns->addLayout(sender, 1);
  // Aligned to the top, the group keeps its own height instead of stretching to that of the sender
  // column.
  columns->addWidget(group, 1, Qt::AlignTop);
  layout->addLayout(columns);

  auto* bottom = new QFormLayout;
  bottom->addRow(text(0x20000191, "Complaint content *"), content_);
  layout->addLayout(bottom);

  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(buttons_[1]);
  row->addWidget(buttons_[2]);
  layout->addLayout(row);

  progress_ = new QProgressBar(this);
  progress_->setRange(0, 100);
  progress_->setObjectName(QStringLiteral("progress"));
  outer->addWidget(progress_);
  // Takes up the spare height, so the form stays at the top whether or not the progress bar is
  // visible.
  outer->addStretch();
}

void CFeedbackView::connectWidgets() {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i] == nullptr) continue;
    // The index is captured by value, since the loop variable is gone when the signal fires.
    connect(fields_[i], &QLineEdit::textChanged, this,
            [this, i](const QString& t) { model_.SetField(static_cast<FeedbackField>(i), t.toStdString()); });
  }
  connect(content_, &QPlainTextEdit::textChanged, this,
          [this] { model_.SetField(FeedbackField::Content, content_->toPlainText().toStdString()); });
  // A change of index counts as the user's choice, so updateWidgets blocks this signal while it
  // sets the box itself.
  connect(vehicle_, &QComboBox::currentIndexChanged, this, [this](int index) { model_.ChooseVehicle(index); });
  connect(buttons_[0], &QPushButton::clicked, this, &CFeedbackView::selectImages);
  connect(buttons_[1], &QPushButton::clicked, this, &CFeedbackView::submit);
  connect(buttons_[2], &QPushButton::clicked, this, [this] {
    model_.Clean();
    updateWidgets();
    // Index 0 is used without a null test here and in OnActivateScreen, so the first FeedbackField
    // must keep a line edit.
    fields_[0]->setFocus();
  });
}

void CFeedbackView::updateWidgets() {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i] == nullptr) continue;
    const QString value = QString::fromStdString(model_.Field(static_cast<FeedbackField>(i)));
    // Written only when different: setText moves the cursor to the end, which would disturb
    // someone editing in the middle, and it would send the value back to the model through
    // textChanged.
    if (fields_[i]->text() != value) fields_[i]->setText(value);
  }
  const QString content = QString::fromStdString(model_.Field(FeedbackField::Content));
  // The same test matters more here, as setPlainText also discards the undo history.
  if (content_->toPlainText() != content) content_->setPlainText(content);

  const auto& vehicles = model_.Vehicles();
  // The box is rebuilt only if the number of entries or a code at some position differs; an
  // unchanged list keeps its entries.
  bool same = vehicle_->count() == static_cast<int>(vehicles.size());
  for (int i = 0; same && i < vehicle_->count(); ++i)
    same = vehicle_->itemData(i).toString().toStdString() == vehicles[static_cast<size_t>(i)].code;
  if (!same) {
    // clear and the first addItem move the current index, to -1 and then to 0. Unblocked, those
    // signals would overwrite the vehicle chosen in the model.
    const QSignalBlocker block(vehicle_);
    vehicle_->clear();
    for (const core::FeedbackVehicle& v : vehicles)
      vehicle_->addItem(QString::fromStdString(v.name), QString::fromStdString(v.code));
  }
  // Also repairs the index after a rebuild: if the model's choice is -1, the box stands at 0 after
  // filling and is put back to no selection.
  if (vehicle_->currentIndex() != model_.ChosenVehicle()) {
    const QSignalBlocker block(vehicle_);
    vehicle_->setCurrentIndex(model_.ChosenVehicle());
  }

  // An empty note from the model means that no choice was refused, and the general size limit is
  // shown instead.
  const QString note = model_.SizeNote().empty() ? text(core::kTextFileTooLarge, "The file size cannot exceed 8MB.")
                                                 : QString::fromStdString(model_.SizeNote());
  sizeNote_->setText(note);
  // A refused choice is shown in the note's warning colour until the next choice.
  sizeNote_->setStyleSheet(model_.SizeNote().empty() ? QString() : QStringLiteral("color: #c00000;"));

  form_->setEnabled(!model_.Submitting());
  progress_->setVisible(model_.Submitting());
  progress_->setValue(model_.Progress());
}

QLineEdit* CFeedbackView::field(FeedbackField f) const {
  // Count and values beyond it are no index into fields_ and give null, so callers must test the
  // result.
  return f < FeedbackField::Count ? fields_[static_cast<size_t>(f)] : nullptr;
}

QPushButton* CFeedbackView::button(int id) const {
  for (size_t i = 0; i < kButtonIds.size(); ++i)
    if (kButtonIds[i] == id) return buttons_[i];
  return nullptr;
}

void CFeedbackView::selectImages() {
  const std::string snapshots = platform::ResolvePath("Snapshot");
  // The dialog opens in the Snapshot folder if it exists, otherwise in the program folder.
  const std::string start = platform::DirectoryExists(snapshots) ? snapshots : platform::GetProgramFolder();
  // A cancelled dialog returns an empty list, which is passed on like any other choice; the model
  // decides what it means.
  const QStringList chosen = chooser_(this, QString::fromStdString(start), attachmentFilter());
  std::vector<std::string> paths;
  for (const QString& p : chosen) paths.push_back(p.toStdString());
  const auto result = model_.SelectAttachments(paths);
  // Comes before the message box, so the note already shows the refusal in its warning colour when
  // the box opens.
  updateWidgets();
  if (result == core::FeedbackModel::AttachResult::TooLarge && frame() != nullptr)
    frame()->messageBox().PopMessage(model_.SizeNote(), {.buttonCount = 1});
}

void CFeedbackView::submit() {
  // A second press must not start another upload over the running one.
  if (uploading()) return;
  // Clock, settings, language and version are collected here and passed in together, so the model
  // gets one consistent set of values for the request.
  core::FeedbackModel::SubmitContext context;
  context.server = core::ReadFeedbackServer(store_);
  context.serialNumber = core::settings::Get(core::settings::kSerialNumber, store_);
  context.programFolder = platform::GetProgramFolder();
  context.currentYear = currentYear();
  context.now = std::time(nullptr);
  context.languageCode = core::CResAPI::GetLanguage();
  context.uiVersion = core::FormatClientVersion(core::Catalogue().AppVersion());
  auto step = model_.Submit(context);
  // No request means that nothing is sent. The message gives the reason; if it is empty, the form
  // simply stays as it is.
  if (!step.submit) {
    if (!step.message.empty() && frame() != nullptr) frame()->messageBox().PopMessage(step.message, {.buttonCount = 1});
    return;
  }
  // The request is moved out, so step.submit must not be read after this line.
  upload_.Start(std::move(*step.submit));
  // Shows the progress bar and disables the form, following the model's Submitting state.
  updateWidgets();
}

void CFeedbackView::drainEvents() {
  for (const core::FeedbackEvent& e : upload_.TakeEvents()) {
    const auto result = model_.OnEvent(e);
    // Done for each event, so the bar follows the progress, and before the closing message, so the
    // form is already refreshed behind the box.
    updateWidgets();
    if (!result.finished) continue;
    if (frame() != nullptr) frame()->messageBox().PopMessage(result.message, {.buttonCount = 1});
    // Disabling the form took the focus away from its widgets. It can be given back only after
    // updateWidgets has enabled the form again.
    buttons_[1]->setFocus();
  }
}

void CFeedbackView::OnActivateScreen() {
  CFormViewEx::OnActivateScreen();
  // While an upload runs, the list and the choice it was sent with are left alone. Otherwise the
  // list is read anew; without a source it becomes empty.
  if (!model_.Submitting())
    model_.SetVehicles(vehicleSource_ ? vehicleSource_() : std::vector<core::FeedbackVehicle>{});
  updateWidgets();
  fields_[0]->setFocus();
}

void CFeedbackView::onBack() {
  CFormViewEx::onBack();
  // Back leads to the main page, whichever screen opened this one. As elsewhere in this view, the
  // frame may be null.
  if (frame() != nullptr) frame()->SwitchScreen(core::screen::kMainPage, true);
}

}  // namespace torqwin::ui
