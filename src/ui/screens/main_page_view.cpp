#include "ui/screens/main_page_view.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "core/app/display_app.h"
#include "core/diagnosis/diagnosis_session.h"
#include "core/online/online_names.h"
#include "core/settings/settings_catalogue.h"
#include "core/setup/setup_model.h"
#include "core/texts/res_api.h"
#include "core/wifi/check_connect_model.h"
#include "platform/paths.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/online/client_update_offer.h"
#include "ui/resources/art_registry.h"
#include "ui/resources/look.h"
#include "ui/resources/text_fit.h"
#include "ui/resources/theme.h"
#include "ui/resources/ui_fonts.h"
#include "ui/widgets/focus_ring.h"

namespace torqwin::ui {

// A tile of the main page: a white card with a coloured emblem and the label; or a round icon
// button (exit) when it has no label area.
class TileButton : public QAbstractButton {
 public:
  // A round button does not paint its label, so the tool tip and accessible name are where it can
  // be found. The hover attribute makes the button repaint when the mouse enters or leaves, which
  // the highlight in paintEvent relies on.
  TileButton(int command, const char* icon, QColor colour, const QString& label, bool round, QWidget* parent)
      : QAbstractButton(parent), command_(command), icon_(QString::fromLatin1(icon)), colour_(colour), round_(round) {
    setText(label);
    setToolTip(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    markDrawsOwnFocus(this);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
  }
  int command() const { return command_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(4, 4, -4, -4);
    const bool hot = underMouse() || hasFocus();
    if (round_) {
      p.setPen(QPen(hot ? theme::kAccent : QColor(255, 255, 255, 180), 3));
      p.setBrush(isDown() ? theme::kAccent : colour_);
      p.drawEllipse(r);
      const qreal side = r.width() * 0.5;
      p.drawPixmap(QPointF(std::round(r.center().x() - side / 2), std::round(r.center().y() - side / 2)),
                   ArtRegistry::iconPixmap(icon_, theme::kChromeText, QSize(int(side), int(side)), 2.0));
      return;
    }
    QPainterPath card;
    card.addRoundedRect(r, 16, 16);
    p.fillPath(card.translated(0, 4), QColor(0, 0, 0, 60));
    p.fillPath(card, isDown() ? theme::kSelection : theme::kPage);
    if (hasFocus()) {
      look::drawFocusMark(p, r.toAlignedRect(), 16);
    } else if (underMouse()) {
      p.setPen(QPen(theme::kAccent, 2));
      p.drawPath(card);
    }
    const qreal circle = std::min(r.width(), r.height()) * 0.42;
    const QRectF c(r.center().x() - circle / 2, r.top() + r.height() * 0.13, circle, circle);
    p.setPen(Qt::NoPen);
    p.setBrush(colour_);
    p.drawEllipse(c);
    const qreal icon = circle * 0.56;
    p.drawPixmap(QPointF(std::round(c.center().x() - icon / 2), std::round(c.center().y() - icon / 2)),
                 ArtRegistry::iconPixmap(icon_, theme::kChromeText, QSize(int(icon), int(icon)), 2.0));
    const int pixel = std::clamp(int(r.height() * 0.095), 15, 24);
    QFont f = UiFonts::sized(pixel, true);
    p.setFont(f);
    p.setPen(theme::kText);
    const QRect textRect(int(r.left()) + 12, int(c.bottom() + r.height() * 0.06), int(r.width()) - 24,
                         int(r.bottom() - c.bottom() - r.height() * 0.06) - 6);
    const int lines = std::min(2, linesThatFit(f, textRect.height()));
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop,
               elideToBox(text(), f, textRect.width(), textRect.height(), lines));
  }
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // Enter held down opens the tile once: its repeats would press on in the next screen.
        if (!event->isAutoRepeat()) animateClick();
        return;
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_Down:
        event->ignore();  // the page moves through the grid
        return;
      default: QAbstractButton::keyPressEvent(event);
    }
  }

 private:
  int command_;
  QString icon_;
  QColor colour_;
  bool round_;
};

namespace {

struct Tile {
  int command;
  const char* icon;
  uint32_t textId;
  const char* fallback;
  QColor colour;
};

// The order here is the order on screen: entries 0 to 3 form the upper row and 4 to 7 the lower.
// The layout and the arrow keys assume two full rows, so adding or removing an entry means
// changing both.
const Tile kTiles[] = {
    {cmd::kDiagnose, "diagnose", 0x10090001, "Diagnostic service system", QColor(0xD3, 0x54, 0x00)},
    {cmd::kSmartTest, "smart-test", 0x10090002, "Smart test system", QColor(0x1F, 0x6F, 0xB2)},
    {cmd::kOnlineStore, "store", 0x10090004, "Online store", QColor(0x6C, 0x3F, 0x9E)},
    {cmd::kDataManagement, "data", 0x20000177, "Data Management", QColor(0x11, 0x7A, 0x65)},
    {cmd::kManual, "manual", 0x10090007, "Manual", QColor(0x9A, 0x5B, 0x13)},
    {cmd::kDtcQuery, "dtc", 0x10090003, "DTC query", QColor(0xB0, 0x2A, 0x37)},
    {cmd::kFeedback, "feedback", 0x20000178, "Feedback", QColor(0x1B, 0x4F, 0x72)},
    {cmd::kSettings, "settings", 0x10000D02, "Settings", QColor(0x4A, 0x55, 0x68)},
};

// Skin colours when the skin picture is not installed: one pair per mode.
const QColor kSkins[5][2] = {
    {QColor(0x12, 0x26, 0x3A), QColor(0x24, 0x4B, 0x70)}, {QColor(0x1B, 0x1F, 0x24), QColor(0x3A, 0x42, 0x4C)},
    {QColor(0x0E, 0x3B, 0x43), QColor(0x1C, 0x6E, 0x7A)}, {QColor(0x2C, 0x1E, 0x3F), QColor(0x51, 0x3B, 0x70)},
    {QColor(0x3A, 0x1C, 0x12), QColor(0x70, 0x3A, 0x24)},
};

}  // namespace

