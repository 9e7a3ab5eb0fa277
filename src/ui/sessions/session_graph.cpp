/*
 * Turns recorded series of numbers into labelled PNG charts for the session reports.
 * paintSessionGraph does the drawing: it finds one value range over all series it is given, so
 * that curves in one picture share a scale, then draws frame, limits, curves and legend.
 * recordingPictures and comparisonPictures choose the series, colours and captions, and pass the
 * painted image through pngOf. Nothing is kept between calls.
 */
#include "ui/sessions/session_graph.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "core/sessions/session_texts.h"

namespace torqwin::ui {
namespace {
namespace st = core::session_text;

constexpr QSize kReportGraphSize(900, 300);
const QColor kBefore(200, 90, 30);
const QColor kAfter(30, 110, 200);

QString numberText(double v) { return QString::number(v, 'g', 6); }

QString caption(const std::string& name, const std::string& unit) {
  return QString::fromStdString(name) +
         (unit.empty() ? QString() : QStringLiteral(" (%1)").arg(QString::fromStdString(unit)));
}

}  // namespace

QImage paintSessionGraph(const std::vector<GraphSeries>& series, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Non-finite values are left out of the range, since one infinity would make the scale useless;
  // `any` tells whether low and high hold a real value yet.
  double low = 0, high = 0;
  bool any = false;
  for (const GraphSeries& s : series) {
    for (double v : s.values) {
      if (!std::isfinite(v)) continue;
      low = any ? std::min(low, v) : v;
      high = any ? std::max(high, v) : v;
      any = true;
    }
  }
  if (!any) return image;
  // A flat series would divide by zero in the y formula below. Widening by one each way puts it at
  // mid-height: values that are all 5 give the range 4 to 6, and (5 - 4) / 2 is one half.
  if (high - low < 1e-9) {
    high += 1;
    low -= 1;
  }
  const QFontMetrics fm(p.font());
  const int left =
      fm.horizontalAdvance(numberText(high).length() > numberText(low).length() ? numberText(high) : numberText(low)) +
      12;
  const int legend = fm.height() + 8;
  const QRect plot(left, 8, size.width() - left - 10, size.height() - 16 - legend);
  p.setPen(QPen(QColor(170, 170, 170), 1));
  p.drawRect(plot);
  p.setPen(Qt::black);
  p.drawText(QRect(0, plot.top() - 2, left - 6, fm.height()), Qt::AlignRight, numberText(high));
  p.drawText(QRect(0, plot.bottom() - fm.height() + 2, left - 6, fm.height()), Qt::AlignRight, numberText(low));
  int legendX = plot.left();
  for (const GraphSeries& s : series) {
    if (s.values.empty()) continue;
    QPainterPath path;
    const size_t n = s.values.size();
    for (size_t i = 0; i < n; ++i) {
      // Each series is stretched over the full plot width by index, so 10 and 100 values both run
      // from edge to edge and x is not a common time axis. A single value has no n - 1 to divide
      // by and sits at the left.
      const double x =
          plot.left() + (n == 1 ? 0.0 : plot.width() * static_cast<double>(i) / static_cast<double>(n - 1));
      const double y = plot.bottom() - plot.height() * (s.values[i] - low) / (high - low);
      if (i == 0)
        path.moveTo(x, y);
      else
        path.lineTo(x, y);
    }
    p.setPen(QPen(s.color, 2));
    p.drawPath(path);
    const int y = size.height() - legend / 2 - 4;
    p.drawLine(legendX, y, legendX + 24, y);
    p.setPen(Qt::black);
    p.drawText(legendX + 30, y + fm.ascent() / 2 - 1, s.label);
    legendX += 30 + fm.horizontalAdvance(s.label) + 24;
  }
  return image;
}

std::string pngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

std::vector<core::ReportPicture> recordingPictures(const std::vector<core::LiveSeries>& series, int maxGraphs) {
  std::vector<core::ReportPicture> pictures;
  for (const core::LiveSeries& s : series) {
    if (static_cast<int>(pictures.size()) >= maxGraphs) break;
    // Fewer than two values make no line. Such series are skipped before a picture is added, so
    // they take none of the maxGraphs places.
    if (s.values.size() < 2) continue;
    const QString label = caption(s.name, s.unit);
    const QImage image = paintSessionGraph({{label, s.values, kAfter}}, kReportGraphSize);
    pictures.push_back({pngOf(image), label.toStdString()});
  }
  return pictures;
}

std::vector<core::ReportPicture> comparisonPictures(const std::vector<core::LiveItemComparison>& items) {
  std::vector<core::ReportPicture> pictures;
  for (const core::LiveItemComparison& item : items) {
    const QImage image = paintSessionGraph(
        {{QString::fromStdString(st::SessionText(st::kBeforeAt, core::StatsText(item.statsBefore))), item.before,
          kBefore},
         {QString::fromStdString(st::SessionText(st::kAfterAt, core::StatsText(item.statsAfter))), item.after, kAfter}},
        kReportGraphSize);
    pictures.push_back({pngOf(image), caption(item.name, item.unit).toStdString()});
  }
  return pictures;
}

}  // namespace torqwin::ui
