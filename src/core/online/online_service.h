// The one way the screens reach the software server: every query call (the store's lists, an
// item's details, the client update check) runs on the service's worker thread, and its answer is
// handed to the owner's thread (the user-interface thread) through the post function.
//
// Calls belong to a group (one per screen or task). Cancel(group) ends what is queued or running
// for it: a running request stops within about a second (libcurl's progress callback reads the
// flag, also while a server sends nothing), and no answer of the group is handed over afterwards.
// Shutdown cancels everything and waits a bounded time for the worker; a worker still inside a
// request then is left to end on its own (it owns what it uses and hands nothing over).
//
// Threads: every member function belongs to the owner's thread; the worker touches only the
// shared queue and calls `post`, which must only queue its closure for the owner's thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/online/server_api.h"

namespace torqwin::core {

// The store's lists of the given store types, combined in that order.
struct SoftListsAnswer {
  std::vector<SoftwareRecord> records;
  std::string error;  // why a list is missing (a refused value, a failed call); empty when all came
};

// The two texts of a store item; the first starts at its first line feed.
struct SoftDetailsAnswer {
  std::string first;
  std::string second;
  std::string error;
};

// The client update check: the own record (Version "0" when there is none) and its content text.
struct ClientCheckAnswer {
  bool configured = false;  // false: no server is set, nothing was sent
  SoftwareRecord own;
  std::string content;
  std::string error;
};

// The first text of an item as the detail page shows it: from its first line feed on (the whole
// text when it holds none).
std::string DetailsFirstText(const std::string& text);

// The check itself (what the worker runs): the own record of iType 4 and its text of flag 2.
ClientCheckAnswer CheckClient(ServerApi& api, std::string_view serialNumber, std::string_view languageCode);

class OnlineService {
 public:
  using Post = std::function<void(std::function<void()>)>;
  static constexpr std::chrono::milliseconds kShutdownLimit{2000};

  explicit OnlineService(Post post);
  ~OnlineService();  // Shutdown(kShutdownLimit)
  OnlineService(const OnlineService&) = delete;
  OnlineService& operator=(const OnlineService&) = delete;

  // A group id not used before.
  static int NewGroup();

  void SoftLists(int group, ServerConfig config, std::string serialNumber, std::string languageCode,
                 std::vector<int> iTypes, std::function<void(SoftListsAnswer)> done);
  void SoftDetails(int group, ServerConfig config, std::string softwareUploadid,
                   std::function<void(SoftDetailsAnswer)> done);
  void ClientCheck(int group, ServerConfig config, std::string serialNumber, std::string languageCode,
                   std::function<void(ClientCheckAnswer)> done);

  // Drops the group's queued calls, stops its running one and every answer not yet handed over.
  void Cancel(int group);
  // True while a call of the group is queued, running or its answer not yet handed over.
  bool Pending(int group) const;
  // True when no worker is inside a call (a cancelled call still ending counts as inside).
  bool Idle() const;
  // Cancels everything and ends the worker; true when it ended within `limit`. Later calls are
  // dropped.
  bool Shutdown(std::chrono::milliseconds limit = kShutdownLimit);

 private:
  struct Shared;
  using Work = std::function<std::function<void()>(ServerApi& api)>;
  void Queue(int group, ServerConfig config, Work work);

  std::shared_ptr<Shared> shared_;
};

}  // namespace torqwin::core