CMainPageView::CMainPageView(IFrameContext* frame, QWidget* parent) : CFormViewEx(kScreenId, frame, parent) {
  setObjectName(QStringLiteral("CMainPageView"));
  setWindowTitle(QStringLiteral("Tracmon"));
  createWidgets();
  connectWidgets();
  updateWidgets();
}

// The page is the parent of all buttons and deletes them; the member pointers do not own them.
void CMainPageView::createWidgets() {
  for (const Tile& t : kTiles) {
    tiles_.push_back(new TileButton(t.command, t.icon, t.colour,
                                    QString::fromStdString(core::TextOr(t.textId, t.fallback)), false, this));
  }
  exit_ = new TileButton(cmd::kExit, "power", theme::kAccentDark,
                         QString::fromStdString(core::TextOr(0x1000000F, "Exit")), true, this);
  categories_ = new TileButton(cmd::kStoreCategory, "list", theme::kChromeLight, QStringLiteral("Software categories"),
                               true, this);
  // Tab follows the order of creation by default, which would reach Exit before the categories
  // button. These two calls put the categories button between the last tile and Exit, as they
  // stand on screen.
  setTabOrder(tiles_.back(), categories_);
  setTabOrder(categories_, exit_);
}

void CMainPageView::connectWidgets() {
  for (TileButton* b : tiles_) connect(b, &QAbstractButton::clicked, this, &CMainPageView::onTileClicked);
  connect(exit_, &QAbstractButton::clicked, this, &CMainPageView::onTileClicked);
  connect(categories_, &QAbstractButton::clicked, this, &CMainPageView::onTileClicked);
}

void CMainPageView::updateWidgets() { loadSkin(); }

// sender() is null when the slot is called directly rather than by a signal, and then nothing
// happens.
void CMainPageView::onTileClicked() {
  // Every tile sends its navigation command to the frame.
  auto* tile = dynamic_cast<TileButton*>(sender());
  if (tile != nullptr && frame() != nullptr) frame()->navigate(tile->command());
}

// Searches the grid only: the commands of the two round buttons give null, as does an unknown
// command.
QAbstractButton* CMainPageView::tile(int command) const {
  for (TileButton* t : tiles_) {
    if (t->command() == command) return t;
  }
  return nullptr;
}

QAbstractButton* CMainPageView::exitButton() const { return exit_; }

void CMainPageView::loadSkin() {
  const int mode = core::settings::TakeSkinMode();
  skinMode_ = mode;
  skin_.load(QString::fromStdString(platform::ResolvePath("Skinsetting\\Max\\Mode_" + std::to_string(mode) + ".png")));
  logo_.load(QString::fromStdString(platform::ResolvePath("Skinsetting\\logo.png")));
}

// For a page of 1280 by 800 the gap is 26, a tile 267 by 213, the grid 1146 by 452 and a round
// button 71. The grid then starts at x 67 and y 209. The lower clamp limits win in a small window,
// so there the grid can be wider than the page.
void CMainPageView::layoutTiles() {
  // Two rows of four, centred; tiles grow with the window up to a comfortable size.
  const int gap = std::clamp(width() / 48, 16, 32);
  const int tileW = std::clamp((width() - 5 * gap - 80) / 4, 150, 300);
  const int tileH = std::clamp(tileW * 4 / 5, 140, 240);
  const int gridW = 4 * tileW + 3 * gap;
  const int exitSize = std::clamp(tileH / 3, 52, 76);
  const int gridH = 2 * tileH + gap;
  const int left = (width() - gridW) / 2;
  // The grid sits half a round button below the centre to balance the button row above it. In a
  // low window the first value wins and keeps the top of that row at y 68.
  const int top = std::max(exitSize + 24 + 56, (height() - gridH) / 2 + exitSize / 2);
  for (int i = 0; i < static_cast<int>(tiles_.size()); ++i) {
    tiles_[static_cast<size_t>(i)]->setGeometry(left + (i % 4) * (tileW + gap), top + (i / 4) * (tileH + gap), tileW,
                                                tileH);
  }
  exit_->setGeometry(left + gridW - exitSize, top - exitSize - 12, exitSize, exitSize);
  // Left of Exit with 12 pixels between them, on the same line.
  categories_->setGeometry(left + gridW - 2 * exitSize - 12, top - exitSize - 12, exitSize, exitSize);
}

