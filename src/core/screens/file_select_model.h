// The file-selection screen (request 160): a titled one-column list of names, typically files the
// diagnostic program offers; OK answers the chosen row, Back answers 2. A request without rows
// is answered at once unless byte 3 is 0xFF or 0x8F. User-interface thread only.
//
// Row numbers in the answer are one byte each (the row and the first row of the page, modulo
// 256): that is the answer's layout, kept as it is. A program offering more than 256 names learns
// the row only modulo 256.
#pragma once

#include <cstdint>
#include <string>

#include "core/channel/screen_channel.h"
#include "core/screens/multi_list.h"
#include "core/screens/request_text.h"
#include "core/screens/screen_answer.h"

namespace torqwin::core {

inline constexpr uint8_t kFileSelectOk = 1;
inline constexpr uint8_t kFileSelectBack = 2;
inline constexpr uint8_t kFileSelectNone = 255;
inline constexpr uint32_t kTextFileSelectTitle = 0x10000270;  // "Function test"
inline constexpr size_t kFunctionButtonEntryBytes = 7;

class FileSelectModel {
 public:
  // `list` is the screen's list; `names` decodes the row names, which are file-system names in
  // the shell's code page (not the database text encoding); `decoder` decodes title and help.
  FileSelectModel(IScreenChannel& channel, MultiList& list, TextDecoder decoder, TextDecoder names);

  // Screen activation: a request without rows is answered at once from now on.
  void Activate();
  // Reads request 160; answers at once (writing nothing) when it has no rows and byte 3 is not
  // 0xFF or 0x8F, while the screen has not yet had a request with rows since its activation.
  void LoadRequest();

  // A click: a row selects it and enables OK; -1 (beside the rows) disables OK.
  void Click(int row);
  bool OkEnabled() const { return answer_.Open() && okEnabled_; }
  bool Ok();
  bool Back();
  bool PageUp();
  bool PageDown();

  const std::string& Title() const { return title_; }
  const std::string& HelpText() const { return help_; }
  bool AnsweredAtOnce() const { return answeredAtOnce_; }
  bool Open() const { return answer_.Open(); }
  MultiList& List() { return list_; }

 private:
  bool Send(uint8_t action);

  ScreenAnswer answer_;
  MultiList& list_;
  TextDecoder decoder_;
  TextDecoder names_;
  bool answerAtOnce_ = true;
  bool answeredAtOnce_ = false;
  bool okEnabled_ = false;
  int selectedRow_ = 0;
  std::string title_;
  std::string help_;
};

}  // namespace torqwin::core
