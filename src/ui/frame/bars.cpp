#include "ui/frame/bars.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QWindow>
#include <algorithm>

#include "core/screens/screen_table.h"
#include "core/texts/res_api.h"
#include "ui/resources/art_registry.h"
#include "ui/resources/text_fit.h"
#include "ui/resources/theme.h"
#include "ui/resources/ui_fonts.h"
#include "ui/widgets/focus_ring.h"

namespace torqwin::ui {

// A navigation entry of the top or middle-left bar.
class NavButton : public QAbstractButton {
 public:
  NavButton(const NavEntry& e, bool vertical, QWidget* parent)
      : QAbstractButton(parent), entry_(e), vertical_(vertical) {
    // Text id 0 means there is no text to look up, and the fallback is the label.
    const QString label =
        e.textId != 0 ? QString::fromStdString(core::TextOr(e.textId, e.fallback)) : QString::fromLatin1(e.fallback);
    setText(label);
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab only: a click runs the command without taking the focus from the widget
    // that has it.
    setFocusPolicy(Qt::TabFocus);
    // Requests a repaint when the mouse enters or leaves; the underMouse() colour below depends on
    // it.
    setAttribute(Qt::WA_Hover);
    markDrawsOwnFocus(this);
  }
  int command() const { return entry_.command; }
  void setCurrent(bool on) {
    current_ = on;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
    QColor body = Qt::transparent;
    if (isDown())
      body = theme::kAccent;
    else if (current_)
      body = theme::kChromeLight;
    else if (underMouse())
      body = QColor(0x1A, 0x33, 0x4D);
    if (body != Qt::transparent) {
      QPainterPath path;
      path.addRoundedRect(r, 8, 8);
      p.fillPath(path, body);
    }
    if (current_ && !isDown())
      p.fillRect(QRectF(vertical_ ? r.left() : r.left() + 8, vertical_ ? r.top() + 8 : r.bottom() - 3,
                        vertical_ ? 4 : r.width() - 16, vertical_ ? r.height() - 16 : 3),
                 theme::kAccent);
    const QColor ink = isEnabled() ? theme::kChromeText : QColor(0x5F, 0x74, 0x88);
    if (vertical_) {
      const QFont font = UiFonts::sized(look::chromeScaled(11), true);
      // A short entry (a small window with the make's logo below) keeps two lines of text and
      // gives up icon size instead: 24 pixels at most (scaled with the bar), 16 at least.
      const int twoLines = std::max(2 * QFontMetrics(font).lineSpacing(),
                                    drawnHeight(elideToLines(text(), font, int(r.width()) - 6, 2), font));
      const int icon = std::clamp(static_cast<int>(r.height()) - 6 - twoLines, 16, look::chromeScaled(24));
      p.drawPixmap(QPointF(std::round(r.center().x() - icon / 2.0), r.top() + 4),
                   ArtRegistry::iconPixmap(QString::fromLatin1(entry_.icon), ink, QSize(icon, icon), 2.0));
      p.setFont(font);
      p.setPen(ink);
      const QRect textRect(int(r.left()) + 3, int(r.top()) + 4 + icon + 2, int(r.width()) - 6,
                           int(r.height()) - icon - 6);
      p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop,
                 elideToBox(text(), font, textRect.width(), textRect.height(), 2));
    } else {
      // The icon with its name under it: an icon alone is a guess.
      const int icon = look::chromeScaled(22);
      const QFont font = UiFonts::sized(look::chromeScaled(10), true);
      p.drawPixmap(QPointF(std::round(r.center().x() - icon / 2.0), r.top() + 3),
                   ArtRegistry::iconPixmap(QString::fromLatin1(entry_.icon), ink, QSize(icon, icon), 2.0));
      p.setFont(font);
      p.setPen(ink);
      const QRect textRect(int(r.left()) + 1, int(r.top()) + 3 + icon + 2, int(r.width()) - 2,
                           int(r.height()) - icon - 5);
      p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, elideToLines(text(), font, textRect.width(), 2));
    }
    if (hasFocus()) look::drawFocusMark(p, r.toRect(), 8);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      animateClick();
      return;
    }
    QAbstractButton::keyPressEvent(event);
  }

 private:
  NavEntry entry_;
  bool vertical_;
  bool current_ = false;
};

void ChromeBar::mousePressEvent(QMouseEvent* event) {
  // A press on the bar itself (not on an entry) moves the window in windowed mode.
  if (drag_ && event->button() == Qt::LeftButton && window()->windowHandle() != nullptr) {
    // The window system carries out the rest of the drag, so the bar needs no mouse-move handling.
    // The handle tested above is null until the window has a native one.
    window()->windowHandle()->startSystemMove();
    return;
  }
  QWidget::mousePressEvent(event);
}

