/*
 * Drives the message screen model through a fake channel and checks which buttons a request shows,
 * what a press answers and what it does to the navigation trail. A request is put into the
 * channel's bytes, LoadRequest turns it into slots, text and title, and the answer byte is written
 * at offset 4, either by PressSlot or by the load itself. Request and answer share one buffer, so
 * the tests read the answer back from the same bytes and count releases to see whether one was
 * sent. Slot values and the trail outlive a request, so the order of requests within a test
 * matters.
 */
#include "core/screens/message_model.h"

#include <gtest/gtest.h>

#include "core/common/request_codes.h"
#include "fake_channel.h"

namespace torqwin::core {
namespace {

using test::AppendString;
using test::AppendU16;
using test::FakeChannel;

// Builds the bytes that follow the four-byte header: the type word, then the text, then the title.
// The order matters because nothing in the payload marks where the title begins except the end of
// the text.
std::vector<uint8_t> MessagePayload(uint16_t typeWord, std::string_view text, std::string_view title) {
  std::vector<uint8_t> p;
  AppendU16(p, typeWord);
  AppendString(p, text);
  AppendString(p, title);
  return p;
}

const std::vector<uint8_t> kOneByteAnswerHeader{0x00, 0x05, request::kMessageScreen, 0x00};

// One model serves a whole test, so a second Show meets the slots and values the first one left.
// The channel and the trail must be declared before the model, whose initializer uses them.
class MessageModelTest : public ::testing::Test {
 protected:
  void Show(uint16_t typeWord, std::string_view text = "Text", std::string_view title = "Title") {
    channel.Request(request::kMessageScreen, MessagePayload(typeWord, text, title));
    model.LoadRequest();
  }
  std::vector<bool> Shown() const {
    std::vector<bool> shown;
    for (const auto& s : model.Slots()) shown.push_back(s.shown);
    return shown;
  }
  std::vector<int> Values() const {
    std::vector<int> values;
    for (const auto& s : model.Slots()) values.push_back(s.value);
    return values;
  }

  FakeChannel channel;
  NavigationTrail trail;
  MessageModel model{channel, trail, nullptr};
};

// Each case lists its buttons from slot 0 up, and the number of labels is the number of slots
// expected to show. Type 5 has three labels, so slots 0 to 2 show with values 3, 4 and 2, while
// slots 3 and 4 are hidden yet still enabled.
TEST_F(MessageModelTest, TypesSetTheirButtons) {
  struct Case {
    uint16_t type;
    std::vector<uint32_t> labels;
    std::vector<int> values;
  };
  const Case cases[] = {
      {1, {0x10000000}, {1}},
      {2, {0x10000001}, {2}},
      {3, {0x10000000, 0x10000001}, {1, 2}},
      {4, {0x10000002, 0x10000003}, {3, 4}},
      {5, {0x10000002, 0x10000003, 0x10000001}, {3, 4, 2}},
      {6, {0x10000005, 0x10000001}, {5, 2}},
      {7, {0x10000006, 0x10000005, 0x10000007}, {7, 5, 6}},
      {8, {0x10000007, 0x10000006}, {6, 7}},
      {22, {0x10000009, 0x10000001}, {9, 2}},
      {23, {0x10000008, 0x10000009, 0x10000001}, {8, 9, 2}},
      {25, {0x10000008, 0x1000000E}, {8, 10}},
  };
  // The cases run on the same model, so a type must also hide what the one before it showed: type
  // 8 has two buttons and follows type 7 with three, which leaves slot 2 to be hidden.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Show(c.type);
    EXPECT_EQ(model.MessageType(), c.type);
    for (size_t k = 0; k < kMessageSlots; ++k) {
      const MsgSlot& slot = model.Slots()[k];
      EXPECT_EQ(slot.shown, k < c.labels.size());
      EXPECT_TRUE(slot.enabled);
      if (k < c.labels.size()) {
        EXPECT_EQ(slot.labelId, c.labels[k]);
        EXPECT_EQ(slot.value, c.values[k]);
      }
    }
    EXPECT_EQ(channel.releases, 0);  // waits for a press
  }
}

TEST_F(MessageModelTest, PrintBitAddsAButtonThatAnswersNothing) {
  // 0x0043 is 0x40 plus type 3. The flag is not part of the type, and its button takes the first
  // slot after the type's own two, slot 2.
  Show(0x0043);
  EXPECT_EQ(model.MessageType(), 3);
  EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, false, false}));
  EXPECT_EQ(model.PrintSlot(), 2);
  EXPECT_EQ(model.Slots()[2].labelId, 0x1000000Cu);
  EXPECT_EQ(model.PressSlot(2), MessageModel::PressResult::Print);
  EXPECT_EQ(channel.releases, 0);
  // The Print press left the request open, so OK can still answer it.
  EXPECT_EQ(model.PressSlot(0), MessageModel::PressResult::Answered);
  EXPECT_EQ(channel.At(0, 5), (std::vector<uint8_t>{0x00, 0x05, request::kMessageScreen, 0x00, 0x01}));

  // 0x00C5 is 0x80 plus 0x40 plus 5. Type 5 fills slots 0 to 2, so Print lands in slot 3 and Help
  // in slot 4.
  Show(0x00C5);  // type 5 with Print and Help
  EXPECT_EQ(model.PrintSlot(), 3);
  EXPECT_EQ(model.HelpSlot(), 4);
  EXPECT_EQ(model.PressSlot(4), MessageModel::PressResult::Help);
}

