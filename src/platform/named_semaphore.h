// Named semaphore with the semantics the display channel relies on: initial count 1, maximum 1
// (a release while the count is 1 has no effect).
#pragma once

#include <memory>
#include <string>

namespace torqwin::platform {

class NamedSemaphore {
 public:
  ~NamedSemaphore();
  NamedSemaphore(const NamedSemaphore&) = delete;
  NamedSemaphore& operator=(const NamedSemaphore&) = delete;

  // Creates the semaphore with count 1, or opens it when it exists already.
  static std::unique_ptr<NamedSemaphore> Create(const std::string& name, std::string* error = nullptr);
  // Creates the semaphore anew with count 1: one left by a crashed run (which may hold count 0)
  // is removed first. For the one owner of a semaphore.
  static std::unique_ptr<NamedSemaphore> CreateFresh(const std::string& name, std::string* error = nullptr);
  // Opens an existing semaphore.
  static std::unique_ptr<NamedSemaphore> Open(const std::string& name, std::string* error = nullptr);

  // Waits without a time limit.
  bool Wait();
  // Waits at most `timeoutMs` milliseconds; false on time-out.
  bool WaitFor(int timeoutMs);
  // Takes the semaphore only if it is free now.
  bool TryWait();
  // Count +1 unless it is already 1.
  void Release();
  // Current count (0 or 1); for tests and diagnostics.
  int Value() const;
  // Removes the name (the creator does this at exit of tests; the shell keeps it).
  void Unlink();

 private:
  NamedSemaphore() = default;
  static std::unique_ptr<NamedSemaphore> OpenImpl(const std::string& name, bool create, std::string* error);
  void* sem_ = nullptr;
  std::string objectName_;
};

}  // namespace torqwin::platform
