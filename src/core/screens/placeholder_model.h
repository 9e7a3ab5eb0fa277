// A screen of the table that this version does not build yet, without its widgets. A request
// for it is answered at once with what the screen answers when the user leaves it (Back), or
// with "nothing pressed" (255) for a screen that answers every request at once, so that the
// diagnostic program never waits for a screen that cannot be shown. Each such request is logged.
// User-interface thread only.
#pragma once

#include <string>

#include "core/screens/screen_answer.h"
#include "core/screens/screen_table.h"

namespace torqwin::core {

class PlaceholderModel {
 public:
  PlaceholderModel(IScreenChannel& channel, const ScreenRow& row);

  // Reads the request code and answers the request at once. False when the screen takes no
  // request or there is no buffer (nothing is written then).
  bool LoadRequest();

  // The request code of the last request answered here, or kNoRequest.
  int LastRequestCode() const { return lastCode_; }
  // The line written to the logs for the last request ("" before the first).
  const std::string& LastLogLine() const { return logLine_; }
  const ScreenRow& Row() const { return row_; }

  // Writes the leave answer of `row` into `w` (bytes 0-1 length, byte 4 value, the rest of the
  // answer zero).
  static void WriteLeaveAnswer(ByteWriter& w, const LeaveAnswer& leave);

 private:
  ScreenAnswer answer_;
  const ScreenRow& row_;
  int lastCode_ = kNoRequest;
  std::string logLine_;
};

}  // namespace torqwin::core
