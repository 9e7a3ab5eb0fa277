# Build helpers shared by every subsystem.
include_guard(GLOBAL)

set(TORQWIN_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wno-missing-field-initializers)

if(TORQWIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TORQWIN_FUZZ)
  # Coverage instrumentation everywhere, so libFuzzer is guided by the libraries' code too.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fsanitize-coverage-ignorelist=${CMAKE_SOURCE_DIR}/tests/fuzz/coverage-ignore.txt)
  add_link_options(-fsanitize=address,undefined)
endif()

# Headers are included as "platform/x.h", "core/settings/x.h", "ui/frame/x.h".
set(TORQWIN_SRC_ROOT ${CMAKE_SOURCE_DIR}/src)

# A core or platform library: never links Qt, never includes a Qt header.
function(torqwin_core_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${TORQWIN_SRC_ROOT})
  target_compile_options(${name} PRIVATE ${TORQWIN_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY TORQWIN_CORE_TARGETS ${name})
endfunction()

# A Qt Widgets library of the user interface.
function(torqwin_ui_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PUBLIC ${TORQWIN_SRC_ROOT})
  target_compile_options(${name} PRIVATE ${TORQWIN_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Qt6::Widgets)
endfunction()

# A GoogleTest executable registered with CTest. LABELS: core, ui, process, e2e.
function(torqwin_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS;ENV" ${ARGN})
  if(NOT TORQWIN_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${TORQWIN_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${TORQWIN_SRC_ROOT})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE TORQWIN_BUILD_DIR="${CMAKE_BINARY_DIR}"
                                             TORQWIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "${ARG_ENV}"
                       DISCOVERY_TIMEOUT 60)
endfunction()

# A libFuzzer entry point (LLVMFuzzerTestOneInput). With TORQWIN_FUZZ (clang) it becomes a real
# libFuzzer binary, and <build>/fuzz-info/<name> lists its source folder, its seed files and its
# MAX_LEN (the longest input that matters to it, when given) for scripts/fuzz.sh; otherwise it
# is linked with a replay driver that runs a bounded, seeded mutation loop, registered as a CTest
# test so every test run exercises it. The inputs kept in the folder's "regressions" subfolder
# (faults found by fuzzing, minimised) are replayed first.
function(torqwin_fuzz_target name)
  cmake_parse_arguments(ARG "" "MAX_LEN" "SOURCES;DEPS;SEEDS" ${ARGN})
  file(GLOB regressions CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/regressions/*)
  list(SORT regressions)
  if(TORQWIN_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY TORQWIN_FUZZ_TARGETS ${name})
    set(info "dir ${CMAKE_CURRENT_SOURCE_DIR}\n")
    if(ARG_MAX_LEN)
      string(APPEND info "max_len ${ARG_MAX_LEN}\n")
    endif()
    foreach(seed IN LISTS ARG_SEEDS regressions)
      string(APPEND info "seed ${seed}\n")
    endforeach()
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-info/${name} CONTENT "${info}")
  elseif(TORQWIN_BUILD_TESTS)
    add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/fuzz/replay_driver.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    add_test(NAME fuzz.${name} COMMAND ${name} 20000 ${regressions} ${ARG_SEEDS})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS "fuzz")
  endif()
endfunction()

# The folders of src/core from the bottom up (docs/architecture.md, "Folder order"): a file of a
# folder includes headers of its own folder and of the folders before it, never of a folder after
# it. A new folder takes its place in this list.
set(TORQWIN_CORE_FOLDER_ORDER
  common settings texts log vci reports state channel vehicledata recordings sessions screens
  catalogue app wifi setup online diagnosis launch records lookup support)

# Checked on every configure: core libraries stay free of Qt, src/core and src/platform include
# nothing of src/ui, and no core folder includes a folder above it in TORQWIN_CORE_FOLDER_ORDER.
function(torqwin_check_layering)
  get_property(targets GLOBAL PROPERTY TORQWIN_CORE_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(libs)
      foreach(l IN LISTS libs)
        if(l MATCHES "Qt[0-9]*::|Qt[0-9]*(Core|Gui|Widgets)")
          message(FATAL_ERROR "core target ${t} links Qt (${l}); core libraries must not depend on Qt")
        endif()
      endforeach()
    endif()
  endforeach()
  set(order ${TORQWIN_CORE_FOLDER_ORDER})
  set(root ${CMAKE_SOURCE_DIR}/src)
  file(GLOB_RECURSE core_files ${root}/core/*.h ${root}/core/*.cpp ${root}/platform/*.h ${root}/platform/*.cpp)
  set(faults "")
  foreach(f IN LISTS core_files)
    file(RELATIVE_PATH rel ${root} ${f})
    file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|ui/|core/)")
    if(NOT includes)
      continue()
    endif()
    set(own "")
    set(own_index -1)
    if(rel MATCHES "^core/([^/]+)/")
      set(own ${CMAKE_MATCH_1})
      list(FIND order ${own} own_index)
      if(own_index EQUAL -1)
        string(APPEND faults "\n  ${rel}: folder core/${own} is not in TORQWIN_CORE_FOLDER_ORDER (cmake/Torqwin.cmake)")
        continue()
      endif()
    endif()
    foreach(line IN LISTS includes)
      if(line MATCHES "[<\"]Q[A-Za-z]")
        string(APPEND faults "\n  ${rel} includes a Qt header; src/core and src/platform must not use Qt")
      elseif(line MATCHES "\"ui/")
        string(APPEND faults "\n  ${rel}: ${line}: src/core and src/platform must not include the user interface")
      elseif(own AND line MATCHES "\"core/([^/\"]+)/")
        set(other ${CMAKE_MATCH_1})
        list(FIND order ${other} other_index)
        if(other_index EQUAL -1)
          string(APPEND faults "\n  ${rel}: ${line}: core/${other} is not in TORQWIN_CORE_FOLDER_ORDER")
        elseif(other_index GREATER own_index)
          string(APPEND faults "\n  ${rel}: ${line}: core/${own} includes core/${other}, which comes after it in the folder order")
        endif()
      endif()
    endforeach()
  endforeach()
  if(faults)
    message(FATAL_ERROR "layering check failed:${faults}\nFolder order (bottom up): ${order}")
  endif()
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${core_files})
endfunction()

# A program of the program folder that the build also places in the demo program folder as
# <folder>/<name>.exe (the ".exe" names of the system are kept on every platform):
#   torqwin_folder_program(<target> <name> <folder> SOURCES ... DEPS ...)
function(torqwin_folder_program target name folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME "${name}" SUFFIX ".exe")
  target_compile_options(${target} PRIVATE ${TORQWIN_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  add_custom_target(${target}_demo
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TORQWIN_DEMO_DIR}/${folder}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${TORQWIN_DEMO_DIR}/${folder}/${name}.exe
    DEPENDS ${target}
    COMMENT "Copying ${name}.exe into the demo program folder as ${folder}/${name}.exe")
  add_dependencies(torqwin_demo ${target}_demo)
endfunction()
