// The replay screen (162): a live-data recording played back ten frames a second in the table of
// the live-data screen, every row with its inline graph. At most 1000 frames are kept, each
// value cut to 31 characters. The view drives Tick from a 100 ms timer. User-interface thread
// only.
#pragma once

#include <string>
#include <vector>

#include "core/recordings/recording_file.h"
#include "core/screens/inline_graph.h"
#include "core/screens/multi_list.h"

namespace torqwin::core {

inline constexpr int kReplayMaxFrames = 1000;
inline constexpr size_t kReplaySlotChars = 31;
inline constexpr int kReplayTickMs = 100;
inline constexpr uint32_t kTextReplayPause = 0x10000917;  // "Pause": 3009 while a replay runs
inline constexpr uint32_t kTextReplayPlay = 0x10000918;   // "Play"

class ReplayModel {
 public:
  explicit ReplayModel(MultiList& list);

  // Set-up from a loaded recording: the table's layout copied from the live-data screen
  // (`headers`), one row per channel (name, unit), every frame fed.
  void SetUp(const CDSRecord& record, const std::vector<std::string>& headers);
  // Feeds one value of the next frame; `EndFrame` closes it. Stops silently at 1000 frames.
  void Feed(size_t channel, const std::string& value);
  void EndFrame();
  // Starts when at least one frame is stored: every row's graph on. False otherwise.
  bool Start();
  // One timer step: unless paused, the current frame is shown (values and graph points) and
  // the replay advances; after the last frame it returns to frame 0 and pauses. True when a
  // frame was shown.
  bool Tick();
  // 3009: paused -> runs, running -> paused.
  void TogglePause();
  // Leaving (3001, 3007): graphs stopped, buffer freed.
  void Stop();
  void SetGraphGeometry(int listWidth, int listClientHeight);

  bool Running() const { return started_ && !paused_; }
  bool Paused() const { return paused_; }
  int FrameCount() const { return frames_; }
  int CurrentFrame() const { return current_; }
  int ShownFrame() const { return shown_; }  // the frame last shown, -1 before the first
  // "%s %d/%d  %d%%" with an empty label: frame counted from 1, count, percentage.
  std::string Title() const { return title_; }
  const std::string& Slot(size_t channel, int frame) const;
  const InlineGraph* Graph(int row) const;
  int ChannelCount() const { return static_cast<int>(channels_.size()); }
  std::vector<std::vector<std::string>> Rows() const;
  const std::vector<std::string>& Headers() const { return headers_; }

 private:
  struct Signal {
    std::string name;
    std::string unit;
    std::vector<std::string> frames;
    InlineGraph graph;
  };

  MultiList& list_;
  std::vector<Signal> channels_;
  std::vector<std::string> headers_;
  int frames_ = 0;
  int current_ = 0;
  int shown_ = -1;
  bool started_ = false;
  bool paused_ = false;
  bool graphs_ = false;
  std::string title_;
  int listWidth_ = 800;
  int clientHeight_ = 500;
};

// `text` cut to `chars` characters (UTF-8, never inside a character).
std::string CutCharacters(const std::string& text, size_t chars);

}  // namespace torqwin::core
