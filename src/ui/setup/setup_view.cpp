/*
 * Builds the settings screen as a side list beside a stack of pages, both filled from
 * core::kSetupEntries in the same order, so a list row, a page index and a table index are one
 * number. The constructors create the widgets and then connect them; OnActivateScreen loads the
 * stored state into model_, rebuilds the language buttons and picks the entry to show. Clicks on
 * the choices go into model_, and updateWidgets carries the model's state back to the buttons and
 * the bottom commands. onOk has the model confirm, while onBack stays on the screen as long as a
 * page is busy.
 */
#include "ui/setup/setup_view.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/app/restart.h"
#include "core/app/trace.h"
#include "core/common/command_ids.h"
#include "core/diagnosis/diagnosis_session.h"
#include "core/screens/screen_table.h"
#include "core/settings/settings_store.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "ui/base/frame_context.h"
#include "ui/launch/diagnose_ver_info_dlg.h"
#include "ui/online/update_dlg.h"
#include "ui/resources/look.h"
#include "ui/resources/theme.h"
#include "ui/resources/ui_fonts.h"
#include "ui/setup/check_connect_dlg.h"
#include "ui/support/link_check_page.h"
#include "ui/support/support_bundle_task.h"
#include "ui/widgets/focus_ring.h"

namespace torqwin::ui {

namespace {

namespace cmd = core::cmd;
// handlesCommand names the same four ids and updateWidgets sets the state of each, so a command
// added here needs both of those changed too.
constexpr std::array<int, 4> kBottomSet{cmd::kBack, cmd::kPageUp, cmd::kPageDown, cmd::kOk};
constexpr QSize kLanguageButton(299, 63);

QString text(uint32_t id, const char* fallback) { return QString::fromStdString(core::TextOr(id, fallback)); }

// The result serves as the list row and as the page index. An entry that is not in the table gives
// 0, the first row.
int pageIndex(core::SetupEntry entry) {
  for (size_t i = 0; i < core::kSetupEntries.size(); ++i)
    if (core::kSetupEntries[i].entry == entry) return static_cast<int>(i);
  return 0;
}

// The slot of a page's button pair in groups_. connectWidgets and the array in updateWidgets use
// the same numbers 0 to 3 directly, so all three must change together. Other pages give -1, which
// twoButtonPage does not test for: it may be called for these four entries only.
int groupIndex(core::SetupEntry entry) {
  switch (entry) {
    case core::SetupEntry::RunMode: return 0;
    case core::SetupEntry::UnitSelection: return 1;
    case core::SetupEntry::WindowSize: return 2;
    case core::SetupEntry::Log: return 3;
    default: return -1;
  }
}

// A choice the whole of whose box takes a click, as a picture button does (a plain radio button
// takes clicks on its mark and label only).
// A choice of a settings page, drawn as a list row of the diagnostic screens: at least a
// finger's height, the selection colour with its accent edge when chosen, a round mark (ringed,
// filled when chosen) beside the words, and the one focus mark.
class ChoiceButton : public QRadioButton {
 public:
  ChoiceButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
    markDrawsOwnFocus(this);
    setMinimumHeight(look::kTouchTarget);
  }
  // Measures the caption with the 17 pixel scaled font that paintEvent uses. paintEvent takes 18 +
  // 20 + 12 pixels before the words and 8 after them, 58 in all, so the 64 added here leaves 6 to
  // spare.
  QSize sizeHint() const override {
    const QFont f = UiFonts::sized(look::scaled(17));
    const QFontMetrics fm(f);
    return {fm.horizontalAdvance(text()) + 64, std::max(look::kTouchTarget, look::scaled(look::kMinRowHeight) + 4)};
  }
  // Far narrower than most captions need, so that a layout can squeeze the button; paintEvent then
  // cuts the words with an ellipsis.
  QSize minimumSizeHint() const override { return {64, look::kTouchTarget}; }

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = rect();
    p.fillRect(r, isChecked() ? theme::kSelection : theme::kPage);
    if (isChecked()) p.fillRect(QRect(r.left(), r.top(), 6, r.height()), theme::kAccent);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), theme::kLine);
    const int side = 20;
    // QRect::center() gives a whole pixel, hence the half added. In a row 63 high the centre is
    // 31, so the mark runs from 21.5 to 41.5, the exact middle of the row.
    const QRectF mark(r.left() + 18, r.center().y() - side / 2.0 + 0.5, side, side);
    const QColor ink = isEnabled() ? theme::kText : theme::kMuted;
    p.setPen(QPen(isChecked() ? theme::kAccent : ink, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(mark);
    if (isChecked()) {
      p.setPen(Qt::NoPen);
      p.setBrush(theme::kAccent);
      // Five pixels off each side turn the 20 pixel ring into a 10 pixel dot inside it.
      p.drawEllipse(mark.adjusted(5, 5, -5, -5));
    }
    p.setFont(UiFonts::sized(look::scaled(17), isChecked()));
    p.setPen(ink);
    // The words start 50 pixels in: 18 to the mark, 20 for the mark and 12 of gap. Their width is
    // also the limit for the ellipsis, measured with the font just set on the painter.
    const QRect words = r.adjusted(18 + side + 12, 0, -8, 0);
    p.drawText(words, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, words.width()));
    if (hasFocus()) look::drawFocusMark(p, r, 4);
  }
};

