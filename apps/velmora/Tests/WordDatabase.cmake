# End-to-end checks of velmora dict build, soundex and split.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(worddb_data ${PROJECT_SOURCE_DIR}/Dictionary/Tests/data)
set(worddb_out ${CMAKE_CURRENT_BINARY_DIR}/worddb)
file(MAKE_DIRECTORY ${worddb_out})
set(worddb_home_dir ${CMAKE_CURRENT_BINARY_DIR}/home)
set(worddb_home "--home ${worddb_home_dir}")

# 8 words (the possessive and the word with digits dropped) + 6 from the thesaurus.
# Splitting loads Debian's German hyphenation patterns (seconds): one split only.
velmora_session(worddb
  "build|velmora ${worddb_home} dict build --language de --words ${worddb_data}/german-words.txt --thesaurus ${worddb_data}/german-thesaurus.dat -o ${worddb_out}/WordDB_DE.zvb --json"
  "splitJson|velmora ${worddb_home} dict split Arbeitszimmer --database ${worddb_out}/WordDB_DE.zvb --json"
  "keepCopy|${CMAKE_COMMAND} -E copy ${worddb_out}/WordDB_DE.zvb ${worddb_out}/kept.zvb"
  "brokenThesaurusKeepsOutput|velmora ${worddb_home} dict build --language de --words ${worddb_data}/german-words.txt --thesaurus ${worddb_data}/broken-thesaurus.dat -o ${worddb_out}/WordDB_DE.zvb"
  "outputUnchanged|${CMAKE_COMMAND} -E compare_files ${worddb_out}/WordDB_DE.zvb ${worddb_out}/kept.zvb")
set_tests_properties(velmora.worddb.build PROPERTIES PASS_REGULAR_EXPRESSION "\"rows\": 14")
set_tests_properties(velmora.worddb.splitJson PROPERTIES PASS_REGULAR_EXPRESSION
  "\"parts\": \\[[^]]*\"Arbeits\",[^]]*\"zimmer\"[^]]*\\],[^[]*\"syllables\": \\[[^]]*\"Ar\",[^]]*\"beits\"")
set_tests_properties(velmora.worddb.brokenThesaurusKeepsOutput PROPERTIES PASS_REGULAR_EXPRESSION "thesaurus line 4" WILL_FAIL TRUE)

add_test(NAME velmora.worddb.soundex COMMAND velmora --home ${worddb_home_dir} dict soundex Robert)
set_tests_properties(velmora.worddb.soundex PROPERTIES PASS_REGULAR_EXPRESSION "^r163 163\n$")
add_test(NAME velmora.worddb.soundexCensus COMMAND velmora --home ${worddb_home_dir} dict soundex Phillip --census)
set_tests_properties(velmora.worddb.soundexCensus PROPERTIES PASS_REGULAR_EXPRESSION "^p410 410\n$")
velmora_failing_check(velmora.worddb.unknownLanguage 1 "^velmora: unknown language: xx\n$"
  velmora --home ${worddb_home_dir} dict build --language xx --words ${worddb_data}/german-words.txt -o ${worddb_out}/WordDB_XX.zvb)
velmora_failing_check(velmora.worddb.missingFolder 1 "^velmora: the output folder does not exist: [^\n]*/nowhere\n$"
  velmora --home ${worddb_home_dir} dict build --language de --words ${worddb_data}/german-words.txt -o ${worddb_out}/nowhere/WordDB_DE.zvb)

# The four languages from the installed word lists and thesauri (subsets),
# each file checked against its report; the errors' exit codes and messages.
add_test(NAME velmora.worddb.packages
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/Tests/worddb-packages.sh $<TARGET_FILE:velmora> ${worddb_out}/packages)
add_test(NAME velmora.worddb.soundexNoLetters COMMAND velmora --home ${worddb_home_dir} dict soundex 12)
set_tests_properties(velmora.worddb.soundexNoLetters PROPERTIES PASS_REGULAR_EXPRESSION "^none -1\n$")
