// The graphs of the session reports: one or two series of numbers drawn over each other on a
// white picture with a legend, for the health report (each recorded item) and the before/after
// comparison (the item before and after). Plain QImage painting: any thread.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <vector>

#include "core/reports/report_printer.h"
#include "core/sessions/session_report.h"

namespace torqwin::ui {

struct GraphSeries {
  QString label;
  std::vector<double> values;
  QColor color;
};

QImage paintSessionGraph(const std::vector<GraphSeries>& series, QSize size);
std::string pngOf(const QImage& image);

// At most `maxGraphs` graphs of the items recorded in a session, captioned "name (unit)".
std::vector<core::ReportPicture> recordingPictures(const std::vector<core::LiveSeries>& series, int maxGraphs);
// One graph per item recorded in both sessions: before and after overlaid.
std::vector<core::ReportPicture> comparisonPictures(const std::vector<core::LiveItemComparison>& items);

}  // namespace torqwin::ui
