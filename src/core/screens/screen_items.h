// Pieces shared by the screens that show vehicle items (live data, actuator test, special
// function): 6-byte keys, the resolution of id items into names and units with key caches, the
// function buttons 3017 and up with their caption cache, and the key mailbox queue.
// User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/channel/screen_channel.h"
#include "core/common/byte_cursor.h"

namespace torqwin::core {

using ItemKey = std::array<uint8_t, 6>;

inline constexpr const char* kUnknownItemText = "????";
inline constexpr size_t kMaxItemNameBytes = 299;
inline constexpr size_t kMaxItemUnitBytes = 39;

// Reads six key bytes; nothing (and the reader failed) when fewer are left.
std::optional<ItemKey> ReadItemKey(ByteReader& reader);

// The id items of a request: each a key, in key mode 1 a unit key, then a value string. `sent`
// items are read (so that what follows them is found) and the first `keep` are kept; reading
// stops at the first item cut short. Values are the payload bytes, not yet decoded.
struct IdItems {
  std::vector<ItemKey> keys;
  std::vector<ItemKey> unitKeys;  // key mode 1 only
  std::vector<std::string_view> values;
};
IdItems ReadIdItems(ByteReader& reader, int sent, int keep, uint8_t keyMode);

// The text items of a request: each a name, a value and a unit string. `sent` items are read and
// the first `keep` are kept; reading stops at the first item cut short. The texts are the payload
// bytes, not yet decoded.
struct TextItemBytes {
  std::string_view name;
  std::string_view value;
  std::string_view unit;
};
std::vector<TextItemBytes> ReadTextItems(ByteReader& reader, int sent, int keep);

// Cuts narrow text in the database text encoding to at most `maxBytes`, never inside a UTF-8
// character when the encoding is UTF-8.
std::string CutStoredText(std::string_view text, size_t maxBytes);

// A record string without its terminating zero (and anything after it).
std::string_view StoredString(const std::string& s);

// Decodes narrow payload text with `decoder` (the bytes themselves when there is none, or when
// they are plain ASCII).
std::string DecodeWith(const TextDecoder& decoder, std::string_view bytes);
// The same without a copy for plain ASCII: the bytes themselves, or the decoded text kept in
// `scratch` (valid while `scratch` is).
std::string_view DecodedView(const TextDecoder& decoder, std::string_view bytes, std::string& scratch);

// One resolved id item: its name and unit as shown (UTF-8), and whether values in that unit are
// converted by the unit mode.
struct ResolvedItem {
  std::string name;
  std::string unit;  // before ConvertUnitName
  bool convertible = false;
};

// Turns the keys of id items into names and units: name from the record's first string of the
// live-data table, unit from its second string or, in key mode 1, from the unit key. The keys of
// the last resolution are cached; a request with the same keys is served from the cache and
// opens no file.
class ItemResolver {
 public:
  explicit ItemResolver(TextDecoder decoder) : decoder_(std::move(decoder)) {}

  // True when the keys (and, in key mode 1, the unit keys) equal the cached ones and the unit
  // mode, vehicle data directory and language are those they were resolved with.
  bool Matches(std::span<const ItemKey> keys, std::span<const ItemKey> unitKeys) const;
  // Looks every key up in the live-data table: `tableName` when it ends in ".dat" (at least five
  // characters), else "<language>_DS.DB". False, with the caches empty, when it cannot be opened.
  bool Resolve(std::span<const ItemKey> keys, std::span<const ItemKey> unitKeys, int keyMode,
               std::string_view tableName);
  const std::vector<ResolvedItem>& Items() const { return items_; }
  bool Empty() const { return keys_.empty(); }
  void Clear();

 private:
  TextDecoder decoder_;
  std::vector<ItemKey> keys_;
  std::vector<ItemKey> unitKeys_;
  std::vector<ResolvedItem> items_;
  bool valid_ = false;
  int unitMode_ = 0;    // units and conversions depend on it
  std::string source_;  // vehicle data directory and language the texts came from
};

// The value as shown: converted by the unit mode when the unit is convertible, else trimmed.
std::string ShownValue(std::string_view value, const ResolvedItem& item);
// The same without a copy when nothing is converted: a part of `value`, or the converted value
// kept in `scratch` (valid while `value` and `scratch` are).
std::string_view ShownValueView(std::string_view value, const ResolvedItem& item, std::string& scratch);
// A resolved item of a text item (name, value and unit sent as texts).
ResolvedItem TextItem(std::string name, std::string unit);

// Identifies where looked-up texts come from: the vehicle data directory and the language.
std::string TextSource();

// Function buttons 3017 and up.
inline constexpr int kFirstFunctionCommand = 3017;
inline constexpr int kMaxFunctionButtons = 32;
inline constexpr uint8_t kButtonDisabledState = 2;

struct FunctionButton {
  ItemKey key{};
  std::string caption;  // UTF-8; empty when the key is not known
  bool enabled = true;
};

// Reads `count` button entries (6-byte caption key, state byte), keeping at most 32. Captions are
// looked up with LookupTextWide; a key already seen keeps its caption without a lookup. False
// when the payload ends inside the entries (the buttons read so far are kept).
class FunctionButtons {
 public:
  bool Read(ByteReader& reader, uint16_t count);
  const std::vector<FunctionButton>& Buttons() const { return buttons_; }
  void Clear() { buttons_.clear(); }

 private:
  std::vector<FunctionButton> buttons_;
  std::vector<std::pair<ItemKey, std::string>> captions_;  // cache of looked-up captions
  std::string source_;                                     // vehicle data directory and language of the cached captions
};

// The head of an actuator-test or special-function request: the button count, the title and the
// button entries. Returns the title, decoded (empty when the payload ends before it).
std::string ReadTitleAndButtons(ByteReader& reader, const TextDecoder& decoder, FunctionButtons& buttons);

// Key presses for a diagnostic program that keeps running (the key mailbox in the last four
// bytes of the display buffer). A press that finds the mailbox still unread waits in a short
// queue and is posted as soon as the program has taken the previous key (Pump, called on each
// request and on a short timer); a press that finds the queue full is refused so the user can
// be told.
class KeyMailboxQueue {
 public:
  static constexpr size_t kCapacity = 8;
  enum class Result { Posted, Queued, Full };

  explicit KeyMailboxQueue(IScreenChannel& channel) : channel_(channel) {}

  // Posts `key` when the mailbox is free and nothing waits; else queues it behind the others,
  // unless the last waiting key is the same one (the queue keeps only distinct consecutive keys).
  Result Press(uint8_t key);
  // Posts the oldest waiting key when the mailbox is free; returns how many keys still wait.
  size_t Pump();
  // The screen was left: waiting keys are dropped.
  void Clear() { queue_.clear(); }
  size_t Waiting() const { return queue_.size(); }

 private:
  IScreenChannel& channel_;
  std::deque<uint8_t> queue_;
};

}  // namespace torqwin::core
