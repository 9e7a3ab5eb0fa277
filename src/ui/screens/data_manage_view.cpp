/*
 * Manages what is stored on disk: saved pictures, installed vehicle software and recorded
 * sessions, each on a page of its own. On activation the page data is rebuilt, fillEntries lists
 * the pages that have content, and showEntry makes one of them visible. entries_ and the tab
 * labels run in parallel, so a tab index is also an index into entries_. Deleting a picture or
 * software goes through the same two steps again, because a page may have become empty. Thumbnails
 * are filled in afterwards by a timer that takes rows from pendingThumbnails_.
 */
#include "ui/screens/data_manage_view.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "core/app/trace.h"
#include "core/catalogue/vehicle_catalogue.h"
#include "core/common/command_ids.h"
#include "core/common/message_box.h"
#include "core/screens/screen_capture.h"
#include "core/sessions/session_file.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/catalogue/page_tab_bar.h"
#include "ui/online/software_btn.h"
#include "ui/resources/look.h"
#include "ui/sessions/sessions_page.h"

namespace torqwin::ui {

namespace {

constexpr uint32_t kTextImage = 0x20000181;
constexpr uint32_t kTextApp = 0x20000180;
// Ten pictures take three timer ticks: 4, 4 and 2.
constexpr int kThumbnailsPerStep = 4;
// The item's text holds the picture's name, which deletePicture needs; this role holds the path,
// which decoding and opening need.
constexpr int kCellPathRole = Qt::UserRole + 1;

// The thumbnail with its delete mark in the top-right corner.
QPixmap markedThumbnail(const QImage& thumbnail) {
  const int size = CDataManageView::kThumbnailSize;
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  // A null image leaves a white square with the mark. fillPictures uses that as the placeholder,
  // and a file that cannot be read ends up looking the same.
  if (!thumbnail.isNull()) p.drawImage(QRect(0, 0, size, size), thumbnail);
  const int mark = CDataManageView::kDeleteMarkSize;
  const QRect box(size - mark, 0, mark, mark);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(200, 40, 40));
  p.setPen(Qt::NoPen);
  p.drawEllipse(box.adjusted(2, 2, -2, -2));
  p.setPen(QPen(Qt::white, 3));
  // QRect's right and bottom edges are left + width - 1 and top + height - 1, hence the offsets of
  // 9 on one side and 8 on the other. For the box from (180, 0) to (209, 29) the strokes run (189,
  // 9) to (201, 21) and (201, 9) to (189, 21), a centred cross.
  p.drawLine(box.topLeft() + QPoint(9, 9), box.bottomRight() - QPoint(8, 8));
  p.drawLine(box.topRight() + QPoint(-8, 9), box.bottomLeft() + QPoint(9, -8));
  return pixmap;
}

}  // namespace

CBrowsePngDlg::CBrowsePngDlg(const QString& path, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CBrowsePngDlg"));
  setWindowTitle(QFileInfo(path).fileName());
  auto* layout = new QVBoxLayout(this);
  auto* area = new QScrollArea(this);
  auto* picture = new QLabel(area);
  picture->setPixmap(QPixmap(path));
  area->setWidget(picture);
  layout->addWidget(area);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  look::styleTouchButton(close);
  close->setObjectName(QStringLiteral("button3012"));
  close->setDefault(true);
  layout->addWidget(close);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  // The dialog deletes itself on closing, so whoever keeps a pointer to it needs one that clears
  // itself, as the QPointer viewer_ does.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(800, 600);
}

CDataManageView::CDataManageView(IFrameContext* frame, QWidget* parent)
    : CSoftwareListView(kScreenId, frame, QStringLiteral("Delete"), QStringLiteral("Select all"),
                        QStringLiteral("Delete"), parent) {
  setObjectName(QStringLiteral("CDataManageView"));
  setWindowTitle(QString::fromStdString(core::TextOr(0x20000177, "Data Management")));
  model_ = std::make_unique<core::AppPageModel>(core::Catalogue(), platform::GetProgramFolder());
  // The widgets must exist before connectWidgets uses them as senders and layoutWidgets places
  // them.
  createWidgets();
  connectWidgets();
  layoutWidgets();
}

void CDataManageView::createWidgets() {
  pictures_ = new QListWidget(this);
  pictures_->setObjectName(QStringLiteral("pictureGrid"));
  pictures_->setViewMode(QListView::IconMode);
  pictures_->setResizeMode(QListView::Adjust);
  pictures_->setMovement(QListView::Static);
  pictures_->setIconSize(QSize(kThumbnailSize, kThumbnailSize));
  pictures_->setGridSize(QSize(kCellWidth, kCellHeight));
  pictures_->setUniformItemSizes(true);
  pictures_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Two filters are needed: key presses arrive at the list itself, mouse events at its viewport.
  pictures_->installEventFilter(this);
  pictures_->viewport()->installEventFilter(this);
  pictures_->hide();
  sessions_ = new CSessionsPage(frame(), std::string(), this);
  sessions_->hide();
  thumbnailTimer_ = new QTimer(this);
  // An interval of 0 fires whenever the event loop has handled its waiting events, so input and
  // painting get their turn between two decoding steps.
  thumbnailTimer_->setInterval(0);
}

