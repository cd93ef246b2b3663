# End-to-end checks of velmora storage: the local storage step by step, and the batch copy and move.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
# velmora storage: one scripted session on a fresh home folder, step by step.
set(storage_home ${CMAKE_CURRENT_BINARY_DIR}/storage-home)
set(storage_steps
  "clean|${CMAKE_COMMAND} -E rm -rf ${storage_home}"
  "mkdir|velmora --home ${storage_home} storage mkdir Notes"
  "put|velmora --home ${storage_home} storage put ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt Notes/a.txt"
  "ls|velmora --home ${storage_home} storage ls Notes --json"
  "cat|velmora --home ${storage_home} storage cat Notes/a.txt"
  "info|velmora --home ${storage_home} storage info Notes/a.txt --json"
  "cp|velmora --home ${storage_home} storage cp Notes/a.txt Notes/b.txt"
  "cpOverExisting|velmora --home ${storage_home} storage cp Notes/a.txt Notes/b.txt"
  "rename|velmora --home ${storage_home} storage rename Notes/b.txt c.txt"
  "mv|velmora --home ${storage_home} storage mv Notes/c.txt d.txt"
  "hostileName|velmora --home ${storage_home} storage cat ../Library/x"
  "missing|velmora --home ${storage_home} storage cat Notes/none.txt"
  "putIntoMissingFolder|velmora --home ${storage_home} storage put ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt none/x.txt"
  "rmDot|velmora --home ${storage_home} storage rm ."
  "rmDotDot|velmora --home ${storage_home} storage rm ./."
  "renameDot|velmora --home ${storage_home} storage rename . Gone"
  "lsKept|velmora --home ${storage_home} storage ls"
  "mkdirDrafts|velmora --home ${storage_home} storage mkdir Drafts"
  "rmSubDot|velmora --home ${storage_home} storage rm Drafts/."
  "lsRepositoryKept|velmora --home ${storage_home} storage ls"
  "rm|velmora --home ${storage_home} storage rm Notes"
  "lsAfter|velmora --home ${storage_home} storage ls")
velmora_session(storage ${storage_steps})
set_tests_properties(velmora.storage.ls PROPERTIES PASS_REGULAR_EXPRESSION "\"name\": \"a.txt\"")
set_tests_properties(velmora.storage.cat PROPERTIES PASS_REGULAR_EXPRESSION "add_executable\\(velmora")
set_tests_properties(velmora.storage.info PROPERTIES PASS_REGULAR_EXPRESSION "\"type\": \"file\"")
set_tests_properties(velmora.storage.cpOverExisting PROPERTIES PASS_REGULAR_EXPRESSION "error 7: Failed to copy file - the destination file already exists")
set_tests_properties(velmora.storage.hostileName PROPERTIES PASS_REGULAR_EXPRESSION "error 0: The path .* lies outside the storage")
set_tests_properties(velmora.storage.missing PROPERTIES PASS_REGULAR_EXPRESSION "error 6: File does not exist")
set_tests_properties(velmora.storage.putIntoMissingFolder PROPERTIES PASS_REGULAR_EXPRESSION "error 4: .*x.txt")
set_tests_properties(velmora.storage.rmDot velmora.storage.rmDotDot PROPERTIES
  PASS_REGULAR_EXPRESSION "velmora: the storage's own folder \\(Documents\\) is never removed")
set_tests_properties(velmora.storage.renameDot PROPERTIES PASS_REGULAR_EXPRESSION "error 0: Failed to rename folder: the storage.*s own folder cannot be changed")
# Each of these is refused: the step fails and says why.
set_tests_properties(velmora.storage.cpOverExisting velmora.storage.hostileName velmora.storage.missing
  velmora.storage.putIntoMissingFolder velmora.storage.rmDot velmora.storage.rmDotDot velmora.storage.renameDot
  PROPERTIES WILL_FAIL TRUE)
set_tests_properties(velmora.storage.lsKept PROPERTIES PASS_REGULAR_EXPRESSION "Notes/.*Repository/")
set_tests_properties(velmora.storage.lsRepositoryKept PROPERTIES PASS_REGULAR_EXPRESSION "^Notes/\nRepository/\n")
set_tests_properties(velmora.storage.lsAfter PROPERTIES PASS_REGULAR_EXPRESSION "d.txt")
# velmora storage cp/mv into a folder: the batch with its conflict rules,
# the terminal prompt answered through stdin, and its failures.
set(batch_home ${CMAKE_CURRENT_BINARY_DIR}/batch-home)
set(batch_previous "")
# velmora_batch_step(NAME STATUS MATCH [INPUT FILE] ARGS…): STATUS is 0 or failure; MATCH a regex of the output.
function(velmora_batch_step name status match)
  cmake_parse_arguments(PARSE_ARGV 3 step "" "INPUT" "")
  set(input)
  if(step_INPUT)
    set(input -DINPUT=${step_INPUT})
  endif()
  add_test(NAME velmora.batch.${name} COMMAND ${CMAKE_COMMAND} -DCOMMAND=$<TARGET_FILE:velmora>
           "-DARGS=--home;${batch_home};${step_UNPARSED_ARGUMENTS}"
           ${input} -DSTATUS=${status} "-DMATCH=${match}" -P ${PROJECT_SOURCE_DIR}/cmake/CheckCommand.cmake)
  set_tests_properties(velmora.batch.${name} PROPERTIES RESOURCE_LOCK velmora-batch-home)
  if(batch_previous)
    set_tests_properties(velmora.batch.${name} PROPERTIES DEPENDS velmora.batch.${batch_previous})
  endif()
  set(batch_previous ${name} PARENT_SCOPE)
