// The shell's colours and sizes: dark navy chrome, white work area, one orange accent. High
// contrast throughout so that screens stay readable in a bright workshop.
#pragma once

#include <QColor>

namespace torqwin::ui::theme {

inline const QColor kChrome{0x12, 0x26, 0x3A};       // bars
inline const QColor kChromeLight{0x1D, 0x3A, 0x57};  // hovered entries, guide bar
inline const QColor kChromeText{0xFF, 0xFF, 0xFF};
inline const QColor kChromeMuted{0xB8, 0xC7, 0xD6};
inline const QColor kAccent{0xF2, 0x8C, 0x28};
inline const QColor kAccentDark{0xC2, 0x6A, 0x12};
inline const QColor kPage{0xFF, 0xFF, 0xFF};
inline const QColor kText{0x1A, 0x1A, 0x1A};
inline const QColor kMuted{0x5B, 0x66, 0x73};
inline const QColor kLine{0xD5, 0xDC, 0xE3};
inline const QColor kRowAlt{0xF4, 0xF6, 0xF8};
inline const QColor kSelection{0xFF, 0xE3, 0xC2};
inline const QColor kButton{0xE9, 0xEE, 0xF3};
inline const QColor kButtonPressed{0xC9, 0xD4, 0xDF};
inline const QColor kButtonDisabled{0xF1, 0xF3, 0xF5};
inline const QColor kDisabledText{0x9A, 0xA4, 0xAE};
inline const QColor kMessageBackground{208, 230, 241};  // the message screen

// Status colours of chips and badges (always with an icon or text as well).
inline const QColor kFault{0xC6, 0x28, 0x28};    // red: a fault now
inline const QColor kWarning{0xF2, 0xA9, 0x00};  // amber: pending
inline const QColor kStored{0x6B, 0x75, 0x80};   // grey: stored, history
inline const QColor kOk{0x2E, 0x7D, 0x32};       // green: checked and fine
inline const QColor kRunning{0x1F, 0x6F, 0xB5};  // blue: in progress, switched on

// Bar sizes in pixels (the zones of the main window are derived from them).
inline constexpr int kTopBarHeight = 64;
inline constexpr int kBottomBarHeight = 64;
inline constexpr int kMiddleLeftWidth = 112;
inline constexpr int kLineHeight = 6;
inline constexpr int kColumnWidth = 6;
inline constexpr int kGuideHeight = 52;
inline constexpr int kButtonBarHeight = 64;
inline constexpr int kHelpInfoHeight = 40;
inline constexpr int kTitleBarHeight = 36;

}  // namespace torqwin::ui::theme
