/*
 * A stateless helper shared by several request screens, so they all fall back to their default
 * title in the same way.
 */
#include "ui/screens/request_title.h"

#include "core/texts/res_api.h"
#include "ui/base/form_view_ex.h"
#include "ui/base/frame_context.h"

namespace torqwin::ui {

void showRequestTitle(CFormViewEx* view, const std::string& title, uint32_t defaultId, std::string_view fallback) {
  const QString text = QString::fromStdString(title.empty() ? core::TextOr(defaultId, fallback) : title);
  if (view->windowTitle() != text) view->setWindowTitle(text);
  // A view without a frame, or one that is not active, changes only its own window title.
  if (view->frame() != nullptr && view->frame()->activeView() == view) view->frame()->setTitleText(text);
}

}  // namespace torqwin::ui