// A settings page under the title strip (the entry's name), as the other pages have it.
class TitledPage : public QWidget {
 public:
  static constexpr int kHeaderHeight = 48;
  TitledPage(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
    setObjectName(QStringLiteral("TitledPage"));
  }
  // The strip is painted and is no child widget, so the layout has to keep clear of it: the top
  // margin is 48 + 8 = 56. Call it once for a page, since a QWidget takes only one layout.
  QVBoxLayout* makeLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, kHeaderHeight + 8, 12, 12);
    layout->setSpacing(0);
    return layout;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    look::drawTitleStrip(p, width(), kHeaderHeight, title_);
  }

 private:
  QString title_;
};

// Takes the words from the same table row as the side list, so a page's title and its list entry
// agree. An entry missing from the table gives an empty title.
QString entryTitle(core::SetupEntry entry) {
  for (const auto& info : core::kSetupEntries) {
    if (info.entry == entry) return QString::fromStdString(core::TextOr(info.textId, info.fallback));
  }
  return {};
}

}  // namespace

CSetupView::CSetupView(IFrameContext* frame, QWidget* parent) : CSetupView(frame, core::Settings(), parent) {}

// The frame must not be null, as its session is read while the members are initialised.
// startUpdater_ has to be set before createWidgets, because createUpdatePage hands it on there.
CSetupView::CSetupView(IFrameContext* frame, core::SettingsStore& store, QWidget* parent, UpdaterStarter startUpdater)
    : CFormViewEx(core::screen::kSettings, frame, parent),
      model_(store, frame->session().Values()),
      startUpdater_(std::move(startUpdater)) {
  setWindowTitle(text(0x10000102, "System settings"));
  createWidgets();
  connectWidgets();
}

// The link check options must be in place before createWidgets, which builds the link check page
// from them. The path chooser is read only when a support bundle is saved.
CSetupView::CSetupView(IFrameContext* frame, core::SettingsStore& store, SupportHooks hooks, QWidget* parent)
    : CFormViewEx(core::screen::kSettings, frame, parent),
      model_(store, frame->session().Values()),
      linkCheckOptions_(std::move(hooks.linkCheck)),
      bundlePathChooser_(std::move(hooks.choosePath)) {
  setWindowTitle(text(0x10000102, "System settings"));
  createWidgets();
  connectWidgets();
}

