// The pre-created view of another screen, found among the main window's children (the
// recordings and replay screens hand work to the live-data screen and to each other).
#pragma once

#include <QWidget>

#include "ui/base/frame_context.h"

namespace torqwin::ui {

template <class View>
View* findView(IFrameContext* frame) {
  if (frame == nullptr || frame->mainWindow() == nullptr) return nullptr;
  return frame->mainWindow()->findChild<View*>();
}

}  // namespace torqwin::ui