TEST_F(MessageModelTest, TypeZeroAnswersAtOnceWithoutButtons) {
  // Fills the slots first, so that the checks below prove that type 0 clears buttons and values
  // rather than finding them empty.
  Show(3);
  Show(0, "Please wait");
  EXPECT_EQ(Shown(), std::vector<bool>(5, false));
  EXPECT_EQ(Values(), std::vector<int>(5, 0));
  EXPECT_EQ(channel.releases, 1);
  EXPECT_EQ(channel.At(0, 5), (std::vector<uint8_t>{0x00, 0x05, request::kMessageScreen, 0x00, 0x00}));
  EXPECT_EQ(model.Text(), "Please wait");
}

// Type 9 answers while loading, with the value slot 0 holds at that moment. A press cannot answer
// because the request is already released; it leaves 1 in slot 0 for the next type 9 to send and
// disables the button until then.
TEST_F(MessageModelTest, TypeNineIsAcknowledgedByTheNextTypeNine) {
  Show(0);  // slot values cleared
  Show(9);
  EXPECT_EQ(channel.releases, 2);
  EXPECT_EQ(channel.bytes[4], 0x00);
  Show(9);  // no press in between: the same answer
  EXPECT_EQ(channel.bytes[4], 0x00);
  EXPECT_EQ(model.PressSlot(0), MessageModel::PressResult::None);
  EXPECT_EQ(channel.releases, 3);  // the press sends nothing
  EXPECT_FALSE(model.Slots()[0].enabled);
  Show(9);
  EXPECT_EQ(channel.At(0, 5), (std::vector<uint8_t>{0x00, 0x05, request::kMessageScreen, 0x00, 0x01}));
  EXPECT_TRUE(model.Slots()[0].enabled);
}

// The value sent by type 9 may stem from another type: after type 4 it is 3, and after an answered
// press it is 0 because the press cleared the slots.
TEST_F(MessageModelTest, TypeNineAnswersWhatSlotZeroLastHeld) {
  Show(4);  // slot 0 = Yes = 3
  Show(9);
  EXPECT_EQ(channel.bytes[4], 3);
  Show(1);
  model.PressSlot(0);  // OK answers 1, then every value is cleared
  EXPECT_EQ(channel.bytes[4], 1);
  Show(9);
  EXPECT_EQ(channel.bytes[4], 0);
}

TEST_F(MessageModelTest, NoRestoresTheTrailCancelInSlotTwoDoesNot) {
  const std::vector<std::string> systems{"Engine", "ABS"};
  const std::vector<std::string> functions{"Read codes", "Exit"};
  trail.ChooseItem(systems, 1);
  trail.ChooseItem(functions, 1);
  // Cuts the trail from "ABS->Exit" to "ABS" and leaves the longer one to be restored by the press
  // on No.
  trail.StepBack();
  Show(4);
  EXPECT_EQ(model.PressSlot(1), MessageModel::PressResult::Answered);
  EXPECT_EQ(trail.TrailText(), "ABS->Exit");
  EXPECT_EQ(channel.At(0, 5), (std::vector<uint8_t>{0x00, 0x05, request::kMessageScreen, 0x00, 0x04}));

  trail.StepBack();
  Show(5);
  EXPECT_EQ(model.PressSlot(2), MessageModel::PressResult::Answered);
  EXPECT_EQ(trail.TrailText(), "ABS");
  EXPECT_EQ(channel.bytes[4], 2);
}

TEST_F(MessageModelTest, OneAnswerPerRequest) {
  Show(3);
  EXPECT_EQ(model.PressSlot(1), MessageModel::PressResult::Answered);
  // Plants a marker in the answer byte, so a second write would show even if it were not followed
  // by a release.
  channel.bytes[4] = 0x77;
  EXPECT_EQ(model.PressSlot(1), MessageModel::PressResult::None);
  EXPECT_EQ(model.PressSlot(0), MessageModel::PressResult::None);
  EXPECT_EQ(model.PressSlot(3), MessageModel::PressResult::None);  // hidden
  // Slot 7 lies past the five slots and must be refused like a hidden one.
  EXPECT_EQ(model.PressSlot(7), MessageModel::PressResult::None);
  EXPECT_EQ(channel.releases, 1);
  EXPECT_EQ(channel.bytes[4], 0x77);
  EXPECT_EQ(Values(), std::vector<int>(5, 0));  // the slot 0 press still cleared the values
}

