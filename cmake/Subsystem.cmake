# One helper for every subsystem and platform module: a static library with
# our warning set, and its GoogleTest executable discovered by CTest.
#
#   add_subsystem_library(NAME PlatformFoundation SOURCES a.cpp b.cpp DEPS ICU::uc)
#   add_subsystem_tests(NAME PlatformFoundationTests SOURCES Tests/aTests.cpp
#                       DEPS PlatformFoundation PlatformTesting)
#
# Sources are listed, never globbed. Include paths are rooted at the top of the
# tree ("Platform/Foundation/Values/String.hpp") so a header names its subsystem.

set(VELMORA_WARNINGS -Wall -Wextra -Wshadow -Werror
  # g++ 12 reports false positives inside libstdc++'s own string and vector
  # code once the optimiser inlines it (GCC bugs 105562, 105329); they are
  # only trustworthy in unoptimised builds.
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-maybe-uninitialized;-Wno-restrict;-Wno-stringop-overflow;-Wno-array-bounds;-Wno-stringop-overread;-Wno-free-nonheap-object>)

function(velmora_apply_warnings target)
  target_compile_options(${target} PRIVATE ${VELMORA_WARNINGS})
endfunction()

function(add_subsystem_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  velmora_apply_warnings(${ARG_NAME})
endfunction()

function(add_subsystem_tests)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  if(NOT BUILD_TESTING)
    return()
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  target_compile_definitions(${ARG_NAME} PRIVATE
    TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/Tests/data")
  velmora_apply_warnings(${ARG_NAME})
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 300 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "TZ=UTC")  # the fixture fixes locale and time zone for ICU itself
endfunction()

# Benchmarks print figures; they are built but never run by CTest.
function(add_benchmark)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS})
  velmora_apply_warnings(${ARG_NAME})
endfunction()
