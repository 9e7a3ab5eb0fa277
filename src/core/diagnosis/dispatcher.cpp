#include "core/diagnosis/dispatcher.h"

#include <utility>

#include "core/common/byte_cursor.h"
#include "core/common/number_text.h"
#include "core/common/request_codes.h"
#include "core/settings/settings_catalogue.h"
#include "core/settings/text_encoding.h"
#include "core/settings/unit_conversion.h"
#include "core/state/session_event.h"
#include "core/state/session_values.h"
#include "core/texts/res_api.h"
#include "platform/crash_handler.h"
#include "platform/process.h"

namespace torqwin::core {

namespace {

constexpr int kMaxRetryDelayMs = 20;
constexpr uint32_t kTextPullOutVci = 62;
constexpr uint32_t kTextOwnLinkEnded = 0x10000610;

// The payload string at `offset`, never read past the buffer.
std::string PayloadString(std::span<const uint8_t> buf, size_t offset) {
  ByteReader r(buf, offset);
  auto s = r.ReadCString();
  return s ? std::string(*s) : std::string();
}

// A standard text-to-double conversion with "." as the decimal point whatever the locale; text
// that is not a number gives 0.
double ToNumber(std::string_view text) { return LeadingDouble(text); }

}  // namespace

RequestDispatcher::RequestDispatcher(DisplayChannel& channel, SessionValues& values, IScreenHost& host,
                                     IMessageBox& messageBox, std::function<void(int)> scheduleRetry)
    : channel_(channel),
      values_(values),
      host_(host),
      messageBox_(messageBox),
      scheduleRetry_(std::move(scheduleRetry)) {}

RequestDispatcher::~RequestDispatcher() { DropPending(); }

void RequestDispatcher::OnDisplayRequest(platform::PendingReply reply) {
  pending_.push_back(std::move(reply));
  Pump();
}

void RequestDispatcher::RetryPending() {
  retryScheduled_ = false;
  Pump();
}

void RequestDispatcher::DropPending() {
  while (!pending_.empty()) {
    pending_.front().Answer(0);
    pending_.pop_front();
  }
}

void RequestDispatcher::Pump() {
  // A request whose handling runs a nested event loop (a modal box) must end before the next
  // one starts: requests are handled one at a time, in order.
  if (dispatching_) {
    if (!pending_.empty() && !retryScheduled_ && scheduleRetry_) {
      retryScheduled_ = true;
      scheduleRetry_(kMaxRetryDelayMs);
    }
    return;
  }
  while (!pending_.empty()) {
    if (!channel_.HasBuffer()) {
      // Without a mapped buffer there is nothing to read: the message is answered and dropped.
      pending_.front().Answer(0);
      pending_.pop_front();
      continue;
    }
    if (!channel_.TryAcquire()) {
      // Still owned, by the diagnostic program or by a screen that has not answered yet.
      if (!retryScheduled_ && scheduleRetry_) {
        retryScheduled_ = true;
        scheduleRetry_(retryDelayMs_);
        retryDelayMs_ = std::min(retryDelayMs_ * 2, kMaxRetryDelayMs);
      }
      return;
    }
    retryDelayMs_ = 1;
    platform::PendingReply reply = std::move(pending_.front());
    pending_.pop_front();
    dispatching_ = true;
    Dispatch(reply);
    dispatching_ = false;
    reply.Answer(1);  // no effect when already answered
  }
}

void RequestDispatcher::Dispatch(platform::PendingReply& reply) {
  // The buffer address is taken anew for every request.
  const std::span<uint8_t> buf = channel_.Buffer();
  const uint8_t code = buf[kOffsetCode];
  platform::SetCrashRequest(code);
  switch (code) {
    case request::kTextById:
      WriteTextAnswer(buf);
      channel_.ReleaseChannel();
      return;
    case request::kDiagnosticInfoText:
      values_.diagnosticInfoText = PayloadString(buf, kOffsetPayload);
      channel_.ReleaseChannel();
      return;
    case request::kVehicleDataDirectory:
      values_.vehicleDataDirectory = PayloadString(buf, kOffsetPayload);
      channel_.ReleaseChannel();
      return;
    case request::kStartOfDiagnosis:
      HandleStart(buf);
      channel_.ReleaseChannel();
      return;
    case request::kEndOfDiagnosis:
      reply.Answer(1);
      HandleEnd();
      return;
    case request::kModalMessage:
      reply.Answer(1);
      HandleModalMessage(buf);
      return;
    default: break;
  }
  const int screenId = ScreenForRequest(code, host_.GetCurrentScreenId());
  if (screenId == 0) {
    channel_.ReleaseChannel();  // ignored code: the buffer is not touched
    return;
  }
  // The semaphore stays held until the screen's SendAnswer.
  reply.Answer(1);
  host_.SwitchScreen(screenId, true);
  // A screen that keeps the request while it is current (playback, recordings) leaves the
  // request to the screen it belongs to.
  host_.LoadRequest(LoaderOfRequest(code));
  NotifySession(values_, MakeSessionEvent(SessionEventKind::Screen, code, host_.CurrentScreenTitle(),
                                          host_.NavigationTrailText()));
}

void RequestDispatcher::HandleStart(std::span<uint8_t> buf) {
  host_.SetNavigationBusy(true);
  ByteReader r(buf, kOffsetPayload);
  r.ReadCString();  // s0 is not used
  auto s1 = r.ReadCString();
  auto s2 = r.ReadCString();
  SessionValues& values = values_;
  values.expectedDatabaseVersion = s1 ? ToNumber(*s1) : 0;
  values.secondStartNumber = s2 ? ToNumber(*s2) : 0;

  const std::string language = settings::Get(settings::kLanguage);
  CResAPI::SetLanguage(language);

  std::string directory = values.vehicleDataDirectory;
  if (!directory.empty() && (directory.back() == '\\' || directory.back() == '/')) directory.pop_back();
  const std::string version = FormatFixed(8.9, 1);

  ByteWriter w(buf, kOffsetPayload);
  w.WriteCString(directory);
  w.WriteCString(language);
  w.WriteCString("");
  w.WriteCString(values.runMode);
  w.WriteU8(static_cast<uint8_t>(GetUnitMode()));
  w.WriteU8(2);
  w.WriteCString(version);
  w.WriteCString(values.recordSwitch);
  w.WriteU8(values.launchFlag ? 1 : 0);
  w.WriteU8(4);
  const size_t length = w.Ok() ? w.Position() : buf.size() - 1;
  buf[kOffsetLength] = static_cast<uint8_t>(length >> 8);
  buf[kOffsetLength + 1] = static_cast<uint8_t>(length);
}

void RequestDispatcher::HandleEnd() {
  NotifySession(values_, MakeSessionEvent(SessionEventKind::End, request::kEndOfDiagnosis, kSessionEndNormal));
  host_.SetNavigationBusy(false);
  values_.diagnosticProcess.reset();
  channel_.ResetDisplayBuffer(host_.MainWindowTitle());
  const bool ownLink = std::exchange(values_.ownLinkProgram, false);
  if (values_.runMode != "1") {
    MessageBoxOptions inform;  // a notice: one button
    inform.buttonCount = 1;
    // A program with its own link used no VCI: there is none to pull out, only its adapter.
    const std::string notice =
        ownLink ? TextOr(kTextOwnLinkEnded, "The diagnosis has ended. The adapter may now be unplugged.")
                : TextOr(kTextPullOutVci, "Operation is completed, please pull out the Tracmon!");
    messageBox_.PopMessage(notice, inform);
  }
  channel_.ReleaseChannel();
  host_.SwitchScreen(screen::kLaunch, true);
}

void RequestDispatcher::HandleModalMessage(std::span<uint8_t> buf) {
  const std::string raw = PayloadString(buf, kOffsetPayload + 2);
  const std::string text = DecodeDatabaseText(raw).value_or(std::string());
  const int button = messageBox_.PopMessage(text);
  NotifySession(values_, MakeSessionEvent(SessionEventKind::Message, request::kModalMessage, text,
                                          button == 1 ? "OK" : "Cancel"));
  // The buffer is read again: the box ran a nested event loop.
  channel_.WriteByteAnswer(2);
  channel_.ReleaseChannel();
}

}  // namespace torqwin::core
