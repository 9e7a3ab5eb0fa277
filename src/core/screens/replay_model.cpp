/*
 * Copies a recording into per-channel lists of cut values, then steps through them, writing cells
 * and graph points. SetUp drops the old replay and loads frames through Feed and EndFrame; Tick
 * does nothing until Start has succeeded. current_ is the next frame to show, shown_ the last one
 * shown. EndFrame keeps the channel lists at the same length, frames_, which lets Tick and Rows
 * index them without a check.
 */
#include "core/screens/replay_model.h"

#include <algorithm>
#include <cstdio>

namespace torqwin::core {

// Counts characters by their first byte, skipping UTF-8 continuation bytes (10xxxxxx). The cut
// falls where the next character begins: "éab" with chars 2 is cut at byte 3, leaving "éa".
std::string CutCharacters(const std::string& text, size_t chars) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (seen == chars) return text.substr(0, i);
    ++seen;
  }
  return text;
}

ReplayModel::ReplayModel(MultiList& list) : list_(list) {}

void ReplayModel::SetGraphGeometry(int listWidth, int listClientHeight) {
  listWidth_ = std::max(listWidth, 200);
  clientHeight_ = std::max(listClientHeight, 0);
}

void ReplayModel::SetUp(const CDSRecord& record, const std::vector<std::string>& headers) {
  // Must come before the resize: Stop finds the rows to reset by the old channel count, then
  // empties channels_ so that the signals start fresh.
  Stop();
  headers_ = headers;
  channels_.resize(record.ChannelCount());
  list_.Clear();
  list_.SetColumns(3);
  for (size_t c = 0; c < channels_.size(); ++c) {
    channels_[c].name = record.ChannelAt(c).name;
    channels_[c].unit = record.ChannelAt(c).unit;
    channels_[c].frames.reserve(std::min<size_t>(record.FrameCount(), kReplayMaxFrames));
    list_.AddRow();
    list_.SetCellText(static_cast<int>(c), 0, channels_[c].name);
    list_.SetCellText(static_cast<int>(c), 2, channels_[c].unit);
  }
  for (size_t f = 0; f < record.FrameCount(); ++f) {
    for (size_t c = 0; c < channels_.size(); ++c) Feed(c, record.Value(f, c));
    EndFrame();
  }
}

void ReplayModel::Feed(size_t channel, const std::string& value) {
  if (channel >= channels_.size() || frames_ >= kReplayMaxFrames) return;
  std::vector<std::string>& frames = channels_[channel].frames;
  if (frames.size() > static_cast<size_t>(frames_)) return;  // this frame has its value
  frames.resize(static_cast<size_t>(frames_));
  frames.push_back(CutCharacters(value, kReplaySlotChars));
}

void ReplayModel::EndFrame() {
  if (frames_ >= kReplayMaxFrames || channels_.empty()) return;
  ++frames_;
  // A channel that got no value in this frame is padded with an empty string, so its later values
  // stay on their own frames.
  for (Signal& c : channels_) c.frames.resize(static_cast<size_t>(frames_));
}

bool ReplayModel::Start() {
  if (frames_ == 0) return false;
  started_ = true;
  paused_ = false;
  graphs_ = true;
  const int height = GraphHeight(ChannelCount(), clientHeight_);
  for (size_t c = 0; c < channels_.size(); ++c) {
    channels_[c].graph.Reset();
    list_.SetRowExtraHeight(static_cast<int>(c), height);
  }
  return true;
}

bool ReplayModel::Tick() {
  if (!started_ || paused_ || frames_ == 0) return false;
  char title[64];
  // The percentage counts the frames already passed: the third of 4 (current_ 2) reads "3/4  50%".
  std::snprintf(title, sizeof title, "%s %d/%d  %d%%", "", current_ + 1, frames_, current_ * 100 / frames_);
  title_ = title;
  const int height = GraphHeight(ChannelCount(), clientHeight_);
  for (size_t c = 0; c < channels_.size(); ++c) {
    const std::string& value = channels_[c].frames[static_cast<size_t>(current_)];
    list_.SetCellText(static_cast<int>(c), 1, value);
    if (graphs_) channels_[c].graph.AddPoint(value, listWidth_, height);
  }
  shown_ = current_;
  // Wrapping before the pause makes the next TogglePause replay from frame 0, while shown_ stays
  // on the last frame for Rows.
  if (++current_ >= frames_) {
    current_ = 0;
    paused_ = true;
  }
  return true;
}

void ReplayModel::TogglePause() {
  if (!started_) return;
  paused_ = !paused_;
}

void ReplayModel::Stop() {
  for (size_t c = 0; c < channels_.size(); ++c) {
    channels_[c].graph.Reset();
    list_.SetRowExtraHeight(static_cast<int>(c), 0);
  }
  channels_.clear();
  frames_ = 0;
  current_ = 0;
  shown_ = -1;
  started_ = false;
  paused_ = false;
  graphs_ = false;
  title_.clear();
}

const std::string& ReplayModel::Slot(size_t channel, int frame) const {
  static const std::string kEmpty;
  if (channel >= channels_.size() || frame < 0 || frame >= frames_) return kEmpty;
  return channels_[channel].frames[static_cast<size_t>(frame)];
}

// The pointer leads into channels_, so it must not be kept across SetUp or Stop.
const InlineGraph* ReplayModel::Graph(int row) const {
  if (!graphs_ || row < 0 || row >= ChannelCount()) return nullptr;
  return &channels_[static_cast<size_t>(row)].graph;
}

std::vector<std::vector<std::string>> ReplayModel::Rows() const {
  std::vector<std::vector<std::string>> rows;
  for (const Signal& c : channels_)
    rows.push_back({c.name, shown_ >= 0 ? c.frames[static_cast<size_t>(shown_)] : std::string(), c.unit});
  return rows;
}

}  // namespace torqwin::core
