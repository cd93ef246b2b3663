# End-to-end checks of "velmora stats" and "velmora speak": every figure of
# a small text, the raw numbers, a selection over lines, bad offsets and
# files refused; a German text spoken into a WAV file whose length sox
# measures, its five words with their offsets, and the errors that leave no
# file behind.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(STATS_HOME ${CMAKE_CURRENT_BINARY_DIR}/stats-home)
set(VELMORA_STATS "$<TARGET_FILE:velmora> --home ${STATS_HOME}")
file(MAKE_DIRECTORY ${STATS_HOME})

add_test(NAME velmora.stats.printsEveryFigure COMMAND sh -c
  "printf 'Two words.\\n\\nGr\\303\\274\\303\\237e aus Berlin. Noch ein Satz.\\n' > ${STATS_HOME}/a.txt && ${VELMORA_STATS} stats ${STATS_HOME}/a.txt --at 3")
set_tests_properties(velmora.stats.printsEveryFigure PROPERTIES PASS_REGULAR_EXPRESSION
  "position / words: 3 / 1\ncolumn / line: 3 / 1\npages by lines: 0\\.13\npages by characters: 0\\.03\nparagraphs / non-empty lines: 2 / 2\nlines / sentences: 4 / 3\nwords: 8\ncharacters without line feeds / without white space: 42 / 36\nsize: 50 bytes\nchapter / average paragraph: 10 / 21\nsentence / average sentence: 10 / 14\nreading ease: N/A\ncreated: [^\n]+\nmodified: [^\n]+\n")

add_test(NAME velmora.stats.jsonSelectionOverLines COMMAND sh -c
  "printf 'one\\ntwo\\nthree\\nfour' > ${STATS_HOME}/b.txt && ${VELMORA_STATS} stats ${STATS_HOME}/b.txt --selection 2:10 --json")
set_tests_properties(velmora.stats.jsonSelectionOverLines PROPERTIES PASS_REGULAR_EXPRESSION
  "\"position\": 2,\n  \"words_to_caret\": 3,\n  \"column\": 2,\n  \"line\": 1,\n  \"line_end\": 3,\n  \"pages_by_lines\": 0\\.1,")

velmora_failing_check(velmora.stats.offsetOutsideTheTextFails 1 "^velmora: offset 4 is outside the text \\(0 to 3\\)\n$"
  sh -c "printf 'abc' > ${STATS_HOME}/c.txt && ${VELMORA_STATS} stats ${STATS_HOME}/c.txt --at 4")
velmora_failing_check(velmora.stats.unreadableFileFails 1 "^velmora: cannot read [^\n]*/missing\\.txt: [^\n]*no such file\\.\n$"
  velmora --home ${STATS_HOME} stats ${STATS_HOME}/missing.txt)

# (Short words score above 100 in reading ease: shown as not available.)
# Five words, their UTF-16 offsets in the text, and audio of some length.
add_test(NAME velmora.speak.germanWordsIntoAWaveFile COMMAND sh -c
  "rm -f ${STATS_HOME}/out.wav && ${VELMORA_STATS} speak 'Guten Tag. Wie geht es?' -o ${STATS_HOME}/out.wav --language de_DE --words && soxi -D ${STATS_HOME}/out.wav | awk '{ if ($1 > 0.5) print \"duration ok\" }'")
set_tests_properties(velmora.speak.germanWordsIntoAWaveFile PROPERTIES PASS_REGULAR_EXPRESSION
  "^0\t5\tGuten\n6\t3\tTag\n11\t3\tWie\n15\t4\tgeht\n20\t2\tes\nduration ok\n$")

# Bad input: one line, exit 1, no file left behind (not even a temporary one).
set(SPEAK_ERRORS
  "unknownLanguage|'Hallo.' --language xx_XX"
  "emptyText|''"
  "rateOutOfRange|'Hallo.' --rate 1.5"
  "offsetOutside|'Hallo.' --from 7"
  "onlyBlanks|'   '")
foreach(row IN LISTS SPEAK_ERRORS)
  string(REPLACE "|" ";" parts "${row}")
  list(GET parts 0 name)
  list(GET parts 1 arguments)
  add_test(NAME velmora.speak.${name}Fails COMMAND sh -c
    "rm -rf ${STATS_HOME}/${name} && mkdir -p ${STATS_HOME}/${name} && ${VELMORA_STATS} speak ${arguments} -o ${STATS_HOME}/${name}/out.wav; status=$?; test $status -eq 1 && test -z \"$(ls -A ${STATS_HOME}/${name})\" && echo clean")
  set_tests_properties(velmora.speak.${name}Fails PROPERTIES PASS_REGULAR_EXPRESSION "clean")
endforeach()
add_test(NAME velmora.speak.missingFolderFails COMMAND sh -c
  "${VELMORA_STATS} speak 'Hallo.' -o ${STATS_HOME}/no/such/folder/out.wav; test $? -eq 1 && echo refused")
set_tests_properties(velmora.speak.missingFolderFails PROPERTIES PASS_REGULAR_EXPRESSION "refused")
