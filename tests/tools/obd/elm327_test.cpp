// The adapter dialogue: the answer parser on the adapter's own words and framings, the session
// against the simulated adapter in this process, and against torqwin-elmsim in its own process
// on a pseudo-terminal, where every fault mode must end with its status within its time limit.
#include "elm327.h"

#include <chrono>
#include <gtest/gtest.h>

#include "elm_simulator.h"
#include "elmsim_process.h"
#include "obd_data.h"

namespace torqwin::obd {
namespace {

// ---- The parser ----------------------------------------------------------------------------------

TEST(ParseObdAnswer, TwoControlUnitsSingleFramesWithAndWithoutBlanks) {
  const ElmResult r = ParseObdAnswer("7E80641009E3B8003\r7E9 06 41 00 80 08 00 00\r\r", Framing::Can11, 0x41);
  ASSERT_EQ(r.status, ElmStatus::Ok);
  ASSERT_EQ(r.ecus.size(), 2u);
  EXPECT_EQ(r.ecus[0].header, "7E8");
  EXPECT_EQ(r.ecus[0].frames, (std::vector<std::vector<uint8_t>>{{0x41, 0x00, 0x9E, 0x3B, 0x80, 0x03}}));
  EXPECT_EQ(r.ecus[1].header, "7E9");
  EXPECT_EQ(r.ecus[1].frames[0].size(), 6u);
}

TEST(ParseObdAnswer, MultiFrameAnswersPutBackTogetherPerControlUnit) {
  // The VIN of 7E8 in three frames, with 7E9's single frame in between.
  const ElmResult r = ParseObdAnswer(
      "7E81014490201315430\r7E906490054400000\r7E821525157314E3550\r7E82241303030303432\r", Framing::Can11, 0x49);
  ASSERT_EQ(r.status, ElmStatus::Ok);
  ASSERT_EQ(r.ecus.size(), 2u);
  EXPECT_EQ(VehicleText(r.ecus[0].frames, true), "1T0RQW1N5PA000042");
  EXPECT_EQ(r.ecus[0].frames[0].size(), 20u) << "cut at the first frame's length";

  // A consecutive frame missing: the answer is not taken, and nothing else came.
  EXPECT_EQ(ParseObdAnswer("7E81014490201315430\r7E82241303030303432\r", Framing::Can11, 0x49).status,
            ElmStatus::Garbled);
  // The last frame missing.
  EXPECT_EQ(ParseObdAnswer("7E81014490201315430\r7E821525157314E3550\r", Framing::Can11, 0x49).status,
            ElmStatus::Garbled);
  // 29-bit headers.
  const ElmResult wide = ParseObdAnswer("18DAF110 03 41 0D 32", Framing::Can29, 0x41);
  ASSERT_EQ(wide.status, ElmStatus::Ok);
  EXPECT_EQ(wide.ecus[0].header, "18DAF110");
  EXPECT_EQ(wide.ecus[0].frames[0], (std::vector<uint8_t>{0x41, 0x0D, 0x32}));
}

TEST(ParseObdAnswer, OlderProtocolsCheckTheChecksum) {
  // 48 6B 10 | 41 0D 32 | sum
  const ElmResult ok = ParseObdAnswer("48 6B 10 41 0D 32 43\r48 6B 18 41 0D 32 4B", Framing::Legacy, 0x41);
  ASSERT_EQ(ok.status, ElmStatus::Ok);
  ASSERT_EQ(ok.ecus.size(), 2u);
  EXPECT_EQ(ok.ecus[0].header, "10");
  EXPECT_EQ(ok.ecus[0].frames[0], (std::vector<uint8_t>{0x41, 0x0D, 0x32}));
  EXPECT_EQ(ParseObdAnswer("48 6B 10 41 0D 32 44", Framing::Legacy, 0x41).status, ElmStatus::Garbled);
}

struct WordCase {
  const char* text;
  ElmStatus status;
};
class AdapterWordsTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(AdapterWordsTest, EveryWordHasItsStatus) {
  EXPECT_EQ(ParseObdAnswer(GetParam().text, Framing::Can11, 0x41).status, GetParam().status) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Words, AdapterWordsTest,
    ::testing::Values(WordCase{"NO DATA\r\r", ElmStatus::NoData}, WordCase{"SEARCHING...\rNO DATA", ElmStatus::NoData},
                      WordCase{"?\r", ElmStatus::Unknown}, WordCase{"STOPPED\r", ElmStatus::Stopped},
                      WordCase{"SEARCHING...\rUNABLE TO CONNECT\r", ElmStatus::UnableToConnect},
                      WordCase{"BUS INIT: ...ERROR\r", ElmStatus::BusInit},
                      WordCase{"BUS INIT: ...OK\r7E803410D32", ElmStatus::Ok},
                      WordCase{"CAN ERROR", ElmStatus::BusError}, WordCase{"7E8#1@K\rZ!", ElmStatus::Garbled},
                      WordCase{"7E80", ElmStatus::Garbled},
                      WordCase{"7E8084100", ElmStatus::Garbled},   // length beyond the frame
                      WordCase{"7E803470100", ElmStatus::NoData},  // another service's frame only
                      WordCase{"", ElmStatus::NoData}));

TEST(CleanLines, EchoSearchingAndBlanksGoneAndFramingByProtocolNumber) {
  EXPECT_EQ(CleanLines("0100\r SEARCHING...\r\n7E8 06 41\r\r", "0100"), std::vector<std::string>{"7E8 06 41"});
  EXPECT_EQ(FramingOfProtocol("A6"), Framing::Can11);
  EXPECT_EQ(FramingOfProtocol("9"), Framing::Can29);
  EXPECT_EQ(FramingOfProtocol("3"), Framing::Legacy);
  EXPECT_EQ(FramingOfProtocol("A"), Framing::Invalid);
}

// ---- The session against the simulated adapter in this process -----------------------------------

// A line whose far end is the simulator: a command is answered as soon as its carriage return is
// written; a silent adapter leaves the read empty at once (no time passes in these tests).
class SimulatorLine : public IElmLine {
 public:
  explicit SimulatorLine(elmsim::ElmSimulator& sim) : sim_(sim) {}
  bool Write(std::string_view text) override {
    for (char c : text) {
      if (c != '\r') {
        line_.push_back(c);
        continue;
      }
      commands.push_back(line_);
      if (auto a = sim_.Handle(line_)) pending_ += *a;
      line_.clear();
    }
    return true;
  }
  LineRead ReadToPrompt(int) override {
    LineRead r;
    const size_t at = pending_.find('>');
    if (at == std::string::npos) {
      r.text = std::move(pending_);
      pending_.clear();
      return r;
    }
    r.text = pending_.substr(0, at);
    r.prompt = true;
    pending_.erase(0, at + 1);
    return r;
  }
  void Discard() override { pending_.clear(); }
  std::vector<std::string> commands;

