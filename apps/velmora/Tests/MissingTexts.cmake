# A key shown as its own text fails the session that showed it, whatever its
# steps said (Tests/missing-texts.sh). Included from apps/velmora/CMakeLists.txt
# inside if(BUILD_TESTING).
add_test(NAME velmora.texts.missingKeyFailsItsSession
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/missing-text-probe.sh $<TARGET_FILE:velmora>
          $<TARGET_FILE_DIR:velmora-app>/Resources ${CMAKE_CURRENT_BINARY_DIR}/missing-text-probe)
set_tests_properties(velmora.texts.missingKeyFailsItsSession PROPERTIES
  PASS_REGULAR_EXPRESSION "a key without a text fails its session" ENVIRONMENT "VELMORA_LOG=0" TIMEOUT 120)
