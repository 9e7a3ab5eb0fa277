/*
 * Runs the feedback form: it holds the typed fields, the chosen vehicle and the upload state, and
 * decides what each action leads to. Submit gathers the fields into a record, checks it and
 * returns either a message or a submission for the caller to start. The upload's events come back
 * through OnEvent, which moves the progress and ends the submission. submitting_ links the two:
 * set by Submit and cleared by the finishing event, it blocks a second submission in between.
 * chosen_ is -1 or a valid index into vehicles_, which the code reading the vehicle relies on.
 */
#include "core/records/feedback_model.h"

#include <filesystem>
#include <system_error>

#include "core/catalogue/vehicle_catalogue.h"
#include "core/online/store_model.h"
#include "core/texts/res_api.h"

namespace torqwin::core {

namespace {

std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  size_t start = 0;
  // Empty items are dropped: "a||b|" gives a and b, and an empty list gives no items.
  while (start <= list.size()) {
    const size_t bar = list.find('|', start);
    const std::string item = list.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (!item.empty()) items.push_back(item);
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return items;
}

}  // namespace

std::vector<FeedbackVehicle> InstalledVehicles(const VehicleCatalogue& catalogue) {
  std::vector<FeedbackVehicle> out;
  for (size_t i = 0; i < catalogue.VehicleCount(kSlotVehicle); ++i) {
    const VEHICLE_LIST_ITEM* item = catalogue.Vehicle(kSlotVehicle, i);
    // front() below needs at least one name, and an entry without a make has no code to tell it
    // apart by.
    if (item == nullptr || item->names.empty() || item->make.empty()) continue;
    // The first entry of a make supplies the shown name; later entries with the same make are
    // skipped.
    bool known = false;
    for (const FeedbackVehicle& v : out) known = known || v.code == item->make;
    if (!known) out.push_back({item->names.front().name, item->make});
  }
  return out;
}

void FeedbackModel::SetVehicles(std::vector<FeedbackVehicle> vehicles) {
  // The choice is carried over by code, as its index may differ in the new list, and the code is
  // copied before the old list goes. If the new list lacks it, nothing is chosen.
  std::string chosenCode = chosen_ >= 0 ? vehicles_[static_cast<size_t>(chosen_)].code : std::string();
  vehicles_ = std::move(vehicles);
  chosen_ = -1;
  for (size_t i = 0; i < vehicles_.size(); ++i)
    if (!chosenCode.empty() && vehicles_[i].code == chosenCode) chosen_ = static_cast<int>(i);
}

void FeedbackModel::ChooseVehicle(int index) {
  // An index outside the list clears the choice, so Record and SetVehicles can use chosen_ after
  // testing only its sign.
  chosen_ = index >= 0 && static_cast<size_t>(index) < vehicles_.size() ? index : -1;
}

void FeedbackModel::SetField(FeedbackField field, std::string text) {
  // Count is the size of the array, not a field; storing there would write past its end.
  if (field < FeedbackField::Count) fields_[static_cast<size_t>(field)] = std::move(text);
}

FeedbackModel::AttachResult FeedbackModel::SelectAttachments(const std::vector<std::string>& paths) {
  if (paths.empty()) return AttachResult::Unchanged;
  uint64_t total = 0;
  bool readable = true;
  std::string list;
  for (const std::string& path : paths) {
    std::error_code ec;
    // With the error_code argument, a file whose size cannot be read is reported through ec
    // instead of by an exception.
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
      readable = false;
      break;
    }
    total += size;
    if (!list.empty()) list += '|';
    list += path;
  }
  // A total equal to the limit passes. An unreadable file gives the same note and result as a
  // total that is too large, and in both cases the earlier selection is cleared, not kept.
  if (!readable || total > kMaxAttachmentBytes) {
    sizeNote_ = TextOr(kTextFileTooLarge, "The file size cannot exceed 8MB.");
    fields_[static_cast<size_t>(FeedbackField::Attachments)].clear();
    return AttachResult::TooLarge;
  }
  // The note may stem from an earlier refused selection. The new list replaces the old one and
  // does not add to it.
  sizeNote_.clear();
  fields_[static_cast<size_t>(FeedbackField::Attachments)] = std::move(list);
  return AttachResult::Set;
}

