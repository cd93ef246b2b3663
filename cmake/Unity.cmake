# Unity builds: see the top of Subsystem.cmake for what they are and how a
# clash between two files of one target is fixed.
option(VELMORA_UNITY "Compile each target's sources in batches (unity build)" ON)
set(VELMORA_UNITY_BATCH 16 CACHE STRING "Source files per unity batch")

set(VELMORA_UNITY_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../scripts/unity-batches)

# Batches a target's sources once every source of it is known, at the end of
# the configure step.
function(velmora_unity target)
  if(VELMORA_UNITY AND NOT VELMORA_FUZZ)
    set_property(GLOBAL APPEND PROPERTY VELMORA_UNITY_TARGETS ${target})
  endif()
endfunction()

# CMake's own unity sources include each file by its absolute path, which
# would make every batch differ between two clones and miss the compiler
# cache; scripts/unity-batches writes batches that include their files by
# paths relative to the batch, and keeps files that define the same
# file-local names apart. A file stays out of the batches when it is
# generated, is C, or carries flags of its own.
function(velmora_unity_sources target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(kept "")
  set(batched "")
  foreach(source IN LISTS sources)
    if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(cpp|cc)$")
      list(APPEND kept ${source})
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    set(own_flags "")
    foreach(property SKIP_UNITY_BUILD_INCLUSION GENERATED COMPILE_OPTIONS COMPILE_DEFINITIONS
        SKIP_PRECOMPILE_HEADERS INCLUDE_DIRECTORIES)
      get_source_file_property(value ${path} TARGET_DIRECTORY ${target} ${property})
      if(value)
        set(own_flags ${property})
      endif()
    endforeach()
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${path} in_build_tree)
    if(own_flags OR in_build_tree)
      list(APPEND kept ${source})
    else()
      list(APPEND batched ${path})
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY VELMORA_UNITY_KEPT "${kept}")
  set(${out} "${batched}" PARENT_SCOPE)
endfunction()

function(velmora_unity_all)
  get_property(targets GLOBAL PROPERTY VELMORA_UNITY_TARGETS)
  if(NOT targets)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(manifest ${CMAKE_BINARY_DIR}/Unity/manifest.txt)
  set(result ${CMAKE_BINARY_DIR}/Unity/batches.txt)
  set(lines "")
  foreach(target IN LISTS targets)
    velmora_unity_sources(${target} batched)
    list(LENGTH batched count)
    if(count GREATER 1)
      string(APPEND lines "${target}\t${CMAKE_BINARY_DIR}/Unity/${target}\t${batched}\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${manifest} CONTENT "${lines}")
  execute_process(COMMAND ${Python3_EXECUTABLE} ${VELMORA_UNITY_SCRIPT} --size ${VELMORA_UNITY_BATCH}
      --manifest ${manifest} --result ${result}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "unity-batches failed (${status})")
  endif()
  file(STRINGS ${result} results)
  foreach(line IN LISTS results)
    string(REPLACE "\t" ";" fields "${line}")
    list(POP_FRONT fields target)
    get_target_property(kept ${target} VELMORA_UNITY_KEPT)
    set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${fields})
    # A class of a source file that has a member of a file-local type is
    # only suspicious in a header; a batch includes its files like headers.
    set_source_files_properties(${fields} TARGET_DIRECTORY ${target}
      PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
  endforeach()
  # An edit that brings in a clash shows as a redefinition in its batch until
  # the next configure step groups the files again.
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VELMORA_UNITY_SCRIPT})
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL velmora_unity_all)
