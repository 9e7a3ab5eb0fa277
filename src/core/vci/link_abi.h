/* The binary interface between the shell and the link library "Link.so" ("Link.dll" on
 * Windows), which owns the physical connection to the VCI (serial port, Bluetooth serial port or
 * the VCI's Wi-Fi module).
 *
 * Plain C, so that a link library can be built by any C or C++ compiler: the connection object
 * is a struct whose first member points to a table of six function pointers. The shell calls
 * slots 1 to 5 only; slot 0 is reserved and may be null.
 *
 * Exports (unmangled):
 *   TorqwinLinkConnection* CreatInstance(int reserved);   the shell passes 0
 *   void DestroyInstance(void);
 *
 * CreatInstance returns the library's one connection object (or null); it stays valid until
 * DestroyInstance. All calls come from one thread of the shell, one exchange at a time. No C++
 * exception may leave any of these functions.
 */
#ifndef TORQWIN_CORE_VCI_LINK_ABI_H
#define TORQWIN_CORE_VCI_LINK_ABI_H

#include <stdint.h>

#if defined(_WIN32)
#define TORQWIN_LINK_CALL __cdecl
#define TORQWIN_LINK_EXPORT __declspec(dllexport)
#else
#define TORQWIN_LINK_CALL
#define TORQWIN_LINK_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TorqwinLinkConnection TorqwinLinkConnection;

typedef struct TorqwinLinkTable {
  /* Slot 0: reserved, never called. */
  void(TORQWIN_LINK_CALL* reserved)(TorqwinLinkConnection* self);
  /* Slot 1: makes the connection usable. mode is 100 on the first opening after the library was
   * loaded, 0 on later ones. Non-zero = usable. */
  int32_t(TORQWIN_LINK_CALL* Open)(TorqwinLinkConnection* self, int32_t mode);
  /* Slot 2: sends count bytes. */
  void(TORQWIN_LINK_CALL* Write)(TorqwinLinkConnection* self, const uint8_t* bytes, int32_t count);
  /* Slot 3: non-blocking: copies at most count bytes that have arrived into buffer and returns how
   * many (0 when nothing is there yet). The shell always asks for 1. */
  int32_t(TORQWIN_LINK_CALL* Read)(TorqwinLinkConnection* self, uint8_t* buffer, int32_t count);
  /* Slot 4: ends an exchange that failed (time-out, no usable reply): drops what is pending and
   * releases the medium. */
  void(TORQWIN_LINK_CALL* Abort)(TorqwinLinkConnection* self);
  /* Slot 5: ends an exchange that succeeded and releases the medium. */
  void(TORQWIN_LINK_CALL* Close)(TorqwinLinkConnection* self);
} TorqwinLinkTable;

struct TorqwinLinkConnection {
  const TorqwinLinkTable* table; /* first member: the function table */
};

typedef TorqwinLinkConnection*(TORQWIN_LINK_CALL* TorqwinCreatInstanceFn)(int reserved);
typedef void(TORQWIN_LINK_CALL* TorqwinDestroyInstanceFn)(void);

#define TORQWIN_LINK_CREATE_SYMBOL "CreatInstance"
#define TORQWIN_LINK_DESTROY_SYMBOL "DestroyInstance"

#ifdef __cplusplus
}
#endif

#endif /* TORQWIN_CORE_VCI_LINK_ABI_H */
