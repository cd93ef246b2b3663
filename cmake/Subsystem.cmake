# One helper for every subsystem and platform module: a static library with
# our warning set, and its GoogleTest executable discovered by CTest.
#
#   add_subsystem_library(NAME PlatformFoundation SOURCES a.cpp b.cpp DEPS ICU::uc)
#   add_subsystem_tests(NAME PlatformFoundationTests SOURCES Tests/aTests.cpp
#                       DEPS PlatformFoundation PlatformTesting)
#
# Sources are listed, never globbed. Include paths are rooted at the top of the
# tree ("Platform/Foundation/Values/String.hpp") so a header names its module;
# each library exports only the folders it owns (see IncludeRoots.cmake).
# A library without sources (a header-only test helper) becomes an INTERFACE
# library. Which folders a library owns and in which layer it sits is written
# once in scripts/layers.txt; the layering test checks every include against it
# and against the dependencies declared here.
#
# Unity builds: every library, test program and the host compile their sources
# in batches of up to VELMORA_UNITY_BATCH files, one translation unit per
# batch, so headers are parsed and inline code generated once per batch
# instead of once per file (see Unity.cmake). Files of one batch share one
# scope, so scripts/unity-batches groups them at configure time: files that
# define the same file-local name (in an anonymous namespace, `static`, a
# namespace-scope constant or class, a macro) go to different batches, and a
# file with a namespace-scope `using namespace` is compiled on its own. New
# code needs nothing in the common case. When a batch still fails to compile
# (a clash the scan misses, such as a name made ambiguous by another file's
# declaration), give the later file's name a spelling of its own; only where
# renaming would touch much of a file, take it out of the batches:
#   set_source_files_properties(File.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# `-DVELMORA_UNITY=OFF` compiles file by file again (to find a missing
# include that a batch hides).

set(VELMORA_WARNINGS -Wall -Wextra -Wshadow -Werror
  # g++ 12 reports false positives inside libstdc++'s own string and vector
  # code once the optimiser inlines it (GCC bugs 105562, 105329); they are
  # only trustworthy in unoptimised builds.
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-maybe-uninitialized;-Wno-restrict;-Wno-stringop-overflow;-Wno-array-bounds;-Wno-stringop-overread;-Wno-free-nonheap-object>)

include(${CMAKE_CURRENT_LIST_DIR}/Unity.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/IncludeRoots.cmake)

option(VELMORA_PCH "Precompile the heavy, stable headers (standard library, GoogleTest, CLI11, JSON)" ON)

# The standard headers nearly every file of ours pulls in; parsing them is most
# of a translation unit's compile time.
set(VELMORA_PCH_STD <algorithm> <functional> <map> <memory> <optional> <string> <string_view>
  <unordered_map> <utility> <vector>)

function(velmora_apply_warnings target)
  target_compile_options(${target} PRIVATE ${VELMORA_WARNINGS})
endfunction()

