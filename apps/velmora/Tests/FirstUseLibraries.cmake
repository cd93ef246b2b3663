# End-to-end check that the libraries of network transfers, speech and PDF
# page boxes are loaded by the commands that use them only, and that a
# missing one fails its feature with a message naming it.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
add_test(NAME velmora.firstUseLibraries COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/lazy-libraries.sh
  $<TARGET_FILE:velmora> $<TARGET_FILE:velmora-loopback-serve> ${CMAKE_CURRENT_BINARY_DIR}/first-use-home
  ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/share/letter.txt)
set_tests_properties(velmora.firstUseLibraries PROPERTIES PASS_REGULAR_EXPRESSION "^loaded on first use\n$")