// Type 12 sets no buttons of its own, so the three of type 7 stay and slot 1 still answers 5. The
// request remains open until that press.
TEST_F(MessageModelTest, OtherTypesKeepThePreviousButtons) {
  Show(7);
  Show(12);
  EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, false, false}));
  EXPECT_EQ(model.Slots()[1].value, 5);
  EXPECT_EQ(model.PressSlot(1), MessageModel::PressResult::Answered);
  EXPECT_EQ(channel.bytes[4], 5);
}

// A lone line feed becomes a carriage return and line feed, while an existing pair is not doubled,
// so both spellings give the same text.
TEST_F(MessageModelTest, LineBreaksAndTitle) {
  Show(1, "Line one\nLine two", "");
  const std::string lf = model.Text();
  EXPECT_TRUE(model.TitleIsDefault());
  Show(1, "Line one\r\nLine two", "Engine");
  EXPECT_EQ(model.Text(), lf);
  EXPECT_EQ(lf, "Line one\r\nLine two");
  EXPECT_FALSE(model.TitleIsDefault());
  EXPECT_EQ(model.Title(), "Engine");
}

TEST(MessageModelMalformed, CutPayloadsStillShowAndAnswer) {
  struct Case {
    const char* name;
    std::vector<uint8_t> payload;
    std::string text;
    bool answeredAtOnce;
  };
  std::vector<uint8_t> unterminated{0x00, 0x00};
  AppendString(unterminated, "Cut", false);
  const Case cases[] = {
      {"type word only", {0x00, 0x01}, "", false},
      {"half a type word", {0x00}, "", true},  // reads as type 0
      {"text without zero, no title", unterminated, "Cut", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The buffer ends with the payload, so the reader has no bytes beyond it to lean on. Half a
    // type word gives 4 + 1 = 5 bytes, just enough for the five-byte answer that type 0 sends at
    // once.
    FakeChannel channel(4 + c.payload.size());
    channel.Request(request::kMessageScreen, c.payload);
    NavigationTrail trail;
    MessageModel model(channel, trail, nullptr);
    model.LoadRequest();
    EXPECT_EQ(model.Text(), c.text);
    EXPECT_TRUE(model.TitleIsDefault());
    EXPECT_EQ(channel.releases, c.answeredAtOnce ? 1 : 0);
  }
}

// Cancel or No in slot 1 restores the trail that the last Back cut; every other press leaves
// the trail as it is (Cancel in slot 2 included).
TEST_F(MessageModelTest, CancelOrNoInSlotOneRestoresTheTrail) {
  struct Case {
    uint16_t type;
    int slot;
    uint8_t answer;
    bool restores;
  };
  // Neither the slot nor the answer decides alone: answer 2 restores from slot 1 but not from slot
  // 2, and slot 1 restores for answers 2 and 4 but not for 5 or 7.
  const Case cases[] = {
      {3, 1, 2, true},    // OK / Cancel
      {6, 1, 2, true},    // Retry / Cancel
      {22, 1, 2, true},   // Next / Cancel
      {4, 1, 4, true},    // Yes / No
      {5, 1, 4, true},    // Yes / No / Cancel: No
      {5, 2, 2, false},   // Cancel in slot 2
      {23, 2, 2, false},  // Previous / Next / Cancel
      {3, 0, 1, false},   // OK
      {7, 1, 5, false},   // Abort / Retry / Ignore: Retry
      {8, 1, 7, false},   // Ignore / Abort: Abort
  };
  const std::vector<std::string> systems{"Engine", "ABS"};
  const std::vector<std::string> functions{"Read codes", "Exit"};
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + ", slot " + std::to_string(c.slot));
    // The trail is shared by the cases, and a restoring case leaves "ABS->Exit" behind, so each
    // pass builds its trail anew.
    trail.ClearTrail();
    trail.ChooseItem(systems, 1);
    trail.ChooseItem(functions, 1);
    trail.StepBack();  // the backup keeps "ABS->Exit"
    Show(c.type);
    ASSERT_EQ(model.PressSlot(c.slot), MessageModel::PressResult::Answered);
    EXPECT_EQ(channel.bytes[4], c.answer) << "answer byte";
    EXPECT_EQ(trail.TrailText(), c.restores ? "ABS->Exit" : "ABS")
        << (c.restores ? "the press restores the trail" : "the press leaves the trail as it is");
  }
}

}  // namespace
}  // namespace torqwin::core