ComplaintRecord FeedbackModel::Record(const std::string& serialNumber) const {
  // The attachments are not part of the record; Submit passes them on separately. Without a chosen
  // vehicle its name and code stay unset.
  ComplaintRecord r;
  r.subject = Field(FeedbackField::Subject);
  r.serialNumber = serialNumber;
  if (chosen_ >= 0) {
    r.vehicleName = vehicles_[static_cast<size_t>(chosen_)].name;
    r.vehicleCode = vehicles_[static_cast<size_t>(chosen_)].code;
  }
  r.engineType = Field(FeedbackField::EngineType);
  r.modelYear = Field(FeedbackField::ModelYear);
  r.vin = Field(FeedbackField::Vin);
  r.vehicleModel = Field(FeedbackField::VehicleModel);
  r.otherInfo = Field(FeedbackField::OtherInfo);
  r.email = Field(FeedbackField::Email);
  r.content = Field(FeedbackField::Content);
  return r;
}

FeedbackModel::SubmitStep FeedbackModel::Submit(const SubmitContext& context) {
  SubmitStep step;
  // While an upload runs, the step carries neither a message nor a submission, so pressing Submit
  // again has no effect.
  if (submitting_) return step;
  if (!context.server.Valid()) {
    step.message = TextOr(kTextLoginFailed, "Login server failed!");
    return step;
  }
  if (context.serialNumber.empty()) {
    step.message = NoSerialNumberMessage();
    return step;
  }
  ComplaintRecord record = Record(context.serialNumber);
  // The first check that fails, from server to serial number to form, gives the only message. The
  // model is still unchanged then, so the user can correct the form and submit again.
  const ComplaintCheck check = CheckComplaint(record, context.currentYear);
  if (check != ComplaintCheck::Ok) {
    step.message = ComplaintCheckMessage(check);
    return step;
  }
  FeedbackSubmission s;
  s.record = std::move(record);
  s.attachments = SplitList(Field(FeedbackField::Attachments));
  s.server = context.server;
  s.programFolder = context.programFolder;
  s.recordId = NewRecordId();
  s.when = context.now;
  s.languageCode = context.languageCode;
  s.uiVersion = context.uiVersion;
  step.submit = std::move(s);
  // From here on Submit starts nothing until a finishing event reaches OnEvent, so a submission
  // once returned has to end in such an event even when it fails.
  submitting_ = true;
  progress_ = 15;
  return step;
}

FeedbackModel::EventResult FeedbackModel::OnEvent(const FeedbackEvent& event) {
  EventResult result;
  if (event.kind == FeedbackEvent::Kind::Progress) {
    progress_ = event.percent;
    return result;
  }
  // Anything but a progress event ends the upload. The form is released whatever the outcome, so a
  // failed upload can be sent again with its fields still filled.
  submitting_ = false;
  progress_ = 0;
  result.finished = true;
  result.message = FeedbackOutcomeMessage(event);
  // Only a submission that sent everything clears what the technician typed.
  if (event.outcome == FeedbackEvent::Outcome::Complete) Clean();
  return result;
}

// The vehicle list and the upload state stay as they are; only the user's own entries and the size
// note go.
void FeedbackModel::Clean() {
  for (std::string& f : fields_) f.clear();
  chosen_ = -1;
  sizeNote_.clear();
}

std::string FeedbackOutcomeMessage(const FeedbackEvent& finished) {
  // With failures A and B and the built-in texts, the message reads "upload failed:", A, B and the
  // closing line, each on its own line.
  switch (finished.outcome) {
    case FeedbackEvent::Outcome::Complete: return TextOr(kTextUploadComplete, "upload complete");
    case FeedbackEvent::Outcome::NotConnected:
      return TextOr(kTextUploadFailed, "upload failed") + ": " + finished.error;
    case FeedbackEvent::Outcome::StepsFailed: {
      std::string text = TextOr(kTextUploadFailed, "upload failed") + ":";
      for (const std::string& f : finished.failures) text += "\n" + f;
      text += "\nThe local files are kept; press Submit to send again.";
      return text;
    }
  }
  // Reached only by an outcome that matches none of the cases above.
  return {};
}

std::string NoSerialNumberMessage() {
  return "No VCI serial number is stored: connect the VCI once, then send the feedback.";
}

}  // namespace torqwin::core
