# The app lock against guesses made at once and against the biometric sheet
# that is still up when the right PIN goes in. Included from
# apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
# Forty-one `lock verify` runs at once on one home: only the allowed wrong
# PINs are judged, the right PIN among them is refused during the lock-out.
add_test(NAME velmora.lock.races.guesses
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/lock-races-guess-session.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/lock-races-guess-session)
set_tests_properties(velmora.lock.races.guesses PROPERTIES PASS_REGULAR_EXPRESSION "lock races guess session passed" ENVIRONMENT "VELMORA_LOG=0" TIMEOUT 300)
# The right PIN typed while the Touch ID sheet is up stays an unlock; the
# `biometric` step answers the sheet.
add_test(NAME velmora.lock.races.biometric
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/lock-races-biometric-session.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/lock-races-biometric-session)
set_tests_properties(velmora.lock.races.biometric PROPERTIES PASS_REGULAR_EXPRESSION "lock races biometric session passed" ENVIRONMENT "VELMORA_LOG=0" TIMEOUT 300)
