#include "ui/screens/graph_painter.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/screens/inline_graph.h"
#include "ui/resources/theme.h"
#include "ui/resources/ui_fonts.h"

namespace torqwin::ui {

int graphTimeMarkSpacing(int labelPixels) {
  return QFontMetrics(UiFonts::sized(labelPixels)).horizontalAdvance(QStringLiteral("-60 s")) + 16;
}

void paintInlineGraph(QPainter& p, const core::InlineGraph& graph, const QRect& area, int labelPixels) {
  const int placed = graph.Height() > 0 ? graph.Height() : area.height();  // the points' own height
  // Points that carry their refresh times get a time axis: seconds before the newest point,
  // labelled under the base line.
  const QFont labelFont = UiFonts::sized(labelPixels);
  const int labelHeight = QFontMetrics(labelFont).height();
  const std::vector<core::GraphTimeMark> marks = core::GraphTimeMarks(graph, graphTimeMarkSpacing(labelPixels));
  const int timeRoom = marks.empty() ? 0 : labelHeight + 2;
  const int h = std::max(placed, area.height() - 4) - timeRoom;
  // A taller row: the highest point reaches the value axis' top, below the "MAX:" label's line
  // (and a row that gave room to the time labels squeezes the points as much).
  const double stretch = h > placed || timeRoom > 0 ? (h - 14.0) / placed : 1.0;
  const int base = area.bottom() - 4 - timeRoom;
  const int w = area.width();
  p.setRenderHint(QPainter::Antialiasing, true);
  // The extremes' labels stand left of the value axis: they grow less, so they keep to its left.
  p.setFont(UiFonts::sized(std::min(labelPixels, 14)));
  p.setPen(theme::kMuted);
  p.drawText(QPoint(area.left() + 6, base - h + 16),
             QStringLiteral("MAX:") + QString::fromStdString(graph.MaximumText()));
  p.drawText(QPoint(area.left() + 6, base - 2), QStringLiteral("MIN:") + QString::fromStdString(graph.MinimumText()));
  p.setPen(QPen(theme::kText, 1));
  const int left = area.left() + core::kGraphLeft;
  p.drawLine(left, base, area.left() + w - 81, base);
  p.drawLine(area.left() + w - 85, base - 3, area.left() + w - 82, base);
  p.drawLine(area.left() + w - 85, base + 3, area.left() + w - 82, base);
  p.drawLine(left, base, left, base - (h - 10));
  p.drawLine(left - 3, base - (h - 10) + 3, left, base - (h - 10));
  p.drawLine(left + 3, base - (h - 10) + 3, left, base - (h - 10));
  // Value marks: light lines at the quarters between the lowest and the highest value, so a
  // level can be read off the graph without counting pixels.
  const int top = base - (h - 10);
  p.setPen(QPen(theme::kLine, 1, Qt::DashLine));
  for (int quarter = 1; quarter < 4; ++quarter) {
    const int y = base - (base - top) * quarter / 4;
    p.drawLine(left + 1, y, area.left() + w - 85, y);
  }
  // Time marks: a tick on the base line and its seconds under it ("0 s" at the newest point).
  for (const core::GraphTimeMark& mark : marks) {
    const int x = area.left() + mark.x;
    p.setRenderHint(QPainter::Antialiasing, false);  // a crisp one-pixel tick
    p.fillRect(QRect(x, base + 1, 1, 4), theme::kText);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(theme::kMuted);
    p.setFont(labelFont);
    const QString label = mark.secondsAgo == 0 ? QStringLiteral("0 s") : QStringLiteral("-%1 s").arg(mark.secondsAgo);
    p.drawText(QRect(x - 40, base + 3, 80, labelHeight), Qt::AlignHCenter | Qt::AlignTop, label);
  }
  const auto yOf = [&](int pointY) { return base - static_cast<int>(std::lround(pointY * stretch)); };
  p.setPen(QPen(theme::kAccentDark, 2));
  QPoint previous;
  bool first = true;
  for (const core::GraphPoint& point : graph.Points()) {
    const QPoint at(area.left() + point.x, yOf(point.y));
    if (!first) p.drawLine(previous, at);
    previous = at;
    first = false;
  }
  p.setBrush(theme::kAccent);
  p.setPen(Qt::NoPen);
  for (const core::GraphPoint& point : graph.Points()) p.drawEllipse(QPoint(area.left() + point.x, yOf(point.y)), 2, 2);
}

std::vector<core::ReportPicture> graphReportPictures(const std::vector<std::vector<std::string>>& rows,
                                                     const std::function<const core::InlineGraph*(int)>& graphOf,
                                                     int width) {
  constexpr int kScale = 3;
  std::vector<core::ReportPicture> pictures;
  // Below 200 pixels the horizontal axis, which ends 81 pixels before the edge, would have little
  // or no length left.
  const int w = std::max(width, 200);
  for (size_t row = 0; row < rows.size(); ++row) {
    const core::InlineGraph* graph = graphOf(static_cast<int>(row));
    if (graph == nullptr) continue;
    const int h = graph->Height() > 0 ? graph->Height() : core::GraphHeight(0, 0);
    QImage image(QSize(w, h) * kScale, QImage::Format_RGB32);
    // With this ratio the painter still works in unscaled units: a 300 by 100 graph fills a 900 by
    // 300 image, with pens and fonts enlarged alike.
    image.setDevicePixelRatio(kScale);
    image.fill(theme::kPage);
    {
      // The block ends the painter before the image is saved, so that all drawing has reached it.
      QPainter p(&image);
      paintInlineGraph(p, *graph, QRect(0, 0, w, h));
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) continue;
    const std::vector<std::string>& cells = rows[row];
    std::string caption = cells.empty() ? std::string() : cells[0];
    if (cells.size() > 2 && !cells[2].empty()) caption += " (" + cells[2] + ")";
    pictures.push_back({std::string(png.constData(), static_cast<size_t>(png.size())), std::move(caption)});
  }
  return pictures;
}

}  // namespace torqwin::ui
