// The feedback screen's form without its widgets: the typed fields, the vehicle choice from the
// installed vehicles, the attachment list with its 8 MiB limit, the order of the checks before a
// submission and what the form does with the upload's events.
// User-interface thread only.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/records/feedback_report.h"
#include "core/records/feedback_upload.h"

namespace torqwin::core {

class VehicleCatalogue;

struct FeedbackVehicle {
  std::string name;  // shown and written to the report
  std::string code;  // the make's folder name
};

// The installed vehicles of the diagnosis category, each make once, in catalogue order.
std::vector<FeedbackVehicle> InstalledVehicles(const VehicleCatalogue& catalogue);

// The text fields of the form.
enum class FeedbackField : size_t {
  Subject,
  Email,
  EngineType,
  ModelYear,
  Vin,
  VehicleModel,
  OtherInfo,
  Content,
  Attachments,  // full paths joined by "|"
  Count,
};

class FeedbackModel {
 public:
  enum class AttachResult { Unchanged = 1, Set, TooLarge };

  // What Submit leads to: a message and nothing sent, or a submission to start.
  struct SubmitStep {
    std::string message;                       // shown when no submission starts
    std::optional<FeedbackSubmission> submit;  // the form is then disabled at 15 %
  };
  // What the form knows of the world when Submit is pressed.
  struct SubmitContext {
    FtpServerConfig server;
    std::string serialNumber;
    std::string programFolder;
    int currentYear = 0;
    std::time_t now = 0;
    std::string languageCode;
    std::string uiVersion;
  };
  // What the form does with an upload event.
  struct EventResult {
    bool finished = false;
    std::string message;  // to show once finished
  };

  void SetVehicles(std::vector<FeedbackVehicle> vehicles);
  const std::vector<FeedbackVehicle>& Vehicles() const { return vehicles_; }
  // -1 clears the choice.
  void ChooseVehicle(int index);
  int ChosenVehicle() const { return chosen_; }

  void SetField(FeedbackField field, std::string text);
  const std::string& Field(FeedbackField field) const { return fields_[static_cast<size_t>(field)]; }

  // The file dialog's answer: an empty list (Cancel) changes nothing; files adding up to more
  // than 8 MiB (or one that cannot be read) leave the list empty and set the size note.
  AttachResult SelectAttachments(const std::vector<std::string>& paths);
  const std::string& SizeNote() const { return sizeNote_; }

  // The record as the fields hold it (serial number from the context).
  ComplaintRecord Record(const std::string& serialNumber) const;
  // Submit: server set, serial number stored, the checks in order; then the submission.
  SubmitStep Submit(const SubmitContext& context);
  EventResult OnEvent(const FeedbackEvent& event);

  // Empties the nine text fields and the vehicle choice.
  void Clean();

  bool Submitting() const { return submitting_; }
  int Progress() const { return progress_; }  // 0 when the bar is hidden

 private:
  std::vector<FeedbackVehicle> vehicles_;
  int chosen_ = -1;
  std::array<std::string, static_cast<size_t>(FeedbackField::Count)> fields_;
  std::string sizeNote_;
  bool submitting_ = false;
  int progress_ = 0;
};

// The message the form shows for a finished upload.
std::string FeedbackOutcomeMessage(const FeedbackEvent& finished);
// The message for a stored serial number that is empty.
std::string NoSerialNumberMessage();

}  // namespace torqwin::core