namespace {

// Top-bar entries: an icon with its name under it, a finger's size at least.
constexpr int kTopEntryWidth = 70;
constexpr int kTopEntryHeight = 58;
constexpr int kTopEntryPitch = 72;

// Each entry's label is also its tooltip and accessible name.
constexpr NavEntry kTopEntries[] = {
    {1096, "expert", 0, "Expert functions"},
    {1178, "workshop", 0, "Workshop management"},
    {1108, "recorder", 0x20000171, "Screen Recorder"},
    {1101, "store", 0x10090004, "Online store"},
    {1102, "software", 0x30000011, "Software Management"},
    {1184, "list", 0, "Software categories"},
    {1105, "dtc", 0x10090003, "DTC query"},
    {1131, "dictionary", 0x10090006, "Dictionary"},
    {3011, "power", 0x1000000F, "Exit"},
};

// The rows appear from top to bottom in this order. refresh() compares the command numbers with
// the navigation field of the screen table, so the two must agree.
constexpr NavEntry kLeftEntries[] = {
    {3028, "home", 0x10000023, "Home"},
    {1097, "diagnose", 0x10090001, "Diagnostic service system"},
    {1177, "smart-test", 0x10090002, "Smart test system"},
    {1104, "store", 0x10090004, "Online store"},
    {1130, "data", 0x20000177, "Data Management"},
    {1103, "manual", 0x10090007, "Manual"},
    {1106, "feedback", 0x20000178, "Feedback"},
    {1132, "settings", 0x10000D02, "Settings"},
};

void paintBusyDot(QPainter& p, const QPoint& centre) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(theme::kChrome, 2));
  p.setBrush(theme::kAccent);
  p.drawEllipse(centre, 6, 6);
}

}  // namespace

CTopBar::CTopBar(QWidget* parent) : ChromeBar(parent) {
  setObjectName(QStringLiteral("CTopBar"));
  setFixedHeight(theme::kTopBarHeight);
  for (const NavEntry& e : kTopEntries) {
    auto* b = new NavButton(e, false, this);
    b->setFixedSize(kTopEntryWidth, kTopEntryHeight);  // laid out again at the bar's scale
    connect(b, &NavButton::clicked, this, [this, c = e.command] { emit navigate(c); });
    // The screen recorder has a key of its own (the frame's F12).
    if (e.command == kScreenRecorderCommand) b->setToolTip(b->toolTip() + QStringLiteral(" (F12)"));
    entries_.push_back(b);
  }
}

QAbstractButton* CTopBar::entry(int command) const {
  for (NavButton* b : entries_) {
    if (b->command() == command) return b;
  }
  return nullptr;
}

void CTopBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int pitch = look::chromeScaled(kTopEntryPitch);
  int x = width() - look::chromeScaled(12) - static_cast<int>(entries_.size()) * pitch;
  for (NavButton* b : entries_) {
    b->setFixedSize(look::chromeScaled(kTopEntryWidth), look::chromeScaled(kTopEntryHeight));
    b->move(x, (height() - b->height()) / 2);
    x += pitch;
  }
}

void CTopBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), theme::kChrome);
  p.fillRect(QRect(0, height() - 2, width(), 2), theme::kAccent);
  const int logo = look::chromeScaled(40);
  p.drawPixmap(16, (height() - logo) / 2, ArtRegistry::logoPixmap(QSize(logo, logo), 2.0));
  p.setPen(theme::kChromeText);
  p.setFont(UiFonts::sized(look::chromeScaled(24), true));
  const QString title = window()->windowTitle();
  const int textLeft = 16 + logo + 12;
  const int textRight = entries_.empty() ? width() - 12 : entries_.front()->x() - 12;
  p.drawText(QRect(textLeft, 0, std::max(0, textRight - textLeft), height()), Qt::AlignVCenter | Qt::AlignLeft,
             p.fontMetrics().elidedText(title, Qt::ElideRight, std::max(0, textRight - textLeft)));
  if (busy()) paintBusyDot(p, QPoint(16 + logo - 2, (height() - logo) / 2 + 4));
}

CMiddleLeftBar::CMiddleLeftBar(QWidget* parent) : ChromeBar(parent) {
  setObjectName(QStringLiteral("CMiddleLeftBar"));
  setFixedWidth(theme::kMiddleLeftWidth);
  for (const NavEntry& e : kLeftEntries) {
    auto* b = new NavButton(e, true, this);
    // No size is set here, because layoutEntries() gives the height that the bar can spare.
    connect(b, &NavButton::clicked, this, [this, c = e.command] { emit navigate(c); });
    entries_.push_back(b);
  }
}

QAbstractButton* CMiddleLeftBar::entry(int command) const {
  for (NavButton* b : entries_) {
    if (b->command() == command) return b;
  }
  return nullptr;
}

void CMiddleLeftBar::setLogo(const QPixmap& logo) {
  // Read before logo_ is replaced. Swapping one logo for another leaves the entries where they are
  // and only repaints.
  const bool hadLogo = !logo_.isNull();
  logo_ = logo;
  // The entries make room for the logo (or take the room back).
  if (hadLogo != !logo_.isNull()) layoutEntries();
  update();
}

void CMiddleLeftBar::refresh(int currentScreenId) {
  // The screen table names the entry that leads to each screen (every diagnostic screen belongs
  // to the diagnosis entry).
  const core::ScreenRow* row = core::FindScreen(currentScreenId);
  // A screen that is not in the table clears the mark from all entries.
  for (NavButton* b : entries_) b->setCurrent(row != nullptr && row->navigation == b->command());
  update();
}

void CMiddleLeftBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutEntries();
}

void CMiddleLeftBar::layoutEntries() {
  const int logoArea = logo_.isNull() ? 0 : look::chromeScaled(84);
  const int available = height() - 8 - logoArea;
  const int entryHeight = std::clamp(available / static_cast<int>(entries_.size()), 40, look::chromeScaled(72));
  int y = 6;
  for (NavButton* b : entries_) {
    b->setGeometry(2, y, width() - 4, entryHeight);
    y += entryHeight;
  }
}

void CMiddleLeftBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::kChrome);
  p.fillRect(QRect(width() - 1, 0, 1, height()), theme::kChromeLight);
  if (!logo_.isNull()) {
    const QRect area(8, height() - look::chromeScaled(80), width() - 16, look::chromeScaled(72));
    p.fillRect(area, theme::kPage);
    const QPixmap scaled = logo_.scaled(area.size() - QSize(8, 8), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.drawPixmap(area.center() - scaled.rect().center(), scaled);
  }
  if (busy()) paintBusyDot(p, QPoint(width() - 12, 10));
}

CLineBar::CLineBar(int bitmap, QWidget* parent) : QWidget(parent), bitmap_(bitmap) {}

void CLineBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The picture is requested for the present size at each paint, so a resize needs no handling of
  // its own.
  p.drawPixmap(0, 0, ArtRegistry::pixmap(bitmap_, size(), devicePixelRatioF()));
}

CTopGuide::CTopGuide(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CTopGuide"));
  setFixedHeight(theme::kGuideHeight);
}

void CTopGuide::setTitle(const QString& title) {
  title_ = title;
  update();
}

void CTopGuide::setPath(const QString& path) {
  path_ = path;
  update();
}

void CTopGuide::setBadge(const QString& text, look::Status status) {
  if (text == badge_ && status == badgeStatus_) return;
  badge_ = text;
  badgeStatus_ = status;
  update();
}

QRect CTopGuide::badgeRect() const {
  if (badge_.isEmpty()) return {};
  const QSize size = look::chipSize(badge_, UiFonts::sized(look::chromeScaled(17), true));
  return QRect(width() - 12 - size.width(), (height() - size.height()) / 2, size.width(), size.height());
}

void CTopGuide::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::kPage);
  p.fillRect(QRect(0, height() - 1, width(), 1), theme::kLine);
  p.fillRect(QRect(0, 10, 5, height() - 20), theme::kAccent);
  const int left = 18;
  int w = width() - left - 12;
  if (!badge_.isEmpty()) {
    const QRect chip = badgeRect();
    look::drawChip(p, chip, badgeStatus_, badge_, UiFonts::sized(look::chromeScaled(17), true), Qt::AlignLeft);
    w = chip.left() - 16 - left;
  }
  QFont titleFont = UiFonts::sized(look::chromeScaled(20), true);
  p.setFont(titleFont);
  p.setPen(theme::kText);
  if (path_.isEmpty()) {
    p.drawText(QRect(left, 0, w, height()), Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(title_, Qt::ElideRight, w));
    return;
  }
  // Title over path, both at the bar's scale (26 + 20 of the bar's 52 pixels at 1024 x 700).
  const int titleTop = look::chromeScaled(4);
  const int titleHeight = look::chromeScaled(26);
  p.drawText(QRect(left, titleTop, w, titleHeight), Qt::AlignVCenter | Qt::AlignLeft,
             p.fontMetrics().elidedText(title_, Qt::ElideRight, w));
  p.setFont(UiFonts::sized(look::chromeScaled(14)));
  p.setPen(theme::kMuted);
  // A long path keeps its end: the current place matters most.
  p.drawText(QRect(left, titleTop + titleHeight - 1, w, look::chromeScaled(20)), Qt::AlignVCenter | Qt::AlignLeft,
             p.fontMetrics().elidedText(path_, Qt::ElideLeft, w));
}

CTextBar::CTextBar(const QString& name, int height, QWidget* parent) : QWidget(parent) {
  setObjectName(name);
  setFixedHeight(height);
}

void CTextBar::setText(const QString& text) {
  text_ = text;
  update();
}

void CTextBar::mouseDoubleClickEvent(QMouseEvent* event) {
  // The rectangle is the one paintEvent() draws the text in, so the margins must be changed in
  // both places.
  if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) != 0 &&
      rect().adjusted(14, 0, -10, 0).contains(event->position().toPoint())) {
    emit diagnosticInfoAsked();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

void CTextBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0xFF, 0xF4, 0xE6));
  p.fillRect(QRect(0, 0, 4, height()), theme::kAccent);
  p.setFont(UiFonts::sized(15));
  p.setPen(theme::kText);
  // Text that is too long for this rectangle loses its end and gets an ellipsis; text() still
  // returns it whole.
  const QRect r = rect().adjusted(14, 0, -10, 0);
  p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(text_, Qt::ElideRight, r.width()));
}

}  // namespace torqwin::ui
