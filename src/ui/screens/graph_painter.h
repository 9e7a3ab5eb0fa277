// Draws a row's inline graph below its text: "MAX:" and "MIN:" labels, the two axes with arrow
// heads and the points joined by lines. Shared by the live-data and replay screens, on screen and
// in their reports.
#pragma once

#include <QRect>
#include <functional>
#include <string>
#include <vector>

#include "core/reports/report_printer.h"

class QPainter;

namespace torqwin::core {
class InlineGraph;
}

namespace torqwin::ui {

// An inline graph is at least this tall on screen (at scale 1); its points, placed for the
// graph's own height, are stretched to the height the row has.
inline constexpr int kGraphMinHeight = 160;

// The time axis' marks stand at least this far apart for labels `labelPixels` high.
int graphTimeMarkSpacing(int labelPixels);

// `labelPixels`: the size of the labels (the screens pass it at the window's scale).
void paintInlineGraph(QPainter& p, const core::InlineGraph& graph, const QRect& area, int labelPixels = 12);

// The graphs shown, as pictures for a report: for every row whose `graphOf` is not null, the
// graph drawn as on screen on a white picture `width` pixels wide and as high as the graph
// (rendered at three times that size, so it stays sharp on paper), captioned with the row's name
// and unit ("Engine speed (rpm)"). `rows` are the table's rows: name, value, unit.
std::vector<core::ReportPicture> graphReportPictures(const std::vector<std::vector<std::string>>& rows,
                                                     const std::function<const core::InlineGraph*(int)>& graphOf,
                                                     int width);

}  // namespace torqwin::ui