// Builds a page with two exclusive choices, one above the other, and files their group under the
// page's slot. The order matters: updateWidgets and pageButton find the buttons by position, first
// and then second. The ids need to differ only within one group, which is why the window size and
// log pages can both use 1093 and 1094.
QWidget* CSetupView::twoButtonPage(core::SetupEntry page, int firstId, const QString& first, int secondId,
                                   const QString& second) {
  auto* widget = new TitledPage(entryTitle(page), this);
  auto* layout = widget->makeLayout();
  auto* group = new QButtonGroup(widget);
  group->setExclusive(true);
  int id = firstId;
  for (const QString& caption : {first, second}) {
    auto* button = new ChoiceButton(caption, widget);
    button->setObjectName(QString::number(id));
    button->setMinimumHeight(std::max(kLanguageButton.height(), look::scaled(look::kMinRowHeight) + 4));
    group->addButton(button, id);
    layout->addWidget(button);
    id = secondId;
  }
  // Keeps the choices at the top. addTextSizeChoices counts on this stretch being the last item of
  // the layout.
  layout->addStretch();
  groups_[groupIndex(page)] = group;
  return widget;
}

void CSetupView::createWidgets() {
  auto* layout = new QHBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setFixedWidth(240);
  look::styleList(list_);
  for (const auto& info : core::kSetupEntries) {
    new QListWidgetItem(text(info.textId, info.fallback), list_);
  }
  layout->addWidget(list_);

  pages_ = new QStackedWidget(this);
  layout->addWidget(pages_, 1);
  // Exactly one page has to be added for each entry, placeholder or not; a skipped one would shift
  // the pages after it away from their list rows.
  for (const auto& info : core::kSetupEntries) {
    QWidget* page = nullptr;
    switch (info.entry) {
      case core::SetupEntry::Language: {
        // The area stays empty until rebuildLanguages gives it a grid. The grid keeps its own
        // size, and the scroll bar, though hidden, still holds the position that Page Up and Page
        // Down move.
        languageArea_ = new QScrollArea(this);
        languageArea_->setWidgetResizable(false);
        languageArea_->setFrameShape(QFrame::NoFrame);
        languageArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        languageGroup_ = new QButtonGroup(this);
        languageGroup_->setExclusive(true);
        page = languageArea_;
        break;
      }
      case core::SetupEntry::RunMode:
        page = twoButtonPage(info.entry, 1070, text(0x10000D01, "Diagnose"), 1071, text(0x10000013, "Demo"));
        break;
      case core::SetupEntry::UnitSelection:
        page = twoButtonPage(info.entry, 1075, text(0x10001119, "Metric system"), 1076, text(0x10001120, "Imperial"));
        break;
      case core::SetupEntry::WindowSize:
        page = twoButtonPage(info.entry, 1093, text(0x10080035, "Full screen"), 1094,
                             text(0x10080036, "Window (1024 x 700)"));
        addTextSizeChoices(page);
        break;
      case core::SetupEntry::Log:
        page = twoButtonPage(info.entry, 1093, text(0x10080038, "Open"), 1094, text(0x10080039, "Close"));
        break;
      case core::SetupEntry::SystemInformation: {
        page = new QWidget(this);
        auto* v = new QVBoxLayout(page);
        CDiagnoseVerInfoDlg::Options options;
        // The versions are not read when the page is merely shown; selectEntry starts the reading,
        // and so does the Read button.
        options.readOnShow = false;
        options.embedded = true;
        if (frame() != nullptr) options.session = &frame()->session();
        versions_ = new CDiagnoseVerInfoDlg(options, page);
        readVersions_ = new QPushButton(text(0x10080014, "Read"), page);
        // With autoDefault set, Enter on the focused button presses it. Otherwise the key would
        // pass up to keyPressEvent of this view, which takes it as OK.
        readVersions_->setAutoDefault(true);
        look::styleTouchButton(readVersions_);
        v->addWidget(new QLabel(text(0x10080013, "Information"), page));
        v->addWidget(versions_);
        v->addWidget(readVersions_, 0, Qt::AlignLeft);
        supportBundle_ = new QPushButton(text(0x100A3485, "Save support bundle..."), page);
        supportBundle_->setObjectName(QStringLiteral("supportBundleButton"));
        supportBundle_->setAutoDefault(true);
        v->addWidget(supportBundle_, 0, Qt::AlignLeft);
        v->addStretch();
        break;
      }
      case core::SetupEntry::LinkCheck:
        if (frame() != nullptr) linkCheckOptions_.session = &frame()->session();
        linkCheck_ = new LinkCheckPage(linkCheckOptions_, this);
        page = linkCheck_;
        break;
      case core::SetupEntry::Update: page = createUpdatePage(); break;
      // The page needs the frame's message box. Without a frame the case falls through to the
      // placeholder and checkConnect_ is not set, hence the null tests before it is used.
      case core::SetupEntry::VciConnect:
        if (frame() != nullptr) {
          checkConnect_ = new CCheckConnectDlg(frame(), frame()->messageBox(), this);
          page = checkConnect_;
          break;
        }
        [[fallthrough]];
      default: page = new QLabel(QStringLiteral("Not available in this version yet"), this); break;
    }
    pages_->addWidget(page);
  }
}