void CDataManageView::connectWidgets() {
  connect(tabs_, &CPageTabBar::tabClicked, this, &CDataManageView::showEntry);
  connect(thumbnailTimer_, &QTimer::timeout, this, &CDataManageView::decodeThumbnails);
  connect(grid_, &CSoftwareBtn::selectionClicked, this, [this](int index, bool selected) {
    model_->SetSelected(index, selected);
    updateWidgets();
  });
  // The action of a single cell deletes that vehicle alone, whatever is selected.
  connect(grid_, &CSoftwareBtn::actionClicked, this, [this](int index) { deleteVehicles(false, index); });
  // `clicked` is emitted for the user's clicks but not by setChecked, so updateWidgets can set the
  // box without toggling the selection again.
  connect(switch_, &QCheckBox::clicked, this, [this] { onCommand(kSelectAllId); });
  connect(button_, &QPushButton::clicked, this, [this] { onCommand(kDeleteId); });
}

bool CDataManageView::handlesCommand(int id) const {
  return id == kSelectAllId || id == kDeleteId || CFormViewEx::handlesCommand(id);
}

void CDataManageView::OnActivateScreen() {
  CFormViewEx::OnActivateScreen();
  if (frame() != nullptr) {
    frame()->setBottomSet(std::array{cmd::kOk, cmd::kBack, cmd::kPrint, cmd::kSnapshot, cmd::kPageUp, cmd::kPageDown});
  }
  EnableCommand(cmd::kBack, true);
  EnableCommand(cmd::kSnapshot, true);
  for (int id : {cmd::kPageUp, cmd::kPageDown, cmd::kOk, cmd::kPrint}) EnableCommand(id, false);
  const std::string folder = platform::GetProgramFolder();
  // The pages are rebuilt from what is on disk: the pictures after a snapshot (or at the first
  // visit), the software always (the catalogue is rescanned first when it is marked).
  if (core::TakePicturePageRefresh() || !picturesBuilt_) {
    core::RefreshPictureList(folder);
    fillPictures();
    picturesBuilt_ = true;
  }
  // Must come before updateWidgets and fillEntries, which both read the model's cells.
  model_->Rebuild();
  updateWidgets();
  fillEntries();
  // Each activation opens the first page that has content, not the page shown last; -1 shows none.
  showEntry(tabs_->count() > 0 ? 0 : -1);
}

// Each page is added together with its label to keep the two lists in step. With no pictures but
// software and sessions, entry 0 is Apps and entry 1 is Sessions.
void CDataManageView::fillEntries() {
  entries_.clear();
  QStringList labels;
  if (!core::SavedPictureList().empty()) {
    entries_.push_back(Page::Pictures);
    labels << QString::fromStdString(core::TextOr(kTextImage, "Image"));
  }
  if (!model_->Cells().empty()) {
    entries_.push_back(Page::Apps);
    labels << QString::fromStdString(core::TextOr(kTextApp, "APP"));
  }
  if (core::HasSessions(platform::GetProgramFolder())) {
    entries_.push_back(Page::Sessions);
    labels << QStringLiteral("Sessions");
  }
  tabs_->setLabels(labels);
}

void CDataManageView::showEntry(int index) {
  // An index outside entries_, -1 included, selects Page::None, which hides all the pages and
  // clears the current tab.
  shown_ =
      index >= 0 && static_cast<size_t>(index) < entries_.size() ? entries_[static_cast<size_t>(index)] : Page::None;
  tabs_->setCurrent(shown_ == Page::None ? -1 : index);
  const bool apps = shown_ == Page::Apps;
  pictures_->setVisible(shown_ == Page::Pictures);
  sessions_->setVisible(shown_ == Page::Sessions);
  if (shown_ == Page::Sessions) {
    // A session's timeline left open earlier is closed, so the page starts at its list.
    sessions_->showList();
    sessions_->refresh();
  }
  grid_->setVisible(apps);
  switch_->setVisible(apps);
  button_->setVisible(apps);
  layoutWidgets();
  // The state of the paging commands depends on shown_, so it is worked out after the page has
  // changed.
  updateWidgets();
}

