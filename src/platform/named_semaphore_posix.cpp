/*
 * Keeps a POSIX named semaphore that serves as a lock between processes: its count starts at 1,
 * the waits take it, and Release gives it back without passing 1. The three ways to make one end
 * in OpenImpl, which puts the name into the IPC namespace. Destruction closes only this process's
 * handle; the name and its count live on until Unlink.
 */
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/stat.h>

#include "platform/ipc_names.h"
#include "platform/named_semaphore.h"

namespace torqwin::platform {

namespace {
sem_t* AsSem(void* p) { return static_cast<sem_t*>(p); }
}  // namespace

NamedSemaphore::~NamedSemaphore() {
  if (sem_) ::sem_close(AsSem(sem_));
}

std::unique_ptr<NamedSemaphore> NamedSemaphore::Create(const std::string& name, std::string* error) {
  return OpenImpl(name, true, error);
}

std::unique_ptr<NamedSemaphore> NamedSemaphore::CreateFresh(const std::string& name, std::string* error) {
  // Unlinking removes only the name: a process that still has the old semaphore open keeps it and
  // no longer shares a count with this one.
  auto objectName = NamedObjectName(name, error);
  if (!objectName) return nullptr;
  ::sem_unlink(objectName->c_str());
  return OpenImpl(name, true, error);
}

std::unique_ptr<NamedSemaphore> NamedSemaphore::Open(const std::string& name, std::string* error) {
  return OpenImpl(name, false, error);
}

std::unique_ptr<NamedSemaphore> NamedSemaphore::OpenImpl(const std::string& name, bool create, std::string* error) {
  auto objectName = NamedObjectName(name, error);
  if (!objectName) return nullptr;
  // Mode 0600 and count 1 apply only when the semaphore is new; an existing one keeps its present
  // count.
  sem_t* s = create ? ::sem_open(objectName->c_str(), O_CREAT, 0600, 1) : ::sem_open(objectName->c_str(), 0);
  if (s == SEM_FAILED) {
    if (error) *error = "semaphore " + *objectName + ": " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<NamedSemaphore> sem(new NamedSemaphore());
  sem->sem_ = s;
  sem->objectName_ = *objectName;
  return sem;
}

bool NamedSemaphore::Wait() {
  // A signal interrupts the wait with EINTR, which is no failure: wait again.
  while (::sem_wait(AsSem(sem_)) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool NamedSemaphore::WaitFor(int timeoutMs) {
  if (timeoutMs < 0) return Wait();
  timespec deadline;
  ::clock_gettime(CLOCK_REALTIME, &deadline);
  // sem_timedwait takes an absolute time, so a retry after a signal keeps the same end. 1500 ms
  // from 10.7 s gives 11 s and 1200000000 ns, carried to 12.2 s; both parts are below a second, so
  // one carry is enough.
  deadline.tv_sec += timeoutMs / 1000;
  deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  while (::sem_timedwait(AsSem(sem_), &deadline) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool NamedSemaphore::TryWait() {
  while (::sem_trywait(AsSem(sem_)) != 0) {
    // EAGAIN, the count being 0, ends here as false.
    if (errno != EINTR) return false;
  }
  return true;
}

void NamedSemaphore::Release() {
  // Maximum count 1. Only the side that holds the semaphore releases it, so the check and the
  // post do not race with another release.
  int value = 0;
  if (::sem_getvalue(AsSem(sem_), &value) == 0 && value >= 1) return;
  ::sem_post(AsSem(sem_));
}

int NamedSemaphore::Value() const {
  int value = 0;
  ::sem_getvalue(AsSem(sem_), &value);
  return value;
}

void NamedSemaphore::Unlink() { ::sem_unlink(objectName_.c_str()); }

}  // namespace torqwin::platform
