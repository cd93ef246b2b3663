# End-to-end checks of velmora dict languages, language set, accents and
# learn --hour. Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(dictlang_home_dir ${CMAKE_CURRENT_BINARY_DIR}/dictionary-languages-home)
set(dictlang_home "--home ${dictlang_home_dir}")

velmora_session(dictlang
  "reset|${CMAKE_COMMAND} -E rm -rf ${dictlang_home_dir}"
  "first|velmora ${dictlang_home} dict languages --json"
  "set|velmora ${dictlang_home} dict language set de_DE"
  "unknown|velmora ${dictlang_home} dict language set xx_YY"
  "after|velmora ${dictlang_home} dict languages"
  "muller|velmora ${dictlang_home} dict accents Muller --language de_DE"
  "coeur|velmora ${dictlang_home} dict accents coeur --language fr_FR --json"
  "tooLong|velmora ${dictlang_home} dict accents aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa --language fr_FR"
  "hour|velmora ${dictlang_home} dict learn Velmora --hour"
  "learned|velmora ${dictlang_home} dict learned")
foreach(step first set unknown after muller coeur tooLong hour learned)
  set_tests_properties(velmora.dictlang.${step} PROPERTIES ENVIRONMENT "LANG=fr_FR.UTF-8;LC_ALL=;LC_MESSAGES=;LANGUAGE=")
endforeach()
set_tests_properties(velmora.dictlang.first PROPERTIES PASS_REGULAR_EXPRESSION
  "\"activated\": \\[\n    \"fr_FR\"\n  \\],\n  \"best\": \"fr_FR\",\n  \"current\": \"fr_FR\"")
set_tests_properties(velmora.dictlang.set PROPERTIES PASS_REGULAR_EXPRESSION "^de_DE\n$")
set_tests_properties(velmora.dictlang.unknown PROPERTIES WILL_FAIL TRUE)
set_tests_properties(velmora.dictlang.after PROPERTIES PASS_REGULAR_EXPRESSION
  "^current: de_DE \\(Deutsch\\)\nbest: fr_FR \\(Français\\)\nactivated: de_DE fr_FR\n")
set_tests_properties(velmora.dictlang.muller PROPERTIES PASS_REGULAR_EXPRESSION "^Müller\n")
set_tests_properties(velmora.dictlang.coeur PROPERTIES PASS_REGULAR_EXPRESSION "\"cœur\"")
set_tests_properties(velmora.dictlang.tooLong PROPERTIES WILL_FAIL TRUE)
# The empty word goes through the shell: the checker's argument list keeps no empty item.
velmora_failing_check(velmora.dictlang.emptyWord 1 "^velmora: empty word\n$"
  sh -c "'$<TARGET_FILE:velmora>' --home '${dictlang_home_dir}-other' dict accents '' --language fr_FR")
set_tests_properties(velmora.dictlang.hour PROPERTIES PASS_REGULAR_EXPRESSION "^Velmora\n$")
set_tests_properties(velmora.dictlang.learned PROPERTIES PASS_REGULAR_EXPRESSION "^Velmora\n$")
