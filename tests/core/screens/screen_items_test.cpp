// The reading of text items (name, value, unit) shared by live data, actuator test and special
// function: every item sent is read so that what follows is found, only the first ones are kept,
// and an item cut short ends the reading without touching bytes past the payload.
#include "core/screens/screen_items.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace torqwin::core {
namespace {

std::vector<uint8_t> Texts(const std::vector<std::string>& texts) {
  std::vector<uint8_t> bytes;
  for (const std::string& t : texts) {
    bytes.insert(bytes.end(), t.begin(), t.end());
    bytes.push_back(0);
  }
  return bytes;
}

struct TextItemsCase {
  const char* name;
  std::vector<uint8_t> bytes;
  int sent;
  int keep;
  std::vector<std::string> kept;  // "name|value|unit"
  std::string after;              // the text read next; "-" when the reader is at its end or failed
};

class ReadTextItemsTest : public ::testing::TestWithParam<TextItemsCase> {};

TEST_P(ReadTextItemsTest, KeepsTheFirstItemsAndFindsWhatFollows) {
  const TextItemsCase& c = GetParam();
  ByteReader reader(c.bytes);
  std::vector<std::string> kept;
  for (const TextItemBytes& t : ReadTextItems(reader, c.sent, c.keep))
    kept.push_back(std::string(t.name) + "|" + std::string(t.value) + "|" + std::string(t.unit));
  EXPECT_EQ(kept, c.kept);
  const auto next = reader.ReadCString();
  EXPECT_EQ(next ? std::string(*next) : std::string("-"), c.after);
}

const std::vector<uint8_t> kTwoAndHelp = Texts({"Pump", "on", "", "Fan", "12", "V", "help"});

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTextItemsTest,
    ::testing::Values(TextItemsCase{"AllKept", kTwoAndHelp, 2, 2, {"Pump|on|", "Fan|12|V"}, "help"},
                      TextItemsCase{"KeepBelowSentReadsPastTheRest", kTwoAndHelp, 2, 1, {"Pump|on|"}, "help"},
                      TextItemsCase{"KeepNoneReadsThemAll", kTwoAndHelp, 2, 0, {}, "help"},
                      TextItemsCase{"NoneSentReadsNothing", kTwoAndHelp, 0, 5, {}, "Pump"},
                      TextItemsCase{"NegativeCountsReadNothing", kTwoAndHelp, -1, -1, {}, "Pump"},
                      // The help text is taken as the third item's name; its value is missing.
                      TextItemsCase{
                          "MoreSentThanPresentStopsAtTheCut", kTwoAndHelp, 3, 3, {"Pump|on|", "Fan|12|V"}, "-"},
                      TextItemsCase{"NoUnitLeft", {'A', 0, 'b', 0}, 1, 1, {}, "-"},
                      // A text running to the end of the payload is taken as far as it goes.
                      TextItemsCase{"UnitWithoutTerminator", {'A', 0, 'b', 0, 'V'}, 1, 1, {"A|b|V"}, "-"},
                      TextItemsCase{"EmptyPayload", {}, 4, 4, {}, "-"}),
    [](const ::testing::TestParamInfo<TextItemsCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace torqwin::core
