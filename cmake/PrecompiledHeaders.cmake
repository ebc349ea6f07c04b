# The library headers that nearly every file of a target includes, compiled once for all the targets
# that list the same ones rather than parsed again for each of their files: Qt's headers
# took about half of each window file's compile time, GoogleTest's a tenth of a test file's, JSON's a
# fifth of a command's. Only headers of the system and its libraries are listed, so that a change to
# one of ours recompiles the files that include it and no more.
# The tests' build (Debug) and clang's builds (the fuzz targets') use them: GCC 12 reports false
# -Warray-bounds in std::string's inlined code of optimised builds when the headers come precompiled,
# and -Werror would stop them.
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them (to find a missing #include).

set(VELLICOR_STANDARD_HEADERS
    <algorithm> <chrono> <cstdint> <cstdlib> <cstring> <filesystem> <functional> <map> <memory> <optional>
    <string> <string_view> <unordered_map> <utility> <vector>
    <fcntl.h> <sys/stat.h> <unistd.h>)
set(VELLICOR_TEST_HEADERS ${VELLICOR_STANDARD_HEADERS} <gtest/gtest.h> <thread> <sys/wait.h>)
set(VELLICOR_QT_HEADERS
    <QAction> <QApplication> <QCheckBox> <QDialog> <QHBoxLayout> <QLabel> <QLineEdit> <QMenu>
    <QPlainTextEdit> <QPushButton> <QString> <QTabWidget> <QTimer> <QToolButton> <QVBoxLayout> <QWidget>)

# vellicor_precompile(TARGET KIND): KIND is "standard" (the standard library), "tests" (it and
# GoogleTest), "json" (it and nlohmann's JSON), "qt" (it and Qt Widgets) or "qt-tests" (those and Qt
# Test). The headers of one kind are compiled once, for the first target that asks; the others use
# that target's (the targets of one kind are built with the same flags: test programs, or libraries).
# GCC takes them only where every definition they were compiled with is given the same: a target may
# add definitions of its own, but the first of a kind has none beyond what all of its kind have.
function(vellicor_precompile target kind)
  get_property(first GLOBAL PROPERTY VELLICOR_PRECOMPILED_${kind})
  if(first)
    vellicor_precompile_like(${target} ${first})
    return()
  endif()
  set_property(GLOBAL PROPERTY VELLICOR_PRECOMPILED_${kind} ${target})
  if(kind STREQUAL "standard")
    set(headers ${VELLICOR_STANDARD_HEADERS})
  elseif(kind STREQUAL "tests")
    set(headers ${VELLICOR_TEST_HEADERS})
  elseif(kind STREQUAL "json")
    set(headers ${VELLICOR_STANDARD_HEADERS} <nlohmann/json.hpp>)
  elseif(kind STREQUAL "qt")
    set(headers ${VELLICOR_STANDARD_HEADERS} ${VELLICOR_QT_HEADERS})
  elseif(kind STREQUAL "qt-tests")
    set(headers ${VELLICOR_STANDARD_HEADERS} ${VELLICOR_QT_HEADERS} <QSignalSpy> <QTest>)
  else()
    message(FATAL_ERROR "vellicor_precompile: unknown kind ${kind}")
  endif()
  if(CMAKE_BUILD_TYPE STREQUAL "Debug" OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
endfunction()

# vellicor_precompile_like(TARGET OTHER): TARGET, built with the same flags as OTHER, uses OTHER's.
function(vellicor_precompile_like target other)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug" OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_precompile_headers(${target} REUSE_FROM ${other})
  endif()
endfunction()