void CSetupView::addTextSizeChoices(QWidget* page) {
  // Below the window size: the text size, in three steps, applied on confirm without a restart.
  auto* layout = static_cast<QVBoxLayout*>(page->layout());
  const int at = layout->count() - 1;  // before the stretch
  auto* heading = new QLabel(text(0x100B0010, "Text size"), page);
  heading->setObjectName(QStringLiteral("TextSizeHeading"));
  heading->setFont(UiFonts::sized(look::scaled(17), true));
  heading->setMinimumHeight(look::kTouchTarget);
  // With two buttons and the stretch in the layout, at is 2: the spacing goes in at 2, the heading
  // at 3 and the row of sizes at 4, which leaves the stretch last at 5.
  layout->insertSpacing(at, 12);
  layout->insertWidget(at + 1, heading);
  textSizeGroup_ = new QButtonGroup(page);
  textSizeGroup_->setExclusive(true);
  const QString captions[] = {text(0x100B0011, "Small"), text(0x100B0012, "Normal"), text(0x100B0013, "Large")};
  auto* row = new QHBoxLayout;
  // The button ids 0 to 2 are the text size values themselves: connectWidgets passes them to
  // SetTextSize, and updateWidgets looks a button up by TextSize().
  for (int i = 0; i < 3; ++i) {
    auto* button = new ChoiceButton(captions[i], page);
    button->setObjectName(QStringLiteral("TextSize%1").arg(i));
    button->setMinimumHeight(look::kTouchTarget + 6);
    textSizeGroup_->addButton(button, i);
    row->addWidget(button);
  }
  layout->insertLayout(at + 2, row);
}

QWidget* CSetupView::createUpdatePage() {
  if (frame() == nullptr) return new QLabel(QStringLiteral("Not available in this version yet"), this);
  CUpdateDlg::Hooks hooks;
  hooks.setBarsEnabled = [this](bool enabled) {
    // While the package downloads, the side list and Back (Escape) are disabled with the bars.
    frame()->setNavigationEnabled(enabled);
    list_->setEnabled(enabled);
    // Back depends on update_->busy(), so its state is worked out again whenever the download
    // locks or frees the bars.
    updateWidgets();
  };
  hooks.handedOver = [this] { onUpdaterStarted(); };
  // Set only when a starter was passed in; otherwise the hook keeps what CUpdateDlg::Hooks gives
  // it.
  if (startUpdater_) hooks.startUpdater = startUpdater_;
  update_ = new CUpdateDlg(frame()->messageBox(), std::move(hooks), this);
  return update_;
}

// Reached only through the hook set in createUpdatePage, which is set only when there is a frame,
// so frame() is used here without a test.
void CSetupView::onUpdaterStarted() {
  // Message 3011: the updater replaces the shell's files once this run has ended, and starts
  // the shell again itself.
  frame()->AbortDiagnosis();
  core::RequestExit();
}

