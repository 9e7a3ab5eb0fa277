/*
 * Holds two fixed tables keyed by command id, one for labels and one for bottom-bar pictures, and
 * searches them from the top. The tables are independent: an id may stand in one, both or neither,
 * and a lookup that finds nothing gives an empty label or no pictures.
 */
#include "ui/base/commands.h"

#include <algorithm>

#include "core/texts/res_api.h"

namespace torqwin::ui::cmd {
namespace {

// A label that has no text in the language files: the English text is shown.
constexpr uint32_t kNoTextId = 0;

struct LabelEntry {
  int id;
  uint32_t textId;
  const char* fallback;
};

constexpr LabelEntry kLabels[] = {
    {1, 0x10000000, "OK"},          {2, 0x10000001, "Cancel"},        {1005, 0x10080014, ""},
    {1088, 0x10000010, "Group Up"}, {1089, 0x10000011, "Group Down"}, {3001, 0x1000000D, "Back"},
    {3002, 0x1000000A, "PgUp"},     {3003, 0x1000000B, "PgDn"},       {3004, 0x10080015, "OK"},
    {3005, 0x1000000C, "Print"},    {3006, 0x10000004, "Help"},       {3007, 0x10000023, "Home"},
    {3008, 0x10000012, "Channel"},  {3009, 0x10000918, "Play"},       {3010, 0x10000916, "Wave"},
    {3011, 0x1000000F, "Exit"},     {3017, 0x10080029, ""},           {3019, 0x10000015, "Save"},
    {3021, 0x10000015, "Record"},   {3022, 0x10000016, "Import"},     {3025, 0x10000014, "Select All"},
    {3026, 0x10000F03, "Go Back"},  {3027, 0x10000F04, "Go Forward"}, {9001, 0x10000011, "Group Down"},
    {9002, 0x10000010, "Group Up"}, {3140, 0x100900A0, "Save PDF"},
};

struct BitmapEntry {
  int id;
  std::array<int, 3> bitmaps;
};

// An entry here is what lets a command have a bottom-bar button: CBottomBar skips ids without one.
// Adding a member of the standard diagnostic set therefore also adds a fixed place and shifts the
// others. 3128 has pictures but no label entry, so its button text is empty.
constexpr BitmapEntry kBottom[] = {
    {3001, {356, 378, 426}},    {3002, {393, 394, 412}}, {3003, {395, 396, 411}}, {3004, {360, 379, 427}},
    {3005, {419, 420, 421}},    {3128, {363, 381, 428}}, {3129, {361, 380, 0}},   {3130, {424, 425, 0}},
    {3131, {433, 432, 433}},    {3133, {431, 430, 430}}, {3134, {447, 448, 486}}, {3135, {443, 285, 245}},
    {1116, {467, 468, 467}},    {1117, {469, 470, 469}}, {1125, {439, 440, 439}}, {1126, {441, 442, 441}},
    {3140, {2140, 2141, 2142}},
};

}  // namespace

bool isEnableable(int id) { return std::find(kEnableable.begin(), kEnableable.end(), id) != kEnableable.end(); }

QString label(int id) {
  for (const LabelEntry& e : kLabels) {
    // The text is looked up at each call and not kept, so a button holds the label it was given
    // when made.
    if (e.id == id)
      return QString::fromStdString(e.textId == kNoTextId ? std::string(e.fallback)
                                                          : core::TextOr(e.textId, e.fallback));
  }
  return {};
}

std::optional<std::array<int, 3>> bottomBitmaps(int id) {
  for (const BitmapEntry& e : kBottom) {
    if (e.id == id) return e.bitmaps;
  }
  return std::nullopt;
}

}  // namespace torqwin::ui::cmd
