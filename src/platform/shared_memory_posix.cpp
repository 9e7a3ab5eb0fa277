/*
 * Creates or opens a named POSIX shared memory object and maps it into the process. Create and
 * Open share OpenImpl, which turns the name into an object name, opens it, checks owner and size,
 * and then maps it. Only the instance that really made the object removes its name.
 */
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ipc_names.h"
#include "platform/shared_memory.h"

namespace torqwin::platform {

SharedMemory::~SharedMemory() {
  if (data_) ::munmap(data_, size_);
  // Unlinking removes just the name; processes that still have the object mapped keep their
  // memory.
  if (owner_) ::shm_unlink(objectName_.c_str());
}

std::unique_ptr<SharedMemory> SharedMemory::Create(const std::string& name, size_t size, std::string* error) {
  return OpenImpl(name, size, true, error);
}

std::unique_ptr<SharedMemory> SharedMemory::Open(const std::string& name, size_t size, std::string* error) {
  return OpenImpl(name, size, false, error);
}

std::unique_ptr<SharedMemory> SharedMemory::OpenImpl(const std::string& name, size_t size, bool create,
                                                     std::string* error) {
  auto objectName = NamedObjectName(name, error);
  if (!objectName) return nullptr;
  bool created = false;
  int fd = -1;
  if (create) {
    // O_EXCL makes the call fail if the object exists, which is how creating is told from joining.
    fd = ::shm_open(objectName->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      created = true;
    } else if (errno == EEXIST) {
      fd = ::shm_open(objectName->c_str(), O_RDWR | O_CLOEXEC, 0600);
    }
  } else {
    fd = ::shm_open(objectName->c_str(), O_RDWR | O_CLOEXEC, 0600);
  }
  if (fd < 0) {
    if (error) *error = "shared memory " + *objectName + ": " + std::strerror(errno);
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid()) {
    if (error) *error = "shared memory " + *objectName + " belongs to another user";
    ::close(fd);
    return nullptr;
  }
  // A new object has size 0 and is grown here, filled with zeros. With size 4096, an existing
  // object of 8192 bytes is left as it is and its first 4096 are mapped. Open never grows one.
  if (static_cast<size_t>(st.st_size) < size) {
    if (!create || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
      if (error) *error = "shared memory " + *objectName + " is smaller than " + std::to_string(size) + " bytes";
      ::close(fd);
      // On failure, withdraw only a name made by this call; an existing object stays for its
      // users.
      if (created) ::shm_unlink(objectName->c_str());
      return nullptr;
    }
  }
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (p == MAP_FAILED) {
    if (error) *error = "mapping " + *objectName + ": " + std::strerror(errno);
    if (created) ::shm_unlink(objectName->c_str());
    return nullptr;
  }
  std::unique_ptr<SharedMemory> m(new SharedMemory());
  m->data_ = static_cast<uint8_t*>(p);
  m->size_ = size;
  m->objectName_ = *objectName;
  m->owner_ = created;
  return m;
}

}  // namespace torqwin::platform
