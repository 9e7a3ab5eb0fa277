// A plain-text trace of what the shell shows, for support and for end-to-end checks: when the
// environment variable TORQWIN_TRACE names a file, every screen switch and every request handed
// to a screen appends one line to it ("screen 137", "load 137"), and so does every move of a
// list's keyboard focus ("row <text of the row>"). Off by default.
#pragma once

#include <string_view>

namespace torqwin::core {

void Trace(std::string_view line);

}  // namespace torqwin::core
