// The title of a screen's request: the request's own title, or the screen's default text when
// it sends none. It becomes the view's window text and, while the view is shown, the title bar's
// text (only when it changed, so an unchanged title does not redraw the bar).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace torqwin::ui {

class CFormViewEx;

void showRequestTitle(CFormViewEx* view, const std::string& title, uint32_t defaultId, std::string_view fallback);

}  // namespace torqwin::ui
