#include "platform/ipc_names.h"
#include "platform/named_semaphore.h"
#include "platform/win32_util.h"

namespace torqwin::platform {

// A Win32 semaphore with initial count 1 and maximum count 1: a release while the count is 1
// fails with ERROR_TOO_MANY_POSTS and so has no effect. The name goes with its last handle.
NamedSemaphore::~NamedSemaphore() {
  if (sem_) ::CloseHandle(sem_);
}

std::unique_ptr<NamedSemaphore> NamedSemaphore::Create(const std::string& name, std::string* error) {
  return OpenImpl(name, true, error);
}

// A semaphore of a crashed run is gone with that run's handles. One that another process still
// holds open cannot be removed: the owner starting anew makes it free (count 1) instead.
std::unique_ptr<NamedSemaphore> NamedSemaphore::CreateFresh(const std::string& name, std::string* error) {
  auto sem = OpenImpl(name, true, error);
  if (sem) sem->Release();
  return sem;
}

std::unique_ptr<NamedSemaphore> NamedSemaphore::Open(const std::string& name, std::string* error) {
  return OpenImpl(name, false, error);
}

std::unique_ptr<NamedSemaphore> NamedSemaphore::OpenImpl(const std::string& name, bool create, std::string* error) {
  auto objectName = NamedObjectName(name, error);
  if (!objectName) return nullptr;
  const std::wstring wide = win32::Wide(*objectName);
  HANDLE s = create ? ::CreateSemaphoreW(nullptr, 1, 1, wide.c_str())
                    : ::OpenSemaphoreW(SEMAPHORE_MODIFY_STATE | SYNCHRONIZE, FALSE, wide.c_str());
  if (!s) {
    if (error) *error = "semaphore " + *objectName + ": " + win32::LastErrorText();
    return nullptr;
  }
  std::unique_ptr<NamedSemaphore> sem(new NamedSemaphore());
  sem->sem_ = s;
  sem->objectName_ = *objectName;
  return sem;
}

bool NamedSemaphore::Wait() { return ::WaitForSingleObject(sem_, INFINITE) == WAIT_OBJECT_0; }

bool NamedSemaphore::WaitFor(int timeoutMs) {
  if (timeoutMs < 0) return Wait();
  return ::WaitForSingleObject(sem_, static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
}

bool NamedSemaphore::TryWait() { return ::WaitForSingleObject(sem_, 0) == WAIT_OBJECT_0; }

void NamedSemaphore::Release() { ::ReleaseSemaphore(sem_, 1, nullptr); }

int NamedSemaphore::Value() const {
  // The system gives no count without taking it: take it for a moment when it is free.
  if (::WaitForSingleObject(sem_, 0) != WAIT_OBJECT_0) return 0;
  ::ReleaseSemaphore(sem_, 1, nullptr);
  return 1;
}

void NamedSemaphore::Unlink() {}

}  // namespace torqwin::platform
