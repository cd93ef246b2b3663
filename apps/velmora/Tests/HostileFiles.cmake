# Small files that amplify, made at test time by hostile_files.py and read by
# velmora under a memory cap of 1 GiB: each ends with exit 0 or 1, a refusal
# names its limit in one line and writes nothing.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(hostile_work ${CMAKE_CURRENT_BINARY_DIR}/hostile-files)
# A sanitizer's shadow memory does not fit under a cap of the address space.
set(hostile_cap "")
if(CMAKE_CXX_FLAGS MATCHES "sanitize")
  set(hostile_cap --no-memory-cap)
endif()
foreach(case IN ITEMS epubSpineRepeatsOneChapter epubLongAttribute htmlAlternatingRuns pdfStreamsInflateFar
                      enmlLongStyleAttribute docxTextRunsFillTheBudget odtLongParagraph rtfNestedGroupsAndUnicode
                      epubRunsOnAPage rtfRunsOnAPage)
  add_test(NAME velmora.hostileFiles.${case}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/Tests/hostile_files.py $<TARGET_FILE:velmora>
            ${hostile_work}/${case} ${case} ${hostile_cap})
  # Each takes a few hundred MiB while it runs: not all of them at once.
  set_tests_properties(velmora.hostileFiles.${case} PROPERTIES RESOURCE_LOCK velmora-hostile-files TIMEOUT 3000)
endforeach()
