# What a Windows build (the `mingw` preset, cmake/mingw-w64-x86_64.cmake) takes: the core, the
# platform layer, the command-line tools and the tests of those. Qt for Windows is not among
# Debian's packages, so the user interface, the Qt tools and their tests stay out; so does the
# demo program folder, which the build assembles by running tools of the build itself.
include_guard(GLOBAL)

# The C runtime's POSIX time functions (localtime_r, gmtime_r), which the core uses.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS)
# The system's interfaces up to Windows 10 are declared (a newer call that an older system lacks
# fails and the code falls back).
add_compile_definitions(_WIN32_WINNT=0x0A00)
# Everything is linked statically: libraries named by pkg-config ("-lpthread") are found as
# static archives, never as the import library of a DLL.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
# libcurl and libarchive are linked statically (their headers default to a DLL).
add_compile_definitions(CURL_STATICLIB LIBARCHIVE_STATIC)

# Units (folders with a CMakeLists.txt, relative to the source folder) a Windows build leaves out,
# each with its reason.
set(TORQWIN_WINDOWS_LEFT_OUT
  tools/link             # the link library's serial and TCP transports are POSIX code (termios, sockets)
  tools/vcisim           # the VCI simulator runs on pseudo-terminals
  tools/posix_io         # the POSIX helpers of the simulators and serial lines (termios, pseudo-terminals)
  tools/screen_recorder  # a Qt program
  tools/dictionary       # a Qt program
  tools/dtc_query        # a Qt program (its core, core/lookup, is built)
  tools/updater          # replaces a running shell with POSIX process calls
  tools/demo_server      # a test server for the Linux tests
  resources              # the demo program folder, written by running vdtool and strres
  tests/core/vci         # talk to the VCI simulator over a pseudo-terminal through the link library
  tests/core/launch      # the same, and a shell script as the diagnostic program
  tests/core/diagnosis   # a shell script as the diagnostic program
  tests/core/catalogue   # read the demo program folder
  tests/core/lookup      # the same
  tests/core/online      # the demo software server, the updater and the demo packages of the Linux build
  tests/core/records     # an FTP server started as a Python process, workshop files of the demo folder
  src/core/support       # the link check lists serial devices through libudev and reads /proc (Linux only)
  tests/core/support     # the same
  tools/obd_maker        # the OBD-II program's adapter line is a termios serial port
  tools/elmsim           # the simulated ELM327 adapter runs on a pseudo-terminal
  tests/tools/obd        # the OBD-II program against that simulator
  tests/core/sessions    # a recorder process made by fork() and killed mid-write
  tests/fuzz/elm_answers         # the OBD-II program's answer parser (tools/obd_maker), left out above
  tests/fuzz/settings_redaction  # core/support, left out above
)

# The subsystems over libcurl and libarchive are built when the prefix has those libraries
# (scripts/mingw-deps.sh builds them); without them they stay out with their tests.
find_path(TORQWIN_WIN_CURL_H curl/curl.h)
find_path(TORQWIN_WIN_ARCHIVE_H archive.h)
if(NOT TORQWIN_WIN_CURL_H OR NOT TORQWIN_WIN_ARCHIVE_H)
  message(STATUS "Windows build without libcurl/libarchive: core/online and core/records are left out")
  list(APPEND TORQWIN_WINDOWS_LEFT_OUT src/core/online src/core/records tests/fuzz/online_json)
endif()

# Drops the units a Windows build leaves out from a list of CMakeLists.txt files.
function(torqwin_windows_units list_var)
  set(kept)
  foreach(f IN LISTS ${list_var})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
    get_filename_component(dir ${rel} DIRECTORY)
    set(out FALSE)
    foreach(left IN LISTS TORQWIN_WINDOWS_LEFT_OUT)
      if(dir STREQUAL left OR dir MATCHES "^${left}/")
        set(out TRUE)
      endif()
    endforeach()
    if(NOT out)
      list(APPEND kept ${f})
    endif()
  endforeach()
  set(${list_var} ${kept} PARENT_SCOPE)
endfunction()