// Runs once, after createWidgets, since it uses the widgets made there. idClicked reports clicks
// but not setChecked, so updateWidgets can set the buttons from the model without the change
// coming back as a choice.
void CSetupView::connectWidgets() {
  // The row is -1 when the list has no current item, so it is checked before it indexes the table.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && row < static_cast<int>(core::kSetupEntries.size())) selectEntry(core::kSetupEntries[row].entry);
  });
  connect(groups_[0], &QButtonGroup::idClicked, this, [this](int id) { model_.SetDemo(id == 1071); });
  connect(groups_[1], &QButtonGroup::idClicked, this, [this](int id) { model_.SetImperial(id == 1076); });
  connect(groups_[2], &QButtonGroup::idClicked, this, [this](int id) { model_.SetWindowed(id == 1094); });
  // Here the first button, 1093, means on, whereas in the three groups above the second id sets
  // the flag. updateWidgets negates LogOn() for the same reason.
  connect(groups_[3], &QButtonGroup::idClicked, this, [this](int id) { model_.SetLogOn(id == 1093); });
  connect(textSizeGroup_, &QButtonGroup::idClicked, this, [this](int id) { model_.SetTextSize(id); });
  connect(languageGroup_, &QButtonGroup::idClicked, this, [this](int id) { model_.ChooseLanguage(id - 4000); });
  // Any scrolling, by command or otherwise, can reach or leave an end of the list, which switches
  // Page Up and Page Down.
  connect(languageArea_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateWidgets(); });
  if (checkConnect_ != nullptr)
    connect(checkConnect_, &CCheckConnectDlg::navigationEnabledChanged, list_, &QWidget::setEnabled);
  connect(linkCheck_, &LinkCheckPage::runningChanged, this, [this](bool running) {
    list_->setEnabled(!running);
    if (frame() != nullptr) frame()->setNavigationEnabled(!running);
  });
  connect(supportBundle_, &QPushButton::clicked, this, [this] { saveSupportBundle(); });
  connect(readVersions_, &QPushButton::clicked, versions_, &CDiagnoseVerInfoDlg::OnReadVer);
}

// Gives null for a page without a button pair and for an index out of range. Index 0 is the button
// added first.
QAbstractButton* CSetupView::pageButton(core::SetupEntry page, int index) const {
  const int g = groupIndex(page);
  if (g < 0) return nullptr;
  const auto buttons = groups_[g]->buttons();
  return index >= 0 && index < buttons.size() ? buttons[index] : nullptr;
}

// Replaces the buttons with new ones for the model's current languages and the area's present
// width, so the model must be open and the window laid out. The old buttons leave the group and
// the vector as they are deleted, so neither keeps a dangling pointer.
void CSetupView::rebuildLanguages() {
  for (QAbstractButton* b : languageButtons_) {
    languageGroup_->removeButton(b);
    delete b;
  }
  languageButtons_.clear();
  delete languageGrid_;
  languageGrid_ = new QWidget;
  auto* grid = new QGridLayout(languageGrid_);
  grid->setSpacing(0);
  grid->setContentsMargins(0, 0, 0, 0);
  const auto& languages = model_.Languages();
  const int count = static_cast<int>(languages.size());
  // At most three columns, filled evenly: 20 languages give 22 / 3 = 7 rows and 26 / 7 = 3
  // columns; 4 give 2 rows and 2 columns. With no languages both are held at 1, which avoids
  // dividing by zero here and in the width below.
  const int rows = std::max(1, (count + 2) / 3);
  const int columns = std::max(1, (count + rows - 1) / rows);
  // The columns share a page narrower than three buttons (the 1024 x 700 window); a caption that
  // still does not fit is cut with an ellipsis and shown whole as the button's tooltip.
  const int width = std::clamp(languageArea_->width() / columns, 120, kLanguageButton.width());
  for (int i = 0; i < count; ++i) {
    const QString caption = QString::fromStdString(languages[i].caption);
    auto* button = new ChoiceButton(caption, languageGrid_);
    button->setObjectName(QString::fromStdString(languages[i].code));
    button->setFixedSize(width, kLanguageButton.height());
    const int room = width - button->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button) -
                     button->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button) - 12;
    if (button->fontMetrics().horizontalAdvance(caption) > room) {
      button->setText(button->fontMetrics().elidedText(caption, Qt::ElideRight, room));
      button->setToolTip(caption);
    }
    // i is the index in the model's languages, in languageButtons_ and, with 4000 added, in the
    // group; the click handler takes the 4000 off again. The order of all three must stay the
    // same.
    languageGroup_->addButton(button, 4000 + i);
    // Top to bottom, then the next column to the right.
    grid->addWidget(button, i % rows, i / rows);
    languageButtons_.push_back(button);
  }
  languageArea_->setWidget(languageGrid_);
  // The area does not resize its widget, so the grid must take its full size itself for the scroll
  // range to be right.
  languageGrid_->adjustSize();
}

