// The complaint form without a server: the record identifier, the report file's bytes, the
// checks in their order, the attachment limit and the remote folder names.
#include "core/records/feedback_report.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "core/records/feedback_model.h"
#include "core/records/ftp_peer.h"

namespace torqwin::core {
namespace {

using test::ScratchFolder;
using test::WriteBytes;

// Checks the functions that build the identifier, the report text, the check result and the remote
// folder name, then the FeedbackModel that holds the form's fields and its submission state. The
// report and check tests start from FullRecord, which passes the checks for the year 2026, and
// change a few fields, so a different result comes from that change. The SubmitOrder tests call
// Submit on a filled model and then hand it Finished events themselves, in place of a running
// upload.
ComplaintRecord FullRecord() {
  ComplaintRecord r;
  r.subject = "Brakes";
  r.serialNumber = "987654321012";
  r.vehicleName = "Demo Motors";
  r.vehicleCode = "DEMO";
  r.engineType = "1.6 TDI";
  r.modelYear = "2024";
  r.vin = "WVWZZZ1JZXW000001";
  r.vehicleModel = "Golf";
  r.otherInfo = "none";
  r.email = "tech@garage.example.com";
  r.content = "ABS light on.\nCode C0035.";
  return r;
}

TEST(FeedbackReport, RecordIdWritesEachByteAsFourDigits) {
  // Each byte becomes 00 followed by its two lowercase hex digits: 0x7f gives 007f, and eight
  // bytes give 32 characters.
  EXPECT_EQ(MakeRecordId({0x00, 0x01, 0x7f, 0x80, 0xab, 0xcd, 0xef, 0xff}), "00000001007f008000ab00cd00ef00ff");
  const std::string fresh = NewRecordId();
  ASSERT_EQ(fresh.size(), 32u);
  // The value of a fresh identifier is not known here, so its shape is checked: the first two
  // digits of every group of four are 00.
  for (size_t i = 0; i < 32; i += 4) EXPECT_EQ(fresh.substr(i, 2), "00") << fresh;
  EXPECT_EQ(fresh.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(FeedbackReport, FileBytesInOrderWithCrLf) {
  // The spacing is part of the format: some labels have a blank before the colon, others have
  // none, and the end marker starts with a blank. The line feed inside the content arrives as CR
  // LF. The vehicle code is in the record but not in the report.
  const std::string expected =
      "Complaint: \r\n"
      "Guid : 00010002000300040005000600070008\r\n"
      "CreateDate : 202612140130\r\n"
      "SN : 987654321012\r\n"
      "Subject : Brakes\r\n"
      "Email : tech@garage.example.com\r\n"
      "VehicleName: Demo Motors\r\n"
      "EngineType: 1.6 TDI\r\n"
      "ModelYear: 2024\r\n"
      "VIN: WVWZZZ1JZXW000001\r\n"
      "VehicleModel: Golf\r\n"
      "OtherInfo: none\r\n"
      "ComplaintContent Begin : \r\n"
      "ABS light on.\r\nCode C0035."
      "\r\n ComplaintContent End \r\n"
      "LanguageRes: EN\r\n"
      "UIVer: 8.9\r\n"
      "UI Type: Tracmon\r\n";
  EXPECT_EQ(ComplaintReportText(FullRecord(), MakeRecordId({1, 2, 3, 4, 5, 6, 7, 8}), "202612140130", "EN", "8.9"),
            expected);
  EXPECT_EQ(ComplaintFileName("202612140130"), "Complaint202612140130.txt");
}

TEST(FeedbackReport, LineBreaksCannotForgeReportLines) {
  ComplaintRecord r = FullRecord();
  // The subject tries to start a second SN line. In one-line fields CR and LF each turn into one
  // blank, which is why two blanks stand between x and SN. In the content, a lone CR, a lone LF
  // and a CR LF pair each become one CR LF.
  r.subject = "x\r\nSN : 000";
  r.vin = "A\nB";
  r.content = "one\rtwo\r\nthree\nfour";
  const std::string text = ComplaintReportText(r, "id", "202612140130", "EN", "8.9");
  EXPECT_NE(text.find("Subject : x  SN : 000\r\n"), std::string::npos);
  EXPECT_NE(text.find("VIN: A B\r\n"), std::string::npos);
  EXPECT_NE(text.find("Begin : \r\none\r\ntwo\r\nthree\r\nfour\r\n ComplaintContent End"), std::string::npos);
  // Every line break of the file is CR LF, and exactly one line starts with "SN : ".
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      EXPECT_EQ(text[i - 1], '\r') << i;
    }
    if (text[i] == '\r') {
      EXPECT_EQ(text[i + 1], '\n') << i;
    }
  }
  // The first and the last match are at the same place, so there is no second one. The text from
  // the subject does not match, because no line break stands before it.
  EXPECT_EQ(text.find("\r\nSN : "), text.rfind("\r\nSN : "));
}

TEST(FeedbackReport, ChecksInOrder) {
  // The year is handed to the check, so the results do not change with the clock. With 2026 the
  // accepted range runs from 1900 to 2027, next year included.
  const int year = 2026;
  // A change to a full record and the answer expected for it. The lambdas capture nothing, so they
  // convert to the plain function pointer.
  struct Case {
    const char* what;
    void (*change)(ComplaintRecord&);
    ComplaintCheck expected;
  };
  // The cases with two wrong fields fix the order: subject, e-mail, the other starred fields, then
  // the value of the model year. An empty e-mail counts as invalid, not as a missing starred
  // field. A subject of blanks or a content of one line break counts as empty.
  const Case cases[] = {
      {"all filled", [](ComplaintRecord&) {}, ComplaintCheck::Ok},
      {"subject empty", [](ComplaintRecord& r) { r.subject = ""; }, ComplaintCheck::SubjectMissing},
      {"subject blank", [](ComplaintRecord& r) { r.subject = "  "; }, ComplaintCheck::SubjectMissing},
      {"subject before e-mail",
       [](ComplaintRecord& r) {
         r.subject = "";
         r.email = "x";
       },
       ComplaintCheck::SubjectMissing},
      {"e-mail without dot after @", [](ComplaintRecord& r) { r.email = "tech@localhost"; },
       ComplaintCheck::EmailInvalid},
      {"e-mail dotted domain", [](ComplaintRecord& r) { r.email = "a.b-c+d@mail.garage-x.co.uk"; }, ComplaintCheck::Ok},
      {"e-mail two @", [](ComplaintRecord& r) { r.email = "a@b@c.com"; }, ComplaintCheck::EmailInvalid},
      {"e-mail double dot", [](ComplaintRecord& r) { r.email = "a..b@c.com"; }, ComplaintCheck::EmailInvalid},
      {"e-mail trailing dot", [](ComplaintRecord& r) { r.email = "a@c.com."; }, ComplaintCheck::EmailInvalid},
      {"e-mail with blank", [](ComplaintRecord& r) { r.email = "a b@c.com"; }, ComplaintCheck::EmailInvalid},
      {"e-mail empty", [](ComplaintRecord& r) { r.email = ""; }, ComplaintCheck::EmailInvalid},
      {"e-mail before starred",
       [](ComplaintRecord& r) {
         r.email = "bad";
         r.vehicleModel = "";
       },
       ComplaintCheck::EmailInvalid},
      {"no vehicle", [](ComplaintRecord& r) { r.vehicleName = ""; }, ComplaintCheck::StarredMissing},
      {"no model year", [](ComplaintRecord& r) { r.modelYear = ""; }, ComplaintCheck::StarredMissing},
      {"no vehicle model", [](ComplaintRecord& r) { r.vehicleModel = ""; }, ComplaintCheck::StarredMissing},
      {"no content", [](ComplaintRecord& r) { r.content = "\n"; }, ComplaintCheck::StarredMissing},
      {"optional fields empty", [](ComplaintRecord& r) { r.engineType = r.vin = r.otherInfo = ""; },
       ComplaintCheck::Ok},
      {"starred before year",
       [](ComplaintRecord& r) {
         r.modelYear = "99";
         r.content = "";
       },
       ComplaintCheck::StarredMissing},
      {"year 1899", [](ComplaintRecord& r) { r.modelYear = "1899"; }, ComplaintCheck::ModelYearInvalid},
      {"year 1900", [](ComplaintRecord& r) { r.modelYear = "1900"; }, ComplaintCheck::Ok},
      {"year 2019", [](ComplaintRecord& r) { r.modelYear = "2019"; }, ComplaintCheck::Ok},
      {"this year", [](ComplaintRecord& r) { r.modelYear = "2026"; }, ComplaintCheck::Ok},
      {"next year", [](ComplaintRecord& r) { r.modelYear = "2027"; }, ComplaintCheck::Ok},
      {"the year after", [](ComplaintRecord& r) { r.modelYear = "2028"; }, ComplaintCheck::ModelYearInvalid},
      {"year with text", [](ComplaintRecord& r) { r.modelYear = "2019x"; }, ComplaintCheck::ModelYearInvalid},
      {"year signed", [](ComplaintRecord& r) { r.modelYear = "+201"; }, ComplaintCheck::ModelYearInvalid},
      {"year blank inside", [](ComplaintRecord& r) { r.modelYear = " 2019"; }, ComplaintCheck::ModelYearInvalid},
  };
  for (const Case& c : cases) {
    // Each case gets a new record, so one change cannot carry over into the next.
    ComplaintRecord r = FullRecord();
    c.change(r);
    EXPECT_EQ(CheckComplaint(r, year), c.expected) << c.what;
  }
  EXPECT_EQ(ComplaintCheckMessage(ComplaintCheck::EmailInvalid), "Email Invalid");
  EXPECT_EQ(ComplaintCheckMessage(ComplaintCheck::ModelYearInvalid), "Model year * Invalid");
  // The two results share one text, so the message alone does not tell which field is missing.
  EXPECT_EQ(ComplaintCheckMessage(ComplaintCheck::StarredMissing),
            ComplaintCheckMessage(ComplaintCheck::SubjectMissing));
}

TEST(FeedbackReport, RemoteFolderNamesStayOneFolderDeep) {
  // Slashes and backslashes become underscores, and CR and LF are dropped, so a name can neither
  // add a folder level nor start another FTP command. A name that is empty, one dot or two dots
  // becomes a single underscore. "../.." turns into ".._..", which has no separator left and is an
  // ordinary folder name.
  const std::pair<const char*, const char*> cases[] = {
      {"987654321012", "987654321012"},
      {"../..", ".._.."},
      {"..", "_"},
      {".", "_"},
      {"", "_"},
      {"a/b\\c", "a_b_c"},
      {"x\r\nCWD /", "xCWD _"},
      {"Ford Motor", "Ford Motor"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(RemoteFolderName(in), out) << in;
}

TEST(FeedbackModelTest, AttachmentsUpToEightMiB) {
  ScratchFolder dir;
  const std::string a = dir.path() + "a.png";
  const std::string b = dir.path() + "b.jpg";
  // Each file is half the limit, because the limit applies to the sum of the chosen files and not
  // to each one.
  WriteBytes(a, std::string(kMaxAttachmentBytes / 2, 'a'));
  WriteBytes(b, std::string(kMaxAttachmentBytes / 2, 'b'));
  FeedbackModel model;
  EXPECT_EQ(model.SelectAttachments({a, b}), FeedbackModel::AttachResult::Set);  // exactly 8 MiB
  EXPECT_EQ(model.Field(FeedbackField::Attachments), a + "|" + b);
  EXPECT_EQ(model.SelectAttachments({}), FeedbackModel::AttachResult::Unchanged);  // Cancel
  EXPECT_EQ(model.Field(FeedbackField::Attachments), a + "|" + b);

  WriteBytes(b, std::string(kMaxAttachmentBytes / 2 + 1, 'b'));  // one byte over
  // A refused choice also drops the earlier one: the field becomes empty instead of keeping the
  // two paths that fitted before.
  EXPECT_EQ(model.SelectAttachments({a, b}), FeedbackModel::AttachResult::TooLarge);
  EXPECT_EQ(model.Field(FeedbackField::Attachments), "");
  EXPECT_EQ(model.SizeNote(), "The file size cannot exceed 8MB.");
  EXPECT_EQ(model.SelectAttachments({a}), FeedbackModel::AttachResult::Set);
  EXPECT_EQ(model.SizeNote(), "");
  // A file that does not exist gets the same answer as a choice that is too large, and the
  // accepted a.png is dropped as well.
  EXPECT_EQ(model.SelectAttachments({dir.path() + "gone.png"}), FeedbackModel::AttachResult::TooLarge);
  EXPECT_EQ(model.Field(FeedbackField::Attachments), "");
}

// A model and a context that pass every check of Submit, so each test spoils just what it is
// about. The model year is one after currentYear, the last one accepted. Submit returns the data
// to send in step.submit, and these tests start no upload with it.
class SubmitOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    model_.SetVehicles({{"Demo Motors", "DEMO"}, {"Other", "OTHER"}});
    // The index refers to the list set just before, so the vehicles have to come first. Entry 0
    // brings the code DEMO into the submission.
    model_.ChooseVehicle(0);
    model_.SetField(FeedbackField::Subject, "Brakes");
    model_.SetField(FeedbackField::Email, "tech@garage.example.com");
    model_.SetField(FeedbackField::ModelYear, "2027");
    model_.SetField(FeedbackField::VehicleModel, "Golf");
    model_.SetField(FeedbackField::Content, "ABS");
    context_.server.host = "127.0.0.1";
    context_.serialNumber = "987654321012";
    context_.currentYear = 2026;
  }
  FeedbackModel model_;
  FeedbackModel::SubmitContext context_;
};

TEST_F(SubmitOrder, ServerThenSerialNumberThenChecks) {
  // The subject stays empty for the whole test, so the server and serial number messages show that
  // both are looked at before the fields.
  model_.SetField(FeedbackField::Subject, "");
  context_.server.host = "";
  EXPECT_EQ(model_.Submit(context_).message, "Login server failed!");
  context_.server.host = "evil.example/x";  // a host that would change the address
  EXPECT_EQ(model_.Submit(context_).message, "Login server failed!");
  context_.server.host = "127.0.0.1";
  context_.serialNumber = "";
  EXPECT_EQ(model_.Submit(context_).message, NoSerialNumberMessage());
  context_.serialNumber = "987654321012";
  auto step = model_.Submit(context_);
  EXPECT_EQ(step.message, "Please fill in all fields marked with *!");
  // A refused Submit returns no submission and leaves the model idle, so the user can correct the
  // form and submit again.
  EXPECT_FALSE(step.submit);
  EXPECT_FALSE(model_.Submitting());
}

TEST_F(SubmitOrder, StartsAtFifteenAndClearsOnlyWhenComplete) {
  // The field holds the paths joined by a bar, and Submit splits them into a list again.
  model_.SetField(FeedbackField::Attachments, "/x/a.png|/x/b.png");
  auto step = model_.Submit(context_);
  ASSERT_TRUE(step.submit);
  EXPECT_EQ(step.submit->record.vehicleCode, "DEMO");
  EXPECT_EQ(step.submit->attachments, (std::vector<std::string>{"/x/a.png", "/x/b.png"}));
  EXPECT_TRUE(model_.Submitting());
  // The model sets 15 itself at Submit, before it has received any event.
  EXPECT_EQ(model_.Progress(), 15);
  EXPECT_FALSE(model_.Submit(context_).submit);  // a second Submit while running starts nothing

  // A run that ended with failed steps: the message lists them, the model is idle again and the
  // form keeps its content.
  FeedbackEvent failed;
  failed.kind = FeedbackEvent::Kind::Finished;
  failed.outcome = FeedbackEvent::Outcome::StepsFailed;
  failed.failures = {"DEMO_1.dat: Upload failed"};
  auto result = model_.OnEvent(failed);
  EXPECT_TRUE(result.finished);
  EXPECT_NE(result.message.find("DEMO_1.dat: Upload failed"), std::string::npos);
  EXPECT_EQ(result.message.find("upload complete"), std::string::npos);
  EXPECT_FALSE(model_.Submitting());
  EXPECT_EQ(model_.Field(FeedbackField::Subject), "Brakes");  // kept for another Submit
  EXPECT_EQ(model_.ChosenVehicle(), 0);

  ASSERT_TRUE(model_.Submit(context_).submit);
  // The outcome is left at its default, which the model treats as complete.
  FeedbackEvent done;
  done.kind = FeedbackEvent::Kind::Finished;
  EXPECT_EQ(model_.OnEvent(done).message, "upload complete");
  // Count stands after the last field, so the loop visits all of them, the attachments included.
  for (size_t f = 0; f < static_cast<size_t>(FeedbackField::Count); ++f)
    EXPECT_EQ(model_.Field(static_cast<FeedbackField>(f)), "") << f;
  EXPECT_EQ(model_.ChosenVehicle(), -1);
}

}  // namespace
}  // namespace torqwin::core
