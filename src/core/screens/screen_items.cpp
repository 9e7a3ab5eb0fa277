/*
 * Reads item lists and function buttons out of a request payload, turns their keys into texts, and
 * passes key presses back through the display buffer. The item readers return views into the
 * payload, so these must be used or copied before the buffer is rewritten. ItemResolver and
 * FunctionButtons keep looked-up texts between requests, and both compare TextSource to notice a
 * change of vehicle or language. A caller of ItemResolver asks Matches first and calls Resolve
 * only when that fails.
 */
#include "core/screens/screen_items.h"

#include <algorithm>
#include <cstring>

#include "core/channel/display_channel.h"
#include "core/settings/unit_conversion.h"
#include "core/vehicledata/vehicle_data_context.h"
#include "core/vehicledata/vehicle_db_file.h"

namespace torqwin::core {
namespace {

// The minimum of five characters refuses a bare ".dat"; the comparison is case-sensitive.
bool EndsWithDat(std::string_view name) { return name.size() >= 5 && name.substr(name.size() - 4) == ".dat"; }

std::string_view Trimmed(std::string_view s) {
  // Values are trimmed by the hundred per refresh: a plain loop, most have no blank to cut.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<ItemKey> ReadItemKey(ByteReader& reader) {
  const auto bytes = reader.ReadBytes(6);
  if (!bytes) return std::nullopt;
  ItemKey key;
  std::memcpy(key.data(), bytes->data(), key.size());
  return key;
}

IdItems ReadIdItems(ByteReader& reader, int sent, int keep, uint8_t keyMode) {
  IdItems items;
  const size_t reserve = static_cast<size_t>(std::max(0, std::min(sent, keep)));
  items.keys.reserve(reserve);
  items.values.reserve(reserve);
  // Read by the hundred per refresh: the key bytes are copied straight into the lists.
  const auto append = [](std::vector<ItemKey>& keys, std::span<const uint8_t> bytes) {
    std::memcpy(keys.emplace_back().data(), bytes.data(), sizeof(ItemKey));
  };
  // Each read depends on the one before, so an item cut short leaves value empty and ends the loop
  // with nothing of it stored. This keeps keys, values and, in key mode 1, unitKeys at equal
  // length.
  for (int i = 0; i < sent; ++i) {
    const auto key = reader.ReadBytes(sizeof(ItemKey));
    const auto unitKey = key && keyMode == 1 ? reader.ReadBytes(sizeof(ItemKey)) : std::nullopt;
    const auto value = key && (keyMode != 1 || unitKey) ? reader.ReadCString() : std::nullopt;
    if (!value) break;
    // Continues instead of breaking so that the reader ends up behind the last sent item, where
    // the next part of the request starts.
    if (i >= keep) continue;
    append(items.keys, *key);
    if (unitKey) append(items.unitKeys, *unitKey);
    items.values.push_back(*value);
  }
  return items;
}

std::vector<TextItemBytes> ReadTextItems(ByteReader& reader, int sent, int keep) {
  std::vector<TextItemBytes> items;
  // An item takes three texts of at least their terminator each.
  items.reserve(std::min(static_cast<size_t>(std::max(0, std::min(sent, keep))), reader.Remaining() / 3));
  for (int i = 0; i < sent; ++i) {
    const auto name = reader.ReadCString();
    const auto value = name ? reader.ReadCString() : std::nullopt;
    const auto unit = value ? reader.ReadCString() : std::nullopt;
    if (!unit) break;
    if (i < keep) items.push_back({*name, *value, *unit});
  }
  return items;
}

std::string CutStoredText(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  // text[cut] is the first byte dropped. While it is a continuation byte the cut moves back to the
  // character's first byte, so that the whole character goes: with a limit of 299 and a two-byte
  // character at bytes 298 and 299, 298 bytes remain.
  size_t cut = maxBytes;
  if (GetDbTextEncoding() == 0) {
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  }
  return std::string(text.substr(0, cut));
}

// Without a zero, find returns npos and substr keeps the whole string. The view points into `s`,
// which must outlive it.
std::string_view StoredString(const std::string& s) {
  const std::string_view v(s);
  return v.substr(0, v.find('\0'));
}

std::string DecodeWith(const TextDecoder& decoder, std::string_view bytes) {
  std::string scratch;
  const std::string_view text = DecodedView(decoder, bytes, scratch);
  // Equal data pointers mean that the text was decoded into scratch and can be moved out;
  // otherwise it still lies in the payload and is copied.
  return text.data() == scratch.data() ? std::move(scratch) : std::string(text);
}

std::string_view DecodedView(const TextDecoder& decoder, std::string_view bytes, std::string& scratch) {
  // ASCII reads the same in UTF-8 and in every code page: no decoder needed (the live-data
  // refresh decodes hundreds of values per request).
  const bool ascii =
      std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii || !decoder) return bytes;
  scratch = decoder(bytes);
  return scratch;
}

bool ItemResolver::Matches(std::span<const ItemKey> keys, std::span<const ItemKey> unitKeys) const {
  // The keys lie side by side: one comparison of all their bytes.
  const auto same = [](std::span<const ItemKey> a, const std::vector<ItemKey>& b) {
    // Key order counts, since items are matched to keys by position. The empty test keeps memcmp
    // from being given null pointers.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(ItemKey)) == 0);
  };
  return valid_ && unitMode_ == GetUnitMode() && same(keys, keys_) && same(unitKeys, unitKeys_) &&
         source_ == TextSource();
}

void ItemResolver::Clear() {
  keys_.clear();
  unitKeys_.clear();
  items_.clear();
  valid_ = false;
}

bool ItemResolver::Resolve(std::span<const ItemKey> keys, std::span<const ItemKey> unitKeys, int keyMode,
                           std::string_view tableName) {
  // Clearing first leaves valid_ false if the table cannot be opened, so Matches cannot accept
  // texts of an earlier request.
  Clear();
  const bool datTable = EndsWithDat(tableName);
  VehicleDbFile db;
  if (!db.OpenByName(datTable ? std::string(tableName) : GetVehicleDataLanguage() + "_DS.DB")) return false;
  items_.reserve(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    ResolvedItem item;
    const auto record = db.Lookup(keys[i]);
    const bool found = !record.empty();
    item.name =
        found ? DecodeWith(decoder_, CutStoredText(StoredString(record[0]), kMaxItemNameBytes)) : kUnknownItemText;
    // In key mode 1 the unit key decides the unit even if the item's name was not found. A .dat
    // table holds its unit texts itself; otherwise the general text lookup supplies them.
    if (keyMode == 1 && i < unitKeys.size()) {
      if (datTable) {
        const auto unitRecord = db.Lookup(unitKeys[i]);
        if (!unitRecord.empty())
          item.unit = DecodeWith(decoder_, CutStoredText(StoredString(unitRecord[0]), kMaxItemUnitBytes));
      } else {
        item.unit = CutStoredText(LookupTextWide(unitKeys[i]), kMaxItemUnitBytes);
      }
    } else if (found) {
      if (record.size() > 1)
        item.unit = DecodeWith(decoder_, CutStoredText(StoredString(record[1]), kMaxItemUnitBytes));
    } else {
      item.unit = kUnknownItemText;
    }
    // Stored once here so that showing a value needs only a flag test on each refresh.
    item.convertible = IsConvertibleUnit(item.unit);
    items_.push_back(std::move(item));
  }
  db.Close();
  keys_.assign(keys.begin(), keys.end());
  unitKeys_.assign(unitKeys.begin(), unitKeys.end());
  valid_ = true;
  unitMode_ = GetUnitMode();
  source_ = TextSource();
  return true;
}

std::string ShownValue(std::string_view value, const ResolvedItem& item) {
  if (item.convertible) return ConvertUnitValue(value, item.unit);
  return std::string(Trimmed(value));
}

std::string_view ShownValueView(std::string_view value, const ResolvedItem& item, std::string& scratch) {
  if (!item.convertible) return Trimmed(value);
  scratch = ConvertUnitValue(value, item.unit);
  return scratch;
}

ResolvedItem TextItem(std::string name, std::string unit) {
  ResolvedItem item{std::move(name), std::move(unit), false};
  // Reads item.unit because the parameter `unit` has already been moved from.
  item.convertible = IsConvertibleUnit(item.unit);
  return item;
}

// The separator keeps different pairs apart: "ab" with "c" and "a" with "bc" would otherwise give
// the same string.
std::string TextSource() { return GetVehicleDataDirectory() + '|' + GetVehicleDataLanguage(); }

bool FunctionButtons::Read(ByteReader& reader, uint16_t count) {
  buttons_.clear();
  if (std::string source = TextSource(); source != source_) {
    captions_.clear();  // another vehicle or language
    source_ = std::move(source);
  }
  for (int i = 0; i < count; ++i) {
    const auto key = ReadItemKey(reader);
    const auto state = key ? reader.ReadU8() : std::nullopt;
    if (!key || !state) return false;
    if (i >= kMaxFunctionButtons) continue;  // read past every entry, keep 32
    FunctionButton button;
    button.key = *key;
    button.enabled = *state != kButtonDisabledState;
    // An empty caption is cached like any other, so an unknown key is not looked up again on each
    // request.
    auto cached = std::find_if(captions_.begin(), captions_.end(), [&](const auto& c) { return c.first == *key; });
    if (cached != captions_.end()) {
      button.caption = cached->second;
    } else {
      button.caption = LookupTextWide(*key);
      // At 64 captions the oldest one added makes room, however recently it was used.
      if (captions_.size() >= 64) captions_.erase(captions_.begin());
      captions_.emplace_back(*key, button.caption);
    }
    buttons_.push_back(std::move(button));
  }
  return true;
}

std::string ReadTitleAndButtons(ByteReader& reader, const TextDecoder& decoder, FunctionButtons& buttons) {
  // The count precedes the title but its entries follow it, so it is held until the title is read.
  // A missing count becomes 0, and Read then just empties the button list.
  const uint16_t buttonCount = reader.ReadU16be().value_or(0);
  const auto title = reader.ReadCString();
  std::string text = title ? DecodeWith(decoder, *title) : std::string();
  buttons.Read(reader, buttonCount);
  return text;
}

KeyMailboxQueue::Result KeyMailboxQueue::Press(uint8_t key) {
  // Posting directly is allowed only while nothing waits; otherwise a new key would overtake older
  // ones.
  if (queue_.empty() && PostKeyInto(channel_.Buffer(), key) == key && key != 0) return Result::Posted;
  // The same key pressed again while it waits last in the queue (held or hammered) is the same
  // press: it would only fire late once more.
  if (!queue_.empty() && queue_.back() == key) return Result::Queued;
  if (queue_.size() >= kCapacity) return Result::Full;
  queue_.push_back(key);
  // The mailbox may have been read in the meantime, so posting is tried again at once. Only an
  // empty queue proves that this key, the last in line, has gone out.
  Pump();
  return queue_.empty() ? Result::Posted : Result::Queued;
}

size_t KeyMailboxQueue::Pump() {
  // A key leaves the queue only after PostKeyInto has returned that same key; a refused one stays
  // in front for the next call, which preserves the order of presses.
  while (!queue_.empty() && PostKeyInto(channel_.Buffer(), queue_.front()) == queue_.front() && queue_.front() != 0) {
    queue_.pop_front();
  }
  return queue_.size();
}

}  // namespace torqwin::core
