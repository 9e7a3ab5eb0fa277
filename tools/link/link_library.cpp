// "Link.so": the link library the shell loads at run time. One connection object per loaded
// library, over the medium chosen in "Config.xml" beside the library.
#include <dlfcn.h>
#include <memory>
#include <string>

#include "core/vci/link_abi.h"
#include "link_transport.h"

namespace {

using torqwin::link::Transport;

struct Connection {
  TorqwinLinkConnection base;  // first member: the shell sees a TorqwinLinkConnection*
  std::unique_ptr<Transport> transport;
};

// Reverses the `&g_connection->base` that CreatInstance hands out. The cast holds only while
// `base` sits at offset 0 of Connection.
Connection* self(TorqwinLinkConnection* c) { return reinterpret_cast<Connection*>(c); }

// Exceptions end in each of these entry points because the caller sits behind a C interface. Here
// a failure becomes 0.
int32_t TORQWIN_LINK_CALL linkOpen(TorqwinLinkConnection* c, int32_t mode) {
  try {
    // Mode 100 alone asks for a fresh open; with 0 or 99 the transport gets false.
    return self(c)->transport->open(mode == 100) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

void TORQWIN_LINK_CALL linkWrite(TorqwinLinkConnection* c, const uint8_t* bytes, int32_t count) {
  // A negative count would become a huge size_t in the cast below.
  if (!bytes || count <= 0) return;
  try {
    self(c)->transport->write(bytes, static_cast<size_t>(count));
  } catch (...) {
  }
}

int32_t TORQWIN_LINK_CALL linkRead(TorqwinLinkConnection* c, uint8_t* buffer, int32_t count) {
  if (!buffer || count <= 0) return 0;
  try {
    return static_cast<int32_t>(self(c)->transport->read(buffer, static_cast<size_t>(count)));
  } catch (...) {
    return 0;
  }
}

void TORQWIN_LINK_CALL linkAbort(TorqwinLinkConnection* c) {
  try {
    self(c)->transport->close(true);
  } catch (...) {
  }
}

void TORQWIN_LINK_CALL linkClose(TorqwinLinkConnection* c) {
  try {
    self(c)->transport->close(false);
  } catch (...) {
  }
}

// The entries are positional, so their order must match TorqwinLinkTable.
const TorqwinLinkTable kTable = {nullptr, linkOpen, linkWrite, linkRead, linkAbort, linkClose};

Connection* g_connection = nullptr;

std::string ownFolder() {
  Dl_info info{};
  // The address of a function in this library leads dladdr to the file it was loaded from.
  if (::dladdr(reinterpret_cast<void*>(&linkOpen), &info) == 0 || !info.dli_fname) return "./";
  std::string path = info.dli_fname;
  const auto slash = path.rfind('/');
  // The slash is kept: "/opt/vci/Link.so" gives "/opt/vci/".
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

}  // namespace

extern "C" {

TORQWIN_LINK_EXPORT TorqwinLinkConnection* TORQWIN_LINK_CALL CreatInstance(int /*reserved*/) {
  try {
    // Later calls return the same object, and the configuration is read again only after
    // DestroyInstance.
    if (!g_connection) {
      const auto config = torqwin::link::LoadLinkConfig(ownFolder());
      auto transport = config.transport == "tcp" ? torqwin::link::MakeTcpTransport(config)
                                                 : torqwin::link::MakeSerialTransport(config);
      // Assigned last, so a throw above leaves the pointer null and the next call starts over.
      g_connection = new Connection{{&kTable}, std::move(transport)};
    }
    return &g_connection->base;
  } catch (...) {
    return nullptr;
  }
}

TORQWIN_LINK_EXPORT void TORQWIN_LINK_CALL DestroyInstance(void) {
  try {
    if (g_connection) g_connection->transport->close(true);
  } catch (...) {
  }
  delete g_connection;
  g_connection = nullptr;
}

}  // extern "C"
