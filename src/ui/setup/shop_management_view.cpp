/*
 * Shows five text fields and four buttons and keeps them in step with a core::WorkshopModel.
 * Typing goes into the model field by field; a button calls the model, and updateWidgets then
 * copies the model's texts and editing state back to the widgets. The model alone decides what is
 * shown and which buttons can be pressed. Fields and buttons are found by array index, so labels,
 * keys, captions and ids must keep the same order.
 */
#include "ui/setup/shop_management_view.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/common/message_box.h"
#include "core/screens/screen_table.h"
#include "core/settings/settings_store.h"
#include "core/texts/res_api.h"
#include "ui/base/frame_context.h"
#include "ui/resources/look.h"

namespace torqwin::ui {

namespace {

QString text(uint32_t id, const char* fallback) { return QString::fromStdString(core::TextOr(id, fallback)).trimmed(); }

// Entry i is the command id of buttons_[i]: button(3013) stops at i = 1 and returns Clean. The
// captions and the fixed indices used below follow the same order.
constexpr std::array<int, 4> kButtonIds{CShopmanagementView::kSave, CShopmanagementView::kClean,
                                        CShopmanagementView::kCancel, CShopmanagementView::kEdit};

}  // namespace

CShopmanagementView::CShopmanagementView(IFrameContext* frame, QWidget* parent)
    : CShopmanagementView(frame, core::Settings(), parent) {}

CShopmanagementView::CShopmanagementView(IFrameContext* frame, core::SettingsStore& store, QWidget* parent)
    : CFormViewEx(core::screen::kWorkshop, frame, parent), model_(store) {
  setWindowTitle(text(0x20000207, "Work Shop Information"));
  createWidgets();
  connectWidgets();
  // Must come last, since it dereferences the fields and buttons that createWidgets makes.
  updateWidgets();
}

void CShopmanagementView::createWidgets() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(40, 30, 40, 30);
  note_ = new QLabel(text(0x20000212, "The information will appear on the header of printed reports."), this);
  note_->setWordWrap(true);
  layout->addWidget(note_);

  auto* form = new QFormLayout;
  const std::array<QString, 5> labels{text(0x10080805, "Company"), text(0x20000044, " Address"),
                                      text(0x20000036, " Tel"), text(0x10080807, "Fax"), text(0x20000039, " Email")};
  for (size_t i = 0; i < fields_.size(); ++i) {
    fields_[i] = new QLineEdit(this);
    fields_[i]->setObjectName(QString::fromLatin1(core::kWorkshopKeys[i]));
    form->addRow(labels[i], fields_[i]);
  }
  layout->addLayout(form);

  auto* row = new QHBoxLayout;
  const std::array<QString, 4> captions{text(0x10000015, "Save"), text(0x20000195, "Clean"), text(0x10000001, "Cancel"),
                                        text(0x20000209, "Edit")};
  row->addStretch();
  for (size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i] = new QPushButton(captions[i], this);
    look::styleTouchButton(buttons_[i]);
    buttons_[i]->setObjectName(QString::number(kButtonIds[i]));
    buttons_[i]->setAutoDefault(true);  // Enter presses the focused button
    buttons_[i]->setMinimumWidth(120);
    row->addWidget(buttons_[i]);
  }
  layout->addLayout(row);
  layout->addStretch();
}

void CShopmanagementView::connectWidgets() {
  for (size_t i = 0; i < fields_.size(); ++i) {
    // textEdited reports the user's typing but not setText, so a refresh in updateWidgets is not
    // written back to the model.
    connect(fields_[i], &QLineEdit::textEdited, this,
            [this, i](const QString& t) { model_.SetField(i, t.toStdString()); });
  }
  connect(buttons_[0], &QPushButton::clicked, this, &CShopmanagementView::save);
  connect(buttons_[1], &QPushButton::clicked, this, [this] {
    model_.Clean();
    updateWidgets();
  });
  connect(buttons_[2], &QPushButton::clicked, this, [this] {
    model_.Cancel();
    updateWidgets();
  });
  connect(buttons_[3], &QPushButton::clicked, this, [this] {
    model_.Edit();
    updateWidgets();
    // Edit has just been disabled and cannot keep the focus, so it moves to the first field, where
    // typing can begin.
    fields_[0]->setFocus();
  });
}

void CShopmanagementView::updateWidgets() {
  const bool editing = model_.Editing();
  for (size_t i = 0; i < fields_.size(); ++i) {
    const QString value = QString::fromStdString(model_.Fields()[i]);
    // setText moves the cursor and drops the undo history, so a field that already matches the
    // model is left alone.
    if (fields_[i]->text() != value) fields_[i]->setText(value);
    fields_[i]->setReadOnly(!editing);
  }
  // Indices 0 to 2 (Save, Clean, Cancel) and index 3 (Edit) are enabled in turn, never together.
  for (size_t i = 0; i < 3; ++i) buttons_[i]->setEnabled(editing);
  buttons_[3]->setEnabled(!editing);
}

QPushButton* CShopmanagementView::button(int id) const {
  for (size_t i = 0; i < kButtonIds.size(); ++i)
    if (kButtonIds[i] == id) return buttons_[i];
  return nullptr;
}

void CShopmanagementView::save() {
  const auto result = model_.Save();
  updateWidgets();
  if (result == core::WorkshopModel::SaveResult::WriteFailed && frame() != nullptr) {
    frame()->messageBox().PopMessage(
        "The workshop information could not be saved: the settings file \"Config.xml\" cannot be written.",
        {.buttonCount = 1});
  }
  // The focus goes to Edit only if the model has left editing; otherwise Edit is disabled and
  // could not take it.
  if (!model_.Editing()) buttons_[3]->setFocus();
}

void CShopmanagementView::OnActivateScreen() {
  CFormViewEx::OnActivateScreen();
  // The model is opened again on each activation, so the refresh has to follow for the fields to
  // show its state.
  model_.Open();
  updateWidgets();
  buttons_[3]->setFocus();
}

void CShopmanagementView::onBack() {
  CFormViewEx::onBack();
  if (frame() != nullptr) frame()->SwitchScreen(core::screen::kMainPage, true);
}

}  // namespace torqwin::ui
