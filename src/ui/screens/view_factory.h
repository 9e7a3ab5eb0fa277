// The view factory: the one place that names every view class. The frame asks it for the view
// of each row of the screen table (core/screens/screen_table.h); a row without a view of its
// own gets a placeholder that answers its requests at once.
#pragma once

#include "core/channel/screen_channel.h"
#include "core/screens/screen_table.h"

class QWidget;

namespace torqwin::ui {

class CFormViewEx;
class IFrameContext;

// What every view is made with: the frame's intents (and through them the running diagnosis,
// IFrameContext::session()), the session's display channel, the parent widget.
struct ViewArgs {
  IFrameContext* frame;
  core::IScreenChannel& channel;
  QWidget* parent;
};

// The view of a screen-table row (never null).
CFormViewEx* createView(const core::ScreenRow& row, const ViewArgs& args);
// True when the screen has a view of its own (not a placeholder).
bool hasOwnView(int screenId);

}  // namespace torqwin::ui
