# Installation as a Linux application. Included before the subsystems, which register what they
# install; the package itself (CPack, DEB) is described in TorqwinPackage.cmake.
#
#   <bindir>/torqwin                      the shell
#   <bindir>/torqwin-<tool>               command-line tools (torqwin_install_tool)
#   <datadir>/torqwin/demo/               the program folder template: the demo program folder as
#                                         built (settings, language files, the link library, the
#                                         updater, the demo vehicle below SCAN/)
#   <datadir>/applications/torqwin.desktop, <datadir>/icons/hicolor/*/apps/torqwin.*,
#   <mandir>/man1/torqwin.1.gz
include_guard(GLOBAL)
include(GNUInstallDirs)

# Below the data folder; the shell finds it relative to its own folder (src/platform).
set(TORQWIN_INSTALL_TEMPLATE torqwin/demo)

# Installs a tool under <bindir>: `torqwin_install_tool(<target> [<installed name>])`. The
# installed name defaults to the target's file name; commands of the system start with
# "torqwin-". A tool that belongs in the program folder instead (a viewer, a recorder) is copied
# into ${TORQWIN_DEMO_DIR} by its own CMakeLists.txt and is packaged with the template.
function(torqwin_install_tool target)
  if(ARGC GREATER 1)
    set(name ${ARGV1})
  else()
    set(name $<TARGET_FILE_NAME:${target}>)
  endif()
  install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${name})
endfunction()