# Every library shares one precompiled header and every test executable
# another: a header precompiled per target is 100–150 MB of debug build and
# ten CPU-seconds, forty times over. Sharing is sound because all our targets
# compile with the same flags; the owners below carry the only definitions the
# headers themselves read (GoogleTest's, from linking it).
function(velmora_pch_owner name)
  set(source ${CMAKE_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Generated: owns the shared precompiled header.\n")
  add_library(${name} OBJECT ${source})
  velmora_apply_warnings(${name})
  target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()

# Target-specific headers (CLI11, JSON for the host) give that one target its
# own precompiled header instead.
function(velmora_precompile target)
  if(NOT VELMORA_PCH OR VELMORA_FUZZ)
    return()
  endif()
  if(ARGN)
    target_precompile_headers(${target} PRIVATE ${VELMORA_PCH_STD} ${ARGN})
    return()
  endif()
  if(NOT TARGET VelmoraPch)
    velmora_pch_owner(VelmoraPch ${VELMORA_PCH_STD})
  endif()
  target_precompile_headers(${target} REUSE_FROM VelmoraPch)
endfunction()

# Options for the test programs' own code (their sources and their shared
# precompiled header), after the build type's flags. The ci preset builds
# the libraries and the host optimised but the tests themselves with -O0:
# optimising test code doubles its compile time and finds nothing in the
# code under test.
set(VELMORA_TEST_CODE_FLAGS "" CACHE STRING "Compile options of the test programs' own sources (e.g. -O0)")
separate_arguments(VELMORA_TEST_CODE_OPTIONS UNIX_COMMAND "${VELMORA_TEST_CODE_FLAGS}")

# GoogleTest only, not GoogleMock: every test batch loads the precompiled
# header whole, and GoogleMock's matchers make it a quarter larger for the
# few test files that use them (they include <gmock/gmock.h> themselves).
function(velmora_precompile_tests target)
  if(NOT VELMORA_PCH OR VELMORA_FUZZ)
    return()
  endif()
  if(NOT TARGET VelmoraTestPch)
    velmora_pch_owner(VelmoraTestPch ${VELMORA_PCH_STD} <gtest/gtest.h>)
    target_link_libraries(VelmoraTestPch PRIVATE GTest::gtest)
    target_compile_options(VelmoraTestPch PRIVATE ${VELMORA_TEST_CODE_OPTIONS})
    target_compile_definitions(VelmoraTestPch PRIVATE "TEST_DATA_DIR=ns::testing::testDataDirectory()")
  endif()
  target_precompile_headers(${target} REUSE_FROM VelmoraTestPch)
endfunction()

# Every target of ours is recorded with its folder and its direct
# dependencies, for the layering test (see velmora_write_layering_targets).
function(velmora_record_target target)
  set_property(GLOBAL APPEND PROPERTY VELMORA_TARGETS ${target})
endfunction()

function(add_subsystem_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    add_library(${ARG_NAME} INTERFACE)
    velmora_include_root(${ARG_NAME} INTERFACE ${ARG_NAME})
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  else()
    add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
    velmora_include_root(${ARG_NAME} PUBLIC ${ARG_NAME})
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    velmora_apply_warnings(${ARG_NAME})
    velmora_precompile(${ARG_NAME})
    velmora_unity(${ARG_NAME})
  endif()
  velmora_record_target(${ARG_NAME})
endfunction()

# DATA_DIR names the fixture folder (default Tests/data beside the CMakeLists).
# Tests reach it as TEST_DATA_DIR, an expression giving a std::string (include
# "Platform/Testing/TestData.hpp"). The folder's absolute path lives in one
# generated source per executable, so every other file compiles the same in
# any clone and the compiler cache serves it across clones and work trees.
# The app's text tables, gathered as the app's Resources gathers them: a
# test program's main bundle until a test chooses one of its own, so that a
# screen a test shows has the app's texts, and a key without one fails it
# (Platform/Testing/MissingTextsCheck.hpp).
set(VELMORA_TEST_TEXTS ${CMAKE_BINARY_DIR}/TestTexts)
foreach(table IN ITEMS
    en.lproj/Localizable.json:Editor/Resources de.lproj/Localizable.json:Editor/Resources
    en.lproj/Dockra.json:Dockra/Core/Resources en.lproj/Dictionary.json:Dictionary/Resources
    en.lproj/SystemSearch.json:Shell/Resources)
  string(REPLACE ":" ";" table ${table})
  list(GET table 0 file)
  list(GET table 1 folder)
  get_filename_component(language ${VELMORA_TEST_TEXTS}/${file} DIRECTORY)
  file(MAKE_DIRECTORY ${language})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${file} ${VELMORA_TEST_TEXTS}/${file} SYMBOLIC)
endforeach()

# NOT_LISTED builds the program without handing its tests to CTest (a
# program that a check of its own runs and judges).
function(add_subsystem_tests)
  cmake_parse_arguments(ARG "NOT_LISTED" "NAME;DATA_DIR" "SOURCES;DEPS" ${ARGN})
  if(NOT BUILD_TESTING)
    return()
  endif()
  if(NOT ARG_DATA_DIR)
    set(ARG_DATA_DIR ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data)
  endif()
  set(data_source ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_TestData.cpp)
  file(CONFIGURE OUTPUT ${data_source} CONTENT
"// Generated by the build: where this test executable finds its fixtures.
#include \"Platform/Testing/MissingTextsCheck.hpp\"
#include \"Platform/Testing/TestData.hpp\"
const std::string& ns::testing::testDataDirectory() {
    static const std::string directory = \"@ARG_DATA_DIR@\";
    return directory;
}
// The app's texts; every test of the program fails on a text key shown as its own text.
[[maybe_unused]] static const bool missingTextsChecked = (ns::testing::installMissingTextsCheck(\"@VELMORA_TEST_TEXTS@\"), true);
" @ONLY)
  add_executable(${ARG_NAME} ${ARG_SOURCES} ${data_source})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} PlatformTesting GTest::gtest GTest::gmock)
  target_compile_definitions(${ARG_NAME} PRIVATE "TEST_DATA_DIR=ns::testing::testDataDirectory()")
  velmora_program_include_root(${ARG_NAME})
  velmora_apply_warnings(${ARG_NAME})
  target_compile_options(${ARG_NAME} PRIVATE ${VELMORA_TEST_CODE_OPTIONS})
  velmora_precompile_tests(${ARG_NAME})
  velmora_unity(${ARG_NAME})
  set_source_files_properties(${data_source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  if(ARG_NOT_LISTED)
    velmora_record_target(${ARG_NAME})
    return()
  endif()
  # The tests are listed when CTest starts, not after each link: a build
  # then never waits on running a test program.
  gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "TZ=UTC")  # the fixture fixes locale and time zone for ICU itself
  velmora_record_target(${ARG_NAME})
endfunction()

# Benchmarks print figures; they are built but never run by CTest. CI
# (CI set in the environment) builds only what its tests run, so there they
# are left out of `all`; `--target NAME` still builds one, and every other
# build builds them with the tree.
if(DEFINED ENV{CI})
  set(velmora_benchmarks_default OFF)
else()
  set(velmora_benchmarks_default ON)
endif()
option(VELMORA_BENCHMARKS "Build the benchmarks with the tree" ${velmora_benchmarks_default})

function(add_benchmark)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  if(VELMORA_BENCHMARKS)
    add_executable(${ARG_NAME} ${ARG_SOURCES})
  else()
    add_executable(${ARG_NAME} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  endif()
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS})
  velmora_program_include_root(${ARG_NAME})
  velmora_apply_warnings(${ARG_NAME})
  velmora_record_target(${ARG_NAME})
endfunction()

# Writes, for the layering test, one line per recorded target:
#   NAME<TAB>SOURCE_DIR<TAB>source;source…<TAB>direct dependency;…
function(velmora_write_layering_targets file)
  get_property(targets GLOBAL PROPERTY VELMORA_TARGETS)
  set(lines "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} SOURCE_DIR)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(deps ${target} INTERFACE_LINK_LIBRARIES)
      set(sources "")
    else()
      get_target_property(deps ${target} LINK_LIBRARIES)
      get_target_property(sources ${target} SOURCES)
    endif()
    if(NOT deps)
      set(deps "")
    endif()
    if(NOT sources)
      set(sources "")
    endif()
    string(APPEND lines "${target}\t${dir}\t${sources}\t${deps}\n")
  endforeach()
  file(WRITE ${file} "${lines}")
endfunction()