void CDataManageView::fillPictures() {
  pictures_->clear();
  // The waiting row numbers refer to the items just cleared and must go with them. If the timer is
  // still running and the new list is empty, its next tick stops it.
  pendingThumbnails_.clear();
  const QPixmap blank = markedThumbnail(QImage());
  for (const core::SavedPicture& picture : core::SavedPictureList()) {
    auto* item = new QListWidgetItem(QIcon(blank), QString::fromStdString(picture.name), pictures_);
    item->setData(kCellPathRole, QString::fromStdString(picture.path));
    item->setSizeHint(QSize(kCellWidth, kCellHeight));
    // Rows are gathered in ascending order and reversed below, so taking them from the back
    // decodes row 0 first.
    pendingThumbnails_.push_back(pictures_->count() - 1);
  }
  // Thumbnails are decoded a few per step at their final size, so the window never waits for
  // a folder full of pictures.
  std::reverse(pendingThumbnails_.begin(), pendingThumbnails_.end());
  if (!pendingThumbnails_.empty()) thumbnailTimer_->start();
}

// One timer tick: decodes a few waiting rows and stops the timer in the same tick that empties the
// list. With 8 pictures the second tick takes the last 4, stops the timer and writes the trace
// line.
void CDataManageView::decodeThumbnails() {
  for (int n = 0; n < kThumbnailsPerStep && !pendingThumbnails_.empty(); ++n) {
    const int row = pendingThumbnails_.back();
    pendingThumbnails_.pop_back();
    QListWidgetItem* item = pictures_->item(row);
    if (item == nullptr) continue;
    QImageReader reader(item->data(kCellPathRole).toString());
    // Set before read, so that the reader delivers the image at thumbnail size and no full-size
    // picture has to be kept.
    reader.setScaledSize(QSize(kThumbnailSize, kThumbnailSize));  // stretched, as the grid shows it
    item->setIcon(QIcon(markedThumbnail(reader.read())));
  }
  if (pendingThumbnails_.empty()) {
    thumbnailTimer_->stop();
    core::Trace("ready " + std::to_string(kScreenId));  // every thumbnail drawn
  }
}

void CDataManageView::deletePicture(int row) {
  QListWidgetItem* item = pictures_->item(row);
  if (item == nullptr) return;
  const std::string folder = platform::GetProgramFolder();
  // The name is read from the item before fillPictures clears the grid, which destroys the item.
  core::DeleteSavedPicture(folder, item->text().toStdString());
  fillPictures();
  const Page before = shown_;
  fillEntries();
  // Stays on the page shown before if it still exists, else goes to the first one. With Pictures
  // and Apps, deleting the last picture leaves only Apps, so the search finds nothing and entry 0
  // opens Apps.
  int entry = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i] == before) entry = static_cast<int>(i);
  }
  showEntry(entries_.empty() ? -1 : entry);
}

void CDataManageView::openPicture(int row) {
  QListWidgetItem* item = pictures_->item(row);
  if (item == nullptr) return;
  const QString path = item->data(kCellPathRole).toString();
  // openUrl returns false when the system could not be asked to open the file; only then does the
  // built-in viewer appear.
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return;
  // One viewer at a time: the earlier one is closed first. viewer_ is null if the user has closed
  // it already.
  if (viewer_ != nullptr) viewer_->close();
  viewer_ = new CBrowsePngDlg(path, this);
  viewer_->show();
}

// Returning true ends the handling of an event here, false lets the watched widget have it.
// Releases beside a picture or of another mouse button therefore stay with the list.
bool CDataManageView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pictures_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QModelIndex index = pictures_->indexAt(mouse->position().toPoint());
    if (!index.isValid() || mouse->button() != Qt::LeftButton) return false;
    // The delete mark is the top-right corner of the thumbnail.
    const QRect cell = pictures_->visualRect(index);
    const int iconLeft = cell.left() + (cell.width() - kThumbnailSize) / 2;
    // The icon is centred across the cell. In a cell 260 wide, iconLeft is 25 from the cell's left
    // edge and the mark starts at 25 + 210 - 30 = 205. The click area is 6 pixels taller than the
    // painted mark.
    const QRect mark(iconLeft + kThumbnailSize - kDeleteMarkSize, cell.top(), kDeleteMarkSize, kDeleteMarkSize + 6);
    if (mark.contains(mouse->position().toPoint()))
      deletePicture(index.row());
    else
      openPicture(index.row());
    return true;
  }
  if (watched == pictures_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const int row = pictures_->currentRow();
    // The keypad modifier is not tested, so Enter on the number pad counts as a plain key too.
    const bool plain = (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
    if (plain && row >= 0 &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space)) {
      openPicture(row);
      return true;
    }
    if (plain && row >= 0 && key->key() == Qt::Key_Delete) {
      deletePicture(row);
      return true;
    }
  }
  return CSoftwareListView::eventFilter(watched, event);
}