void CMainPageView::resizeEvent(QResizeEvent* event) {
  CFormViewEx::resizeEvent(event);
  layoutTiles();
}

void CMainPageView::showEvent(QShowEvent* event) {
  CFormViewEx::showEvent(event);
  if (!shownBefore_) {
    // This product ships no Chinese user interface: language files of it are removed.
    shownBefore_ = true;
    if (core::kProductNumber == 1 || core::kProductNumber == 4)
      core::DeleteChineseLanguageFiles(platform::GetProgramFolder());
    // What the last run's downloads and client update left is cleared as well.
    core::CleanOnlineFolders(platform::GetProgramFolder());
    // The VCI Connect page restarted the shell to build the link afresh: it opens again.
    if (core::TakeRestartFlag() && frame() != nullptr) {
      frame()->session().RequestSetupEntry(core::SetupEntry::VciConnect);
      QTimer::singleShot(0, this, [this] { frame()->SwitchScreen(core::screen::kSettings, true); });
    } else if (frame() != nullptr) {
      // A newer client is offered once the server has answered, in the background.
      OfferClientUpdate(*frame());
    }
  }
  // Back on the main page the keyboard is where it was left (the first tile the first time): the
  // focus went elsewhere while the page was hidden.
  QWidget* last = focusWidget();
  if (last != nullptr && isAncestorOf(last)) {
    last->setFocus(Qt::OtherFocusReason);
  } else if (!tiles_.empty()) {
    tiles_.front()->setFocus(Qt::OtherFocusReason);
  }
}

void CMainPageView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (!skin_.isNull()) {
    p.drawPixmap(rect(), skin_);
  } else {
    const QColor* pair = kSkins[skinMode_ - 1];
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, pair[0]);
    g.setColorAt(1, pair[1]);
    p.fillRect(rect(), g);
    // A quiet pattern of arcs in the corner: the torque sweep of the emblem.
    p.setPen(QPen(QColor(255, 255, 255, 18), 28));
    // Angles are in sixteenths of a degree, so each arc starts at 90 and spans 90 degrees: the
    // upper left quarter of a circle centred on the lower right corner. The radii are 210, 290,
    // 370 and 450.
    for (int i = 0; i < 4; ++i) {
      const int s = 420 + i * 160;
      p.drawArc(QRect(width() - s / 2, height() - s / 2, s, s), 90 * 16, 90 * 16);
    }
  }
  const int logo = 56;
  if (!logo_.isNull())
    p.drawPixmap(QRect(28, 24, logo, logo), logo_);
  else
    p.drawPixmap(28, 24, ArtRegistry::logoPixmap(QSize(logo, logo), 2.0));
  p.setPen(theme::kChromeText);
  p.setFont(UiFonts::sized(30, true));
  // The text is the title of the top-level window, not the one set on this page.
  p.drawText(QRect(28 + logo + 14, 24, width() / 2, logo), Qt::AlignVCenter | Qt::AlignLeft, window()->windowTitle());
  p.setFont(UiFonts::sized(14));
  p.setPen(theme::kChromeMuted);
  p.drawText(QRect(28, height() - 36, width() - 56, 24), Qt::AlignVCenter | Qt::AlignRight,
             QString::fromStdString(core::CDisplayApp::Values().buildText));
}

// Receives the arrow keys that a focused tile ignored. When the focus is not on a grid tile, as on
// a round button, index stays -1 and the base class gets the key.
void CMainPageView::keyPressEvent(QKeyEvent* event) {
  int index = -1;
  for (int i = 0; i < static_cast<int>(tiles_.size()); ++i) {
    if (tiles_[static_cast<size_t>(i)] == focusWidget()) index = i;
  }
  if (index < 0) return CFormViewEx::keyPressEvent(event);
  int next = index;
  switch (event->key()) {
    // Left and Right stop at the row's ends instead of wrapping: Left on tile 4 stays there rather
    // than jumping to 3, and Right on 3 does not go to 4.
    case Qt::Key_Left: next = index % 4 == 0 ? index : index - 1; break;
    case Qt::Key_Right: next = index % 4 == 3 ? index : index + 1; break;
    case Qt::Key_Up:
      // Above the upper row are the round buttons, so Up from any of its tiles goes to Exit. From
      // the lower row it goes to the tile above, such as 6 to 2.
      if (index < 4) {
        exit_->setFocus(Qt::TabFocusReason);
        return;
      }
      next = index - 4;
      break;
    // Down adds 4 in the upper row only, so the index stays below eight; in the lower row the
    // focus stays.
    case Qt::Key_Down: next = index >= 4 ? index : index + 4; break;
    default: return CFormViewEx::keyPressEvent(event);
  }
  tiles_[static_cast<size_t>(next)]->setFocus(Qt::TabFocusReason);
}

}  // namespace torqwin::ui