endfunction()
add_test(NAME velmora.batch.clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${batch_home})
set(batch_previous clean)
set(batch_file ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt)
velmora_batch_step(mkdirNotes 0 "^$" storage mkdir Notes)
velmora_batch_step(mkdirTarget 0 "^$" storage mkdir Target)
velmora_batch_step(putNotes 0 "^$" storage put ${batch_file} Notes/X.txt)
velmora_batch_step(putTarget 0 "^$" storage put ${batch_file} Target/X.txt)
velmora_batch_step(putY 0 "^$" storage put ${batch_file} Notes/Y.txt)
# In the patterns "." stands for the line ends and the curly quotes.
velmora_batch_step(keepBoth 0 "^Notes/X.txt -> Target/X 1.txt.$" storage cp Notes/X.txt Target --conflict keep-both)
velmora_batch_step(skip 0 "^$" storage cp Notes/X.txt Target --conflict skip)
velmora_batch_step(askOverwrite 0
  "File Already Exists.A file named .*X.txt.* already exists in this folder..  \\[0\\] Cancel.  \\[1\\] Overwrite.  \\[2\\] Keep Both.  \\[3\\] Skip.Choice \\[0-3\\]: x.Please answer with one of the numbers shown..Choice \\[0-3\\]: 1.Notes/X.txt -> Target/X.txt.$"
  INPUT ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/answers_junk_then_overwrite.txt storage cp Notes/X.txt Target)
velmora_batch_step(askWithoutAnswer failure "no answer on standard input" INPUT /dev/null storage mv Notes/X.txt Target)
velmora_batch_step(moveTwo 0 "^Notes/X.txt -> Target/X 2.txt.Notes/Y.txt -> Target/Y.txt.$"
  storage mv Notes/X.txt Notes/Y.txt Target --conflict keep-both)
velmora_batch_step(failureEndsTheBatch failure "Could not copy .*none.txt.*\\(.+\\)" storage cp Notes/none.txt Target --conflict overwrite)
velmora_batch_step(outsideRefused failure "lies outside the storage" storage cp ../escape.txt Target --conflict skip)
velmora_batch_step(manyIntoNoFolder failure "is no folder" storage cp Target/X.txt Target/Y.txt Nowhere)
# A cancel at the busy alert, answered a turn after it shows: the local
# storage has then done the work in hand and its answer is still to come.
# Overwriting: the file set aside goes back under its own name, no backup stays.
set(batch_answers ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/answers_junk_then_overwrite.txt)
file(READ ${batch_answers} batch_answers_text)
string(REGEX REPLACE "\n.*" "" batch_answers_first_line "${batch_answers_text}")
velmora_batch_step(putZ 0 "^$" storage put ${batch_file} Notes/Z.txt)
velmora_batch_step(putTargetZ 0 "^$" storage put ${batch_answers} Target/Z.txt)
velmora_batch_step(cancelOverwrite failure "^Cancelled at Z.txt.velmora: the batch was cancelled.$"
  storage mv Notes/Z.txt Target --conflict overwrite --cancel-at 1)
velmora_batch_step(cancelOverwriteKeptTheFile 0 "^${batch_answers_first_line}" storage cat Target/Z.txt)
velmora_batch_step(cancelOverwriteLeftNoBackup 0 "Z.txt" storage ls Target)
set_tests_properties(velmora.batch.cancelOverwriteLeftNoBackup PROPERTIES FAIL_REGULAR_EXPRESSION "backup")
# A move already done when the cancel came is announced, and the library's
# recents follow the moved file; the next file never starts.
velmora_batch_step(putW 0 "^$" storage put ${batch_file} Notes/W.txt)
velmora_batch_step(putV 0 "^$" storage put ${batch_file} Notes/V.txt)
velmora_batch_step(recentW 0 "^$" recents add Notes/W.txt)
velmora_batch_step(cancelAfterMove failure "^Cancelled at W.txt.Notes/W.txt -> Target/W.txt.velmora: the batch was cancelled.$"
  storage mv Notes/W.txt Notes/V.txt Target --cancel-at 1)
velmora_batch_step(cancelAfterMoveRecents 0 "^Target/W.txt.$" recents)
velmora_batch_step(cancelAfterMoveLeftTheNext 0 "V.txt" storage ls Notes)

# Hostile names in listings, lists, error lines and the log; paths leaving the storage in favourites and recents.
add_test(NAME velmora.storage.hostileNames
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/hostile-names-session.sh $<TARGET_FILE:velmora> ${CMAKE_CURRENT_BINARY_DIR}/hostile-names-home)
set_tests_properties(velmora.storage.hostileNames PROPERTIES PASS_REGULAR_EXPRESSION "hostile names session passed" ENVIRONMENT "VELMORA_LOG=0" TIMEOUT 120)