 private:
  elmsim::ElmSimulator& sim_;
  std::string line_, pending_;
};

TEST(ElmSession, SetUpSearchesTheProtocolAndReadsBothControlUnits) {
  elmsim::ElmSimulator sim({});
  SimulatorLine line(sim);
  ElmSession session(line);
  const ElmResult open = session.Open();
  ASSERT_EQ(open.status, ElmStatus::Ok);
  EXPECT_EQ(line.commands,
            (std::vector<std::string>{"ATZ", "ATE0", "ATL0", "ATS0", "ATH1", "ATSP0", "0100", "ATDPN", "ATDP"}));
  EXPECT_EQ(session.AdapterVersion(), "ELM327 v1.5");
  EXPECT_EQ(session.ProtocolName(), "AUTO, ISO 15765-4 (CAN 11/500)");
  EXPECT_EQ(session.CurrentFraming(), Framing::Can11);
  EXPECT_EQ(open.ecus.size(), 2u);
  EXPECT_EQ(session.Voltage().back(), 'V');

  // Stored codes: 7E8's three codes need two frames, 7E9's two fit one.
  const ElmResult codes = session.Request("03");
  ASSERT_EQ(codes.status, ElmStatus::Ok);
  ASSERT_EQ(codes.ecus.size(), 2u);
  EXPECT_EQ(DtcsOfFrame(codes.ecus[0].frames[0], true), (std::vector<std::string>{"P0301", "P0420", "P0133"}));
  EXPECT_EQ(DtcsOfFrame(codes.ecus[1].frames[0], true), (std::vector<std::string>{"P0700", "P1745"}));

  // Clearing: stored and pending codes go, the permanent one stays.
  ASSERT_EQ(session.Request("04").status, ElmStatus::Ok);
  const ElmResult after = session.Request("03");
  ASSERT_EQ(after.status, ElmStatus::Ok);
  for (const auto& e : after.ecus) EXPECT_TRUE(DtcsOfFrame(e.frames[0], true).empty()) << e.header;
  const ElmResult permanent = session.Request("0A");
  ASSERT_EQ(permanent.status, ElmStatus::Ok);
  EXPECT_EQ(DtcsOfFrame(permanent.ecus[0].frames[0], true), std::vector<std::string>{"P0420"});
}

// The older K-line protocol: one line per frame with its checksum, codes three to a line, the
// VIN and the calibration ids in numbered lines of four bytes.
TEST(ElmSession, OlderProtocolLinesFromBothControlUnits) {
  elmsim::SimOptions options;
  options.iso9141 = true;
  elmsim::ElmSimulator sim(options);
  SimulatorLine line(sim);
  ElmSession session(line);
  ASSERT_EQ(session.Open().status, ElmStatus::Ok);
  EXPECT_EQ(session.ProtocolNumber(), "A3");
  EXPECT_EQ(session.CurrentFraming(), Framing::Legacy);
  const ElmResult codes = session.Request("03");
  ASSERT_EQ(codes.status, ElmStatus::Ok);
  ASSERT_EQ(codes.ecus.size(), 2u);
  EXPECT_EQ(codes.ecus[0].header, "10");
  EXPECT_EQ(DtcsOfFrame(codes.ecus[0].frames[0], false), (std::vector<std::string>{"P0301", "P0420", "P0133"}));
  EXPECT_EQ(DtcsOfFrame(codes.ecus[1].frames[0], false), (std::vector<std::string>{"P0700", "P1745"}));
  const ElmResult vin = session.Request("0902");
  ASSERT_EQ(vin.status, ElmStatus::Ok);
  EXPECT_EQ(vin.ecus[0].frames.size(), 5u);
  EXPECT_EQ(VehicleText(vin.ecus[0].frames, false), "1T0RQW1N5PA000042");
  const ElmResult ids = session.Request("0904");
  ASSERT_EQ(ids.status, ElmStatus::Ok);
  EXPECT_EQ(CalibrationIds(ids.ecus[0].frames, false), (std::vector<std::string>{"TQENG-0815-A", "TQEMS-4711"}));
  ASSERT_EQ(session.Request("04").status, ElmStatus::Ok);
  const ElmResult cleared = session.Request("03");
  ASSERT_EQ(cleared.status, ElmStatus::Ok);
  EXPECT_TRUE(DtcsOfFrame(cleared.ecus[0].frames[0], false).empty());
}

TEST(ElmSession, PinnedRawValuesDecodeAtTheirBoundaries) {
  elmsim::SimOptions options;
  options.ecus = 1;
  options.pinned[0x0C] = {0xFF, 0xFF};
  options.pinned[0x05] = {0x00};
  options.pinned[0x0D] = {0xFF};
  elmsim::ElmSimulator sim(options);
  SimulatorLine line(sim);
  ElmSession session(line);
  ASSERT_EQ(session.Open().status, ElmStatus::Ok);
  const auto value = [&](uint8_t pid) {
    const ElmResult r = session.Request("01" + std::string{"0123456789ABCDEF"[pid >> 4], "0123456789ABCDEF"[pid & 15]});
    EXPECT_EQ(r.status, ElmStatus::Ok);
    return r.ecus.empty() ? std::nullopt : DecodePid(pid, std::span(r.ecus[0].frames[0]).subspan(2));
  };
  EXPECT_EQ(value(0x0C), 16383.75);
  EXPECT_EQ(value(0x05), -40.0);
  EXPECT_EQ(value(0x0D), 255.0);
}

// ---- Across processes: torqwin-elmsim on a pseudo-terminal ---------------------------------------

struct FaultCase {
  const char* fault;
  ElmStatus status;
};
class FaultModeTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultModeTest, EveryFaultEndsWithItsStatusInTime) {
  test::ElmSimProcess sim({"--fault", GetParam().fault, "--slow-ms", "300"});
  ASSERT_TRUE(sim.ok()) << sim.device();
  std::string error;
  auto line = OpenSerialLine(sim.device(), 38400, &error);
  ASSERT_NE(line, nullptr) << error;
  ElmTimings timings;
  timings.resetMs = 800;
  timings.commandMs = 800;
  timings.requestMs = 800;
  timings.searchMs = 1500;
  ElmSession session(*line, timings);
  const auto started = std::chrono::steady_clock::now();
  const ElmResult open = session.Open();
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(open.status, GetParam().status) << open.text;
  EXPECT_EQ(session.IsOpen(), GetParam().status == ElmStatus::Ok);
  // Every wait is bounded: the set-up of a silent adapter ends after its reset wait and the
  // cleanup read, a slow one within its nine commands.
  EXPECT_LT(took, std::chrono::seconds(8));
  if (GetParam().status == ElmStatus::Ok) {
    const ElmResult vin = session.Request("0902");
    ASSERT_EQ(vin.status, ElmStatus::Ok);
    EXPECT_EQ(VehicleText(vin.ecus[0].frames, true), "1T0RQW1N5PA000042");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FaultModeTest,
    ::testing::Values(FaultCase{"none", ElmStatus::Ok}, FaultCase{"slow", ElmStatus::Ok},
                      FaultCase{"nodata", ElmStatus::NoData}, FaultCase{"unknown", ElmStatus::Unknown},
                      FaultCase{"stopped", ElmStatus::Stopped}, FaultCase{"unable", ElmStatus::UnableToConnect},
                      FaultCase{"businit", ElmStatus::BusInit}, FaultCase{"garbled", ElmStatus::Garbled},
                      FaultCase{"silent", ElmStatus::Silent}),
    [](const auto& info) { return std::string(info.param.fault); });

TEST(SerialLine, MissingDeviceAndUnusualSpeedAreRefused) {
  std::string error;
  EXPECT_EQ(OpenSerialLine("/dev/nonexistent-obd", 38400, &error), nullptr);
  EXPECT_NE(error.find("/dev/nonexistent-obd"), std::string::npos);
  EXPECT_EQ(OpenSerialLine("/dev/null", 38400, &error), nullptr) << "not a serial device";
  EXPECT_EQ(OpenSerialLine("/dev/null", 12345, &error), nullptr);
  EXPECT_NE(error.find("12345"), std::string::npos);
}

}  // namespace
}  // namespace torqwin::obd