// Deletes either the selected software, ignoring `index`, or only the cell at `index`. Both ways
// ask first, and any answer but 1 leaves everything as it is.
void CDataManageView::deleteVehicles(bool selectedOnly, int index) {
  core::AppPageModel::DeleteResult result;
  if (selectedOnly) {
    if (model_->Selection().empty()) {
      if (frame() != nullptr) {
        frame()->messageBox().PopMessage(
            core::TextOr(core::kTextSelectToDelete, "Please select one or more item which needed to be deleted!"),
            {.buttonCount = 1});
      }
      return;
    }
    std::string names;
    for (const std::string& name : model_->SelectedNames()) names += "\n" + name;
    if (frame() != nullptr && frame()->messageBox().PopMessage("Delete the selected software?" + names, {2}) != 1)
      return;
    result = model_->DeleteSelected();
  } else {
    if (index < 0 || static_cast<size_t>(index) >= model_->Cells().size()) return;
    const std::string name = model_->Cells()[static_cast<size_t>(index)].vehicle.displayName;
    if (frame() != nullptr && frame()->messageBox().PopMessage("Delete " + name + "?", {2}) != 1) return;
    result = model_->DeleteOne(index);
  }
  // Some of the software may have been deleted even when some failed, so the pages are refreshed
  // after this message as well.
  if (result.failed > 0 && frame() != nullptr) {
    frame()->messageBox().PopMessage("Some software could not be deleted.", {.buttonCount = 1});
  }
  fillEntries();
  // Returns to the Apps page wherever it now stands in the list. Once the last software is gone it
  // is no longer listed, and entry 0, the first remaining page, is shown.
  int entry = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i] == Page::Apps) entry = static_cast<int>(i);
  }
  showEntry(entries_.empty() ? -1 : entry);
}

void CDataManageView::onBack() {
  if (shown_ == Page::Sessions && sessions_->timelineShown()) {
    sessions_->showList();
    return;
  }
  CSoftwareListView::onBack();
}

void CDataManageView::onOtherCommand(int id) {
  if (id == kSelectAllId) {
    model_->ToggleSelectAll();
    updateWidgets();
  } else if (id == kDeleteId) {
    // -1 is only a filler, as the index is not read when the selection is deleted.
    deleteVehicles(true, -1);
  }
}

// Sessions has no branch here, so the paging commands move only the software and picture grids.
// updateWidgets then adjusts both commands to the new scroll position.
void CDataManageView::onPageUp() {
  if (shown_ == Page::Apps) grid_->pageUp();
  if (shown_ == Page::Pictures) pictures_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
  updateWidgets();
}

void CDataManageView::onPageDown() {
  if (shown_ == Page::Apps) grid_->pageDown();
  if (shown_ == Page::Pictures) pictures_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  updateWidgets();
}

// Builds the software cells anew from the model, which holds the selection, so a change of
// selection is made in the model first and then shown by calling this.
void CDataManageView::updateWidgets() {
  std::vector<SoftwareCell> cells;
  for (const core::AppCell& a : model_->Cells()) {
    SoftwareCell c;
    c.logo = QPixmap(QString::fromStdString(a.vehicle.logoPath));
    c.name = QString::fromStdString(a.vehicle.displayName);
    c.selected = a.vehicle.selected;
    c.selectable = true;
    c.hasAction = true;
    c.details = false;
    cells.push_back(std::move(c));
  }
  grid_->setCells(cells);
  switch_->setChecked(model_->SelectAll());
  // Stays null on the Sessions page and with no page shown, which disables both paging commands. A
  // page that fits without scrolling has equal minimum and maximum, so both are disabled there
  // too.
  const QScrollBar* bar = nullptr;
  if (shown_ == Page::Apps) bar = grid_->verticalScrollBar();
  if (shown_ == Page::Pictures) bar = pictures_->verticalScrollBar();
  EnableCommand(cmd::kPageUp, bar != nullptr && bar->value() > bar->minimum());
  EnableCommand(cmd::kPageDown, bar != nullptr && bar->value() < bar->maximum());
  if (frame() != nullptr) frame()->refreshCommandStates();
}

void CDataManageView::layoutWidgets() {
  CSoftwareListView::layoutWidgets();
  // Before createWidgets has run there is only the base class's part to lay out.
  if (pictures_ == nullptr) return;
  const int left = CPageTabBar::kWidth + 10;
  // Leaves 10 pixels at the right and 6 above and below, hence the 12 taken off the height. The
  // lower limit of 0 keeps a very small window from giving negative sizes.
  pictures_->setGeometry(left, kHeaderHeight + 6, std::max(0, width() - 10 - left),
                         std::max(0, height() - kHeaderHeight - 12));
  // Both pages share one rectangle, which works because showEntry makes at most one of them
  // visible.
  sessions_->setGeometry(pictures_->geometry());
}

}  // namespace torqwin::ui
