# Cross build for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads variant, which gives
# std::thread and std::mutex). Programs are linked statically, so an .exe runs on its own (and
# under Wine) without the compiler's DLLs beside it. The third-party libraries come from
# TORQWIN_MINGW_PREFIX (scripts/mingw-deps.sh builds them from Debian's source packages).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TORQWIN_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TORQWIN_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TORQWIN_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${TORQWIN_MINGW_HOST}-windres)

if(NOT TORQWIN_MINGW_PREFIX AND DEFINED ENV{TORQWIN_MINGW_PREFIX})
  set(TORQWIN_MINGW_PREFIX $ENV{TORQWIN_MINGW_PREFIX})
endif()
# Try-compile projects see the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TORQWIN_MINGW_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${TORQWIN_MINGW_HOST} ${TORQWIN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks only into the prefix, and gives what a static link needs.
if(TORQWIN_MINGW_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${TORQWIN_MINGW_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(PKG_CONFIG_ARGN --static)
set(OPENSSL_USE_STATIC_LIBS TRUE)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Tests run through Wine (gtest_discover_tests and add_test use the emulator).
find_program(TORQWIN_WINE NAMES wine64 wine)
if(TORQWIN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TORQWIN_WINE})
endif()
