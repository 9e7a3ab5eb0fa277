// Draws a row's inline graph below its text: "MAX:" and "MIN:" labels, the two axes with arrow
// heads and the points joined by lines. Shared by the live-data and replay screens.
#pragma once

#include <QRect>

class QPainter;

namespace torqwin::core {
class InlineGraph;
}

namespace torqwin::ui {

void PaintInlineGraph(QPainter& p, const core::InlineGraph& graph, const QRect& area);

}  // namespace torqwin::ui
