// The meaning of standard OBD-II answers: every formula of the parameter table at its raw
// boundaries, trouble-code letters and groups, readiness bits, and mode-09 texts from both
// framings.
#include "obd_data.h"

#include <clocale>
#include <gtest/gtest.h>

#include "comma_locale.h"

namespace torqwin::obd {
namespace {

// Hands fixed answer bytes to the decoding functions of obd_data.h and compares the results with
// known values, without an adapter or a simulator. Each FormulaCase carries one parameter number,
// its raw bytes and the expected text through FormulaTest, which looks the parameter up, decodes
// the bytes and formats the number. The remaining tests call their decoders directly, and where
// the two framings differ a bool argument selects the layout, true for CAN and false for the older
// protocols. Cases share no objects, but the locale test changes the process-wide numeric locale
// and sets it back at its end.
struct FormulaCase {
  uint8_t pid;
  // Data bytes alone, without the service and parameter bytes that precede them in an answer.
  std::vector<uint8_t> raw;
  std::string shown;  // FormatValue with the table's decimals
};

class FormulaTest : public ::testing::TestWithParam<FormulaCase> {};

// Comparing text rather than doubles checks the formula and the table's decimals together.
// Parameter 0x06 with raw 0xFF gives 255 * 100 / 128 - 100 = 99.21875, which one decimal shows as
// 99.2.
TEST_P(FormulaTest, RawBytesGiveTheStandardValue) {
  const FormulaCase& c = GetParam();
  const PidInfo* info = FindPid(c.pid);
  // ASSERT leaves the test here, so info is not dereferenced for a parameter missing from the
  // table.
  ASSERT_NE(info, nullptr);
  // Both sides fold to 1 or 2: a one-byte parameter needs a case with one raw byte, any wider one
  // a case with at least two.
  ASSERT_EQ(info->bytes == 1 ? 1u : 2u, c.raw.size() > 1 ? 2u : 1u) << "case bytes";
  const auto value = DecodePid(c.pid, c.raw);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(FormatValue(*value, info->decimals), c.shown);
}

// 0, 255 and 65535 raw (and a middle value where the formula has an offset).
INSTANTIATE_TEST_SUITE_P(
    Pids, FormulaTest,
    ::testing::Values(
        FormulaCase{0x04, {0x00}, "0.0"}, FormulaCase{0x04, {0xFF}, "100.0"}, FormulaCase{0x05, {0x00}, "-40"},
        FormulaCase{0x05, {0xFF}, "215"}, FormulaCase{0x06, {0x00}, "-100.0"}, FormulaCase{0x06, {0x80}, "0.0"},
        FormulaCase{0x06, {0xFF}, "99.2"}, FormulaCase{0x07, {0xFF}, "99.2"}, FormulaCase{0x08, {0x00}, "-100.0"},
        FormulaCase{0x09, {0x80}, "0.0"}, FormulaCase{0x0A, {0x00}, "0"}, FormulaCase{0x0A, {0xFF}, "765"},
        FormulaCase{0x0B, {0xFF}, "255"}, FormulaCase{0x0C, {0x00, 0x00}, "0"}, FormulaCase{0x0C, {0x00, 0xFF}, "64"},
        FormulaCase{0x0C, {0xFF, 0xFF}, "16384"},  // 16383.75 rounds up
        FormulaCase{0x0D, {0x00}, "0"}, FormulaCase{0x0D, {0xFF}, "255"}, FormulaCase{0x0E, {0x00}, "-64.0"},
        FormulaCase{0x0E, {0xFF}, "63.5"}, FormulaCase{0x0F, {0x00}, "-40"}, FormulaCase{0x0F, {0xFF}, "215"},
        FormulaCase{0x10, {0x00, 0x00}, "0.00"}, FormulaCase{0x10, {0xFF, 0xFF}, "655.35"},
        FormulaCase{0x11, {0xFF}, "100.0"}, FormulaCase{0x14, {0xFF, 0x80}, "1.275"},
        FormulaCase{0x15, {0x00, 0x80}, "0.000"}, FormulaCase{0x1F, {0xFF, 0xFF}, "65535"},
        FormulaCase{0x21, {0x00, 0xFF}, "255"}, FormulaCase{0x22, {0xFF, 0xFF}, "5177.3"},
        FormulaCase{0x23, {0xFF, 0xFF}, "655350"}, FormulaCase{0x2C, {0xFF}, "100.0"}, FormulaCase{0x2E, {0x00}, "0.0"},
        FormulaCase{0x2F, {0xFF}, "100.0"}, FormulaCase{0x30, {0xFF}, "255"}, FormulaCase{0x31, {0xFF, 0xFF}, "65535"},
        FormulaCase{0x32, {0x7F, 0xFF}, "8191.75"}, FormulaCase{0x32, {0xFF, 0xFF}, "-0.25"},
        FormulaCase{0x32, {0x80, 0x00}, "-8192.00"}, FormulaCase{0x33, {0xFF}, "255"},
        FormulaCase{0x3C, {0x00, 0x00}, "-40.0"}, FormulaCase{0x3C, {0xFF, 0xFF}, "6513.5"},
        FormulaCase{0x42, {0x00, 0x00}, "0.000"}, FormulaCase{0x42, {0xFF, 0xFF}, "65.535"},
        FormulaCase{0x43, {0xFF, 0xFF}, "25700.0"}, FormulaCase{0x44, {0x80, 0x00}, "1.000"},
        FormulaCase{0x44, {0xFF, 0xFF}, "2.000"}, FormulaCase{0x45, {0xFF}, "100.0"}, FormulaCase{0x46, {0x00}, "-40"},
        FormulaCase{0x47, {0xFF}, "100.0"}, FormulaCase{0x49, {0x00}, "0.0"}, FormulaCase{0x4A, {0xFF}, "100.0"},
        FormulaCase{0x4C, {0xFF}, "100.0"}, FormulaCase{0x4D, {0xFF, 0xFF}, "65535"},
        FormulaCase{0x4E, {0x00, 0x00}, "0"}, FormulaCase{0x5C, {0xFF}, "215"}, FormulaCase{0x5E, {0x00, 0x00}, "0.00"},
        FormulaCase{0x5E, {0xFF, 0xFF}, "3276.75"}));

// Walks the table itself, so a newly added row is checked here without a case of its own.
TEST(PidTable, EveryParameterHasABoundaryCaseAndShortAnswersGiveNothing) {
  for (const PidInfo& p : PidTable()) {
    SCOPED_TRACE(p.pid);
    EXPECT_NE(p.name[0], '\0');
    EXPECT_TRUE(DecodePid(p.pid, std::vector<uint8_t>(p.bytes, 0xFF)).has_value());
    // One byte too few must give no value; for a one-byte parameter that is an empty vector. A row
    // with zero bytes would turn the subtraction into a huge vector size.
    EXPECT_FALSE(DecodePid(p.pid, std::vector<uint8_t>(p.bytes - 1, 0xFF)).has_value());
  }
  EXPECT_FALSE(DecodePid(0x01, std::vector<uint8_t>{1, 2, 3, 4}).has_value()) << "monitors are no value";
  EXPECT_FALSE(DecodePid(0xFE, std::vector<uint8_t>{1}).has_value());
}

// A comma locale makes the printf family write 1,25, so this test switches to one before
// formatting.
TEST(FormatValue, PointAndNoMinusZeroWhateverTheLocale) {
  const std::string reason = torqwin::locale_test::PrepareCommaLocale();
  // A non-empty reason means the locale can't be used here, which skips the test instead of
  // failing it.
  if (!reason.empty()) GTEST_SKIP() << reason;
  ASSERT_TRUE(std::setlocale(LC_NUMERIC, torqwin::locale_test::kCommaLocale));
  // Without this check the expectations below could pass under a point locale and prove nothing.
  ASSERT_TRUE(torqwin::locale_test::CommaDecimalActive());
  EXPECT_EQ(FormatValue(1.25, 2), "1.25");
  // Rounding -0.01 to one decimal leaves a negative zero, whose sign must not be shown.
  EXPECT_EQ(FormatValue(-0.01, 1), "0.0");
  // Halves go away from zero. Plain printf rounding of 2.5 to no decimals would usually give 2,
  // the even neighbour.
  EXPECT_EQ(FormatValue(2.5, 0), "3");
  EXPECT_EQ(FormatValue(-2.5, 0), "-3");
  // The locale belongs to the whole process, so it is put back for the tests that run after this
  // one.
  std::setlocale(LC_NUMERIC, "C");
}

// The parameter number is the base plus the bit's position counted from 1, highest bit first. With
// base 0x00, the lowest bit of the fourth byte is position 32, hence 0x20; with base 0x40, the
// second bit gives 0x42.
TEST(SupportBitmap, BitSevenOfTheFirstByteIsTheFirstParameter) {
  EXPECT_EQ(SupportedPids(0x00, std::vector<uint8_t>{0x80, 0x00, 0x00, 0x01}), (std::vector<uint8_t>{0x01, 0x20}));
  EXPECT_EQ(SupportedPids(0x20, std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00}), std::vector<uint8_t>{});
  EXPECT_EQ(SupportedPids(0x40, std::vector<uint8_t>{0x40, 0x00, 0x00, 0x00}), std::vector<uint8_t>{0x42});
  EXPECT_EQ(SupportedPids(0x00, std::vector<uint8_t>{0xFF}).size(), 8u) << "a short bitmap reads what it has";
}

// The top two bits choose P, C, B or U, the next two the first digit, and the remaining twelve
// bits three hex digits. 0x41 0x23 starts with 01 and 00, so it reads C, 0, 123.
TEST(TroubleCodes, LettersDigitsAndManufacturerGroups) {
  EXPECT_EQ(DtcText(0x03, 0x01), "P0301");
  EXPECT_EQ(DtcText(0x41, 0x23), "C0123");
  EXPECT_EQ(DtcText(0x80, 0x01), "B0001");
  EXPECT_EQ(DtcText(0xC1, 0x00), "U0100");
  EXPECT_EQ(DtcText(0x3F, 0xFF), "P3FFF");
  EXPECT_EQ(DtcText(0xFF, 0xFF), "U3FFF");
  // P3400 here and P33FF below pin both sides of the border inside the P3 range.
  for (const char* generic : {"P0301", "P2096", "P3400", "C0035", "B0001", "U0100", "U3000"})
    EXPECT_FALSE(IsManufacturerSpecific(generic)) << generic;
  for (const char* maker : {"P1745", "P3000", "P33FF", "C1234", "B2000", "U1000", "U2FFF"})
    EXPECT_TRUE(IsManufacturerSpecific(maker)) << maker;
}

// 0x43 answers service 03. The flag decides whether the next byte is a count or already the first
// half of a code, so a wrong flag would shift every pair by one byte.
TEST(TroubleCodes, FramesOfCanAndOfTheOlderProtocols) {
  // CAN: count, then codes; bytes past the count are padding.
  EXPECT_EQ(DtcsOfFrame(std::vector<uint8_t>{0x43, 0x03, 0x03, 0x01, 0x04, 0x20, 0x01, 0x33, 0x00}, true),
            (std::vector<std::string>{"P0301", "P0420", "P0133"}));
  EXPECT_EQ(DtcsOfFrame(std::vector<uint8_t>{0x43, 0x00}, true), std::vector<std::string>{});
  // A count larger than the frame reads what is there.
  EXPECT_EQ(DtcsOfFrame(std::vector<uint8_t>{0x43, 0x05, 0x07, 0x00}, true), std::vector<std::string>{"P0700"});
  // Older protocols: three codes per line, padded with zeros.
  EXPECT_EQ(DtcsOfFrame(std::vector<uint8_t>{0x43, 0x01, 0x71, 0x00, 0x00, 0x00, 0x00}, false),
            std::vector<std::string>{"P0171"});
  EXPECT_EQ(DtcsOfFrame(std::vector<uint8_t>{0x43}, false), std::vector<std::string>{});
}

TEST(TroubleCodes, DescriptionTableFromItsTextFile) {
  DtcDescriptions table;
  ASSERT_TRUE(table.Load(TORQWIN_SOURCE_DIR "/resources/obd-ii/EN/DTC.txt"));
  EXPECT_GT(table.Size(), 100u);
  EXPECT_EQ(table.Find("P0301"), "Misfire detected in cylinder 1");
  EXPECT_EQ(table.Find("U0100"), "Lost communication with the engine control module");
  // A code without a description gives an empty text.
  EXPECT_EQ(table.Find("P1745"), "");
  DtcDescriptions german;
  ASSERT_TRUE(german.Load(TORQWIN_SOURCE_DIR "/resources/obd-ii/DE/DTC.txt"));
  // Compares the number of entries, not the codes themselves.
  EXPECT_EQ(german.Size(), table.Size()) << "every English description has its German one";
  EXPECT_EQ(german.Find("P0420"), "Katalysatorwirkung unter Schwellwert, Bank 1");
  EXPECT_FALSE(table.Load("/nonexistent/DTC.txt"));
}

TEST(Readiness, SparkAndCompressionMonitors) {
  // 0x83 is the lamp bit plus three codes. In 0x17 the low three bits mark the continuous monitors
  // supported, bit 4 marks misfire incomplete, and the clear bit 3 means spark ignition. 0xE5 has
  // bit 0 set for the catalyst and bit 1 clear for the heated one; 0x01 leaves the catalyst
  // incomplete.
  const auto spark = DecodeReadiness(std::vector<uint8_t>{0x83, 0x07 | 0x10, 0xE5, 0x01});
  ASSERT_TRUE(spark.has_value());
  EXPECT_TRUE(spark->milOn);
  EXPECT_EQ(spark->storedCodes, 3);
  EXPECT_FALSE(spark->compressionIgnition);
  // Three continuous monitors and eight others. Unsupported ones stay in the list, which keeps the
  // positions checked below fixed.
  ASSERT_EQ(spark->monitors.size(), 11u);
  EXPECT_EQ(spark->monitors[0].name, "Misfire");
  EXPECT_EQ(spark->monitors[0].state, MonitorState::Incomplete);
  EXPECT_EQ(spark->monitors[1].state, MonitorState::Complete);
  EXPECT_EQ(spark->monitors[3].name, "Catalyst");
  EXPECT_EQ(spark->monitors[3].state, MonitorState::Incomplete);
  EXPECT_EQ(spark->monitors[4].state, MonitorState::NotSupported);  // heated catalyst

  // Bit 3 of the second byte (0x08) selects the compression-ignition names for the same bit
  // positions.
  const auto diesel = DecodeReadiness(std::vector<uint8_t>{0x00, 0x08, 0xFF, 0x00});
  ASSERT_TRUE(diesel.has_value());
  EXPECT_FALSE(diesel->milOn);
  EXPECT_TRUE(diesel->compressionIgnition);
  EXPECT_EQ(diesel->monitors.size(), 9u);  // three continuous, six of the eight bits have a name
  EXPECT_EQ(diesel->monitors[3].name, "NMHC catalyst");
  EXPECT_EQ(diesel->monitors.back().name, "EGR/VVT system");
  EXPECT_FALSE(DecodeReadiness(std::vector<uint8_t>{0, 0, 0}).has_value());
}

TEST(VehicleInformation, VinCalibrationIdsAndNumbersFromBothFramings) {
  std::vector<uint8_t> can{0x49, 0x02, 0x01};
  for (char c : std::string("1T0RQW1N5PA000042")) can.push_back(static_cast<uint8_t>(c));
  EXPECT_EQ(VehicleText({can}, true), "1T0RQW1N5PA000042");
  // Older protocols: five lines of four bytes with a sequence number, in any order; the first
  // holds three zero bytes before the first character.
  const std::string vin = "1T0RQW1N5PA000042";
  std::vector<std::vector<uint8_t>> lines;
  // Three zeros and 17 characters make 20 bytes, exactly five lines of four.
  std::string padded = std::string(3, '\0') + vin;
  for (uint8_t n = 5; n >= 1; --n) {
    std::vector<uint8_t> line{0x49, 0x02, n};
    for (size_t i = (n - 1) * 4u; i < n * 4u; ++i) line.push_back(static_cast<uint8_t>(padded[i]));
    lines.push_back(line);
  }
  EXPECT_EQ(VehicleText(lines, false), vin);

  std::vector<uint8_t> ids{0x49, 0x04, 0x02};
  // The explicit length 32 keeps the embedded zeros, at which the string would otherwise end. Each
  // id fills 16 bytes: 12 characters and 4 zeros, then 10 and 6.
  for (char c : std::string("TQENG-0815-A\0\0\0\0TQEMS-4711\0\0\0\0\0\0", 32)) ids.push_back(static_cast<uint8_t>(c));
  EXPECT_EQ(CalibrationIds({ids}, true), (std::vector<std::string>{"TQENG-0815-A", "TQEMS-4711"}));
  ids.resize(ids.size() - 1);  // a cut second id is left out
  EXPECT_EQ(CalibrationIds({ids}, true), std::vector<std::string>{"TQENG-0815-A"});
  // After the count of 2, each number takes four bytes and keeps its leading zeros.
  EXPECT_EQ(VerificationNumbers({{0x49, 0x06, 0x02, 0x1A, 0x2B, 0x3C, 0x4D, 0x00, 0x00, 0xBE, 0xEF}}, true),
            (std::vector<std::string>{"1A2B3C4D", "0000BEEF"}));
  // An answer that ends before any text gives an empty string.
  EXPECT_EQ(VehicleText({{0x49, 0x02}}, true), "");
}

}  // namespace
}  // namespace torqwin::obd
