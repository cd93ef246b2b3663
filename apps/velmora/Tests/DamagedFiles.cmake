# Files damaged on the disk or cut short in the store, and documents that hold
# what a strict reader would not expect: each session ends with an answer or a
# refusal in one line, never a crash, and keeps what can be kept.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(damaged_work ${CMAKE_CURRENT_BINARY_DIR}/damaged-files)

# The dictionary's mapped files with one bit flipped and their dates kept.
add_test(NAME velmora.damaged.wordFiles
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/damaged-word-files.sh $<TARGET_FILE:velmora> ${damaged_work}/word-files
          ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/lookup_words.txt ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/lookup_thesaurus.dat)
set_tests_properties(velmora.damaged.wordFiles PROPERTIES PASS_REGULAR_EXPRESSION "damaged word files passed" TIMEOUT 900
  ENVIRONMENT "LANG=en_US.UTF-8;LC_ALL=;LC_MESSAGES=;LANGUAGE=")