// Shows an entry, whether it was picked in the list or asked for by OnActivateScreen. The model is
// told first, because updateWidgets and the delayed version read both ask it which page is
// visible.
void CSetupView::selectEntry(core::SetupEntry entry) {
  model_.Select(entry);
  const int index = pageIndex(entry);
  if (list_->currentRow() != index) {
    // Without the blocker, setting the row would emit currentRowChanged and run this method a
    // second time. After a click in the list the row already matches and nothing is set.
    const QSignalBlocker block(list_);
    list_->setCurrentRow(index);
  }
  pages_->setCurrentIndex(index);
  core::Trace(std::string("row ") + core::kSetupEntries[static_cast<size_t>(index)].fallback);
  if (entry == core::SetupEntry::Update && update_ != nullptr) update_->open();
  // The VCI information page reads the versions each time it is opened (once it is painted).
  if (entry == core::SetupEntry::SystemInformation)
    QTimer::singleShot(0, versions_, [this] {
      // By the time the timer fires the user may have moved to another entry, and then nothing is
      // read.
      if (model_.Visible() == core::SetupEntry::SystemInformation) versions_->OnReadVer();
    });
  updateWidgets();
  // Comes last, so the list, page and commands already show the entry if prepare has something to
  // tell the user.
  if (entry == core::SetupEntry::VciConnect && checkConnect_ != nullptr) checkConnect_->prepare();
}

void CSetupView::updateWidgets() {
  // One flag for each slot of groups_, true when the page's second button is the chosen one. With
  // the log on, the last flag is false and the first button, Open, is checked.
  const std::array<bool, 4> second{model_.Demo(), model_.Imperial(), model_.Windowed(), !model_.LogOn()};
  for (size_t g = 0; g < groups_.size(); ++g) {
    const auto buttons = groups_[g]->buttons();
    if (buttons.size() == 2) (second[g] ? buttons[1] : buttons[0])->setChecked(true);
  }
  if (QAbstractButton* size = textSizeGroup_->button(model_.TextSize())) size->setChecked(true);
  const int checked = model_.CheckedLanguage();
  // The range test also covers the time before the first rebuildLanguages, when there are no
  // buttons yet.
  if (checked >= 0 && checked < static_cast<int>(languageButtons_.size())) languageButtons_[checked]->setChecked(true);

  const bool language = model_.Visible() == core::SetupEntry::Language;
  const QScrollBar* bar = languageArea_->verticalScrollBar();
  EnableCommand(cmd::kOk, model_.ConfirmEnabled());
  // When the whole grid fits, the bar's minimum, value and maximum are equal and both page
  // commands are off.
  EnableCommand(cmd::kPageUp, language && bar->value() > bar->minimum());
  EnableCommand(cmd::kPageDown, language && bar->value() < bar->maximum());
  EnableCommand(cmd::kBack, update_ == nullptr || !update_->busy());
  if (frame() != nullptr && frame()->activeView() == this) frame()->refreshCommandStates();
}

bool CSetupView::handlesCommand(int id) const {
  return id == cmd::kBack || id == cmd::kPageUp || id == cmd::kPageDown || id == cmd::kOk ||
         CFormViewEx::handlesCommand(id);
}

