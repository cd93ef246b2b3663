# A second program swaps folders of Documents for links (to the app's
# stores, and out of the home) while the storage commands and the browser
# write in them: nothing reaches through a link, and the stores and the
# folder outside the home stay as they were.
add_executable(velmora-path-swapper Tests/PathSwapper.c)
add_test(NAME velmora.data.pathSwaps
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/path-swaps.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/data-path-swaps-home
          $<TARGET_FILE:velmora-path-swapper>)
set_tests_properties(velmora.data.pathSwaps PROPERTIES PASS_REGULAR_EXPRESSION "path swaps passed" ENVIRONMENT "VELMORA_LOG=0" TIMEOUT 600)
# A file removed while its page is edited is made again by the upload at
# the end of the editing, with the user's text.
add_test(NAME velmora.data.uploadRemoved
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/upload-removed.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/data-upload-removed-home none)
set_tests_properties(velmora.data.uploadRemoved PROPERTIES PASS_REGULAR_EXPRESSION "upload removed session passed" ENVIRONMENT "VELMORA_LOG=0" TIMEOUT 120)
