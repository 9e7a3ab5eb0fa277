// What a person checks on a screen, as a list of the faults found: every row of a list's page
// lies whole inside the list and nothing else covers it; no text of a label or button is cut
// (a list cell is cut with an ellipsis by the list itself); no two texts overlap; the keyboard
// focus is on a visible control of the screen, so a key lands where the person can see.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <string>
#include <vector>

#include "ui/widgets/multi_ctrl.h"

namespace torqwin::test {

inline std::string LayoutName(const QWidget* w) {
  const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
  return name.toStdString();
}

// The widget's rectangle in `root`'s coordinates, clipped by every ancestor up to `root`.
inline QRect VisibleRectIn(const QWidget* w, const QWidget* root) {
  QRect r(w->mapTo(root, QPoint(0, 0)), w->size());
  for (const QWidget* p = w->parentWidget(); p != nullptr && p != root; p = p->parentWidget())
    r &= QRect(p->mapTo(root, QPoint(0, 0)), p->size());
  return r;
}

inline bool Related(const QWidget* a, const QWidget* b) { return a->isAncestorOf(b) || b->isAncestorOf(a) || a == b; }

// A widget that shows text of its own.
inline QString ShownText(const QWidget* w) {
  if (const auto* label = qobject_cast<const QLabel*>(w)) return label->pixmap().isNull() ? label->text() : QString();
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
  return {};
}

// A widget that hides what lies under it: anything but a plain container (a QWidget or QFrame
// that only holds others) or an overlay mark, unless it paints a background.
inline bool Solid(const QWidget* w) {
  if (w->testAttribute(Qt::WA_TransparentForMouseEvents)) return false;  // an overlay mark (focus ring)
  const QMetaObject* type = w->metaObject();
  const bool container = type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject;
  return !container || w->autoFillBackground();
}

inline std::vector<std::string> LayoutFaults(QWidget* root) {
  std::vector<std::string> faults;
  std::vector<QWidget*> shown;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    // A tooltip is the pointer's passing popup (it shows whatever it hovers whole), not layout.
    if (w->windowType() == Qt::ToolTip) continue;
    if (w->isVisibleTo(root) && w->isVisible() && !VisibleRectIn(w, root).isEmpty()) shown.push_back(w);
  }

  // Rows of each list's page: inside the list, not covered by a widget outside it.
  for (QWidget* w : shown) {
    auto* list = qobject_cast<ui::CMultiCtrl*>(w);
    if (list == nullptr) continue;
    const QRect listRect = VisibleRectIn(list, root);
    const int first = list->FirstRowOfPage();
    const int end = std::min(list->RowCount(), first + list->list().RowsOnPage());
    for (int row = first; row < end; ++row) {
      const QRect rowRect = list->rowRect(row).translated(list->mapTo(root, QPoint(0, 0)));
      if (!listRect.contains(rowRect)) {
        faults.push_back("row " + std::to_string(row) + " of " + LayoutName(list) + " is cut by the list's edge");
        continue;
      }
      for (QWidget* other : shown) {
        if (Related(other, list) || !Solid(other)) continue;
        if (VisibleRectIn(other, root).intersects(rowRect)) {
          faults.push_back("row " + std::to_string(row) + " of " + LayoutName(list) + " is covered by " +
                           LayoutName(other));
          break;
        }
      }
    }
  }

  // Texts: whole on one line (or within their height when they wrap), and apart from each other.
  // Our own painted controls (bar entries, tiles, skin buttons) elide their texts themselves; the
  // texts Qt draws as they are (labels, standard buttons) must fit.
  std::vector<QWidget*> texts;
  for (QWidget* w : shown) {
    const QString text = ShownText(w);
    if (text.trimmed().isEmpty()) continue;
    texts.push_back(w);
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
      if (label->wordWrap()) {
        if (label->heightForWidth(label->width()) > label->height() + 1)
          faults.push_back(LayoutName(w) + " \"" + text.toStdString() + "\" is cut at the bottom");
        continue;
      }
      const QFontMetrics metrics(label->font());
      int widest = 0;
      for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
      if (widest > label->contentsRect().width() + 1 && !text.endsWith(QChar(0x2026)) &&
          !text.endsWith(QLatin1String("...")))
        faults.push_back(LayoutName(w) + " \"" + text.toStdString() + "\" needs " + std::to_string(widest) +
                         " px, has " + std::to_string(label->contentsRect().width()));
    } else if (qobject_cast<const QPushButton*>(w) != nullptr || qobject_cast<const QCheckBox*>(w) != nullptr ||
               qobject_cast<const QRadioButton*>(w) != nullptr || qobject_cast<const QToolButton*>(w) != nullptr) {
      if (w->sizeHint().width() > w->width())
        faults.push_back(LayoutName(w) + " \"" + text.toStdString() + "\" needs " +
                         std::to_string(w->sizeHint().width()) + " px, has " + std::to_string(w->width()));
    }
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    for (size_t j = i + 1; j < texts.size(); ++j) {
      if (Related(texts[i], texts[j])) continue;
      if (VisibleRectIn(texts[i], root).intersects(VisibleRectIn(texts[j], root)))
        faults.push_back(LayoutName(texts[i]) + " \"" + ShownText(texts[i]).toStdString() + "\" overlaps " +
                         LayoutName(texts[j]) + " \"" + ShownText(texts[j]).toStdString() + "\"");
    }
  }

  // The focus mark: the focused control is a visible part of this window.
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr || !root->isAncestorOf(focus) || !focus->isVisible())
    faults.push_back("no visible control of the screen has the keyboard focus");
  return faults;
}

}  // namespace torqwin::test
