// Labels and bottom-bar pictures of the command ids.
#pragma once

#include <QString>
#include <array>
#include <optional>

#include "core/common/command_ids.h"

namespace torqwin::ui::cmd {

// The ids themselves live in the core (core/common/command_ids.h); this file adds what the
// user interface shows for them.
using namespace core::cmd;

bool isEnableable(int id);

// Label of a command (text in the current language, else the English fallback); empty when the
// command has no label.
QString label(int id);

// Bottom-bar pictures (normal, pressed, disabled) of the commands that have a bottom button.
std::optional<std::array<int, 3>> bottomBitmaps(int id);

}  // namespace torqwin::ui::cmd
