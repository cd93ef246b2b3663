# A key shown as its own text fails the session that showed it, whatever its
# steps said (Tests/missing-texts.sh). Included from apps/velmora/CMakeLists.txt
# inside if(BUILD_TESTING).
add_test(NAME velmora.texts.missingKeyFailsItsSession
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/missing-text-probe.sh $<TARGET_FILE:velmora>
          $<TARGET_FILE_DIR:velmora-app>/Resources ${CMAKE_CURRENT_BINARY_DIR}/missing-text-probe)
set_tests_properties(velmora.texts.missingKeyFailsItsSession PROPERTIES
  PASS_REGULAR_EXPRESSION "a key without a text fails its session" ENVIRONMENT "VELMORA_LOG=0" TIMEOUT 120)
# A check of a command that must fail (velmora_failing_check) fails too when
# the app showed a key without a text on its way to the expected failure,
# from its output or from the record file (Tests/missing-text-failing-check.sh).
add_test(NAME velmora.texts.missingKeyFailsAFailingCheck
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/missing-text-failing-check.sh $<TARGET_FILE:velmora>
          $<TARGET_FILE_DIR:velmora-app>/Resources ${CMAKE_CURRENT_BINARY_DIR}/missing-text-failing-check
          ${PROJECT_SOURCE_DIR}/cmake/CheckCommand.cmake)
set_tests_properties(velmora.texts.missingKeyFailsAFailingCheck PROPERTIES
  PASS_REGULAR_EXPRESSION "a failing check fails on a key without a text" ENVIRONMENT "VELMORA_LOG=0" TIMEOUT 120)