// The order counts: the model is opened before rebuildLanguages reads its languages, and the
// buttons must exist before selectEntry, through updateWidgets, checks the current one.
void CSetupView::OnActivateScreen() {
  CFormViewEx::OnActivateScreen();
  if (frame() != nullptr) frame()->setBottomSet(kBottomSet);
  // Every page shows the stored state each time the screen opens.
  model_.Open(platform::GetProgramFolder());
  // The side list's text and rows at the scale the window has been laid out with.
  list_->setFixedWidth(look::scaled(240));
  look::styleList(list_);
  rebuildLanguages();
  languageArea_->verticalScrollBar()->setValue(0);
  // The restart flag of the VCI Connect page asks for that entry; Language otherwise.
  selectEntry(frame() != nullptr ? frame()->session().TakeSetupEntry() : core::SetupEntry::Language);
  list_->setFocus();
}

void CSetupView::saveSupportBundle() {
  if (frame() == nullptr) return;
  SupportBundleTask::Options options;
  options.choosePath = bundlePathChooser_;
  // A link check run on its page goes into the bundle; otherwise the bundle runs one.
  if (linkCheck_ != nullptr) options.linkReport = linkCheck_->reportText();
  options.loaderWaitMs = linkCheckOptions_.loaderWaitMs;
  options.session = &frame()->session();
  SupportBundleTask::start(this, frame()->messageBox(), std::move(options));
}

void CSetupView::leaveScreen() {
  if (update_ != nullptr) update_->leave();
}

void CSetupView::onBack() {
  // Escape while the link check runs stops it; the screen stays until it has stopped.
  if (linkCheck_ != nullptr && linkCheck_->running()) {
    // This only asks for the stop. Escape pressed again before the check has ended comes through
    // here again and repeats the request.
    linkCheck_->stopCheck();
    return;
  }
  // Escape while the VCI Connect page connects: the page keeps the screen until it is done.
  if (checkConnect_ != nullptr && checkConnect_->busy()) return;
  // Nor while the client update downloads: the page returns the bars when it is done.
  if (update_ != nullptr && update_->busy()) return;
  CFormViewEx::onBack();
  if (frame() != nullptr) frame()->SwitchScreen(core::screen::kMainPage, true);
}

void CSetupView::onOk() {
  // Tested here as well, so the method does nothing when it is called while there is nothing to
  // confirm.
  if (!model_.ConfirmEnabled()) return;
  const auto result = model_.Confirm();
  if (result.textSizeChanged) {
    // The whole window is laid out again at the new size: rows and text follow at once.
    look::setTextSize(model_.TextSize());
    if (frame() != nullptr && frame()->mainWindow() != nullptr) {
      QWidget* window = frame()->mainWindow();
      // The old and new sizes are equal: the event is there only to make the window lay itself out
      // again. sendEvent delivers it before returning, so the event can live on the stack and the
      // layout is done before the screen switches.
      QResizeEvent resize(window->size(), window->size());
      QApplication::sendEvent(window, &resize);
      window->update();
    }
  }
  // A restart has already been asked for; otherwise the side list starts again and the previous
  // screen shows.
  if (result.restart) return;
  if (frame() != nullptr) frame()->SwitchScreen(core::screen::kMainPage, true);
}

// Sees Enter only when the focused widget has not used it. With OK disabled the key goes on to the
// base class.
void CSetupView::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isCommandEnabled(cmd::kOk)) {
    onCommand(cmd::kOk);
    return;
  }
  CFormViewEx::keyPressEvent(event);
}

// Moves by one visible height. setValue stops at the ends of the range, so from 100 with a
// viewport of 400 the position becomes 0, not -300; the change of value then refreshes the page
// commands.
void CSetupView::onPageUp() {
  QScrollBar* bar = languageArea_->verticalScrollBar();
  bar->setValue(bar->value() - languageArea_->viewport()->height());
}

void CSetupView::onPageDown() {
  QScrollBar* bar = languageArea_->verticalScrollBar();
  bar->setValue(bar->value() + languageArea_->viewport()->height());
}

}  // namespace torqwin::ui
