# End-to-end checks of velmora dict lookup, suggest and complete, and of
# velmora corpus add and show. Included from apps/velmora/CMakeLists.txt
# inside if(BUILD_TESTING).
set(lookup_home_dir ${CMAKE_CURRENT_BINARY_DIR}/lookup-home)
set(lookup_home "--home ${lookup_home_dir}")
set(lookup_db ${CMAKE_CURRENT_BINARY_DIR}/lookup-databases)
set(lookup_data ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data)
set(lookup_with "--language en_US --databases ${lookup_db}")

velmora_session(lookup
  "reset|${CMAKE_COMMAND} -E rm -rf ${lookup_home_dir} ${lookup_db}"
  "databases|${CMAKE_COMMAND} -E make_directory ${lookup_db}"
  "build|velmora ${lookup_home} dict build --language en --words ${lookup_data}/lookup_words.txt --thesaurus ${lookup_data}/lookup_thesaurus.dat -o ${lookup_db}/WordDB_EN.zvb"
  "corpusAdd|velmora ${lookup_home} corpus add ${lookup_data}/lookup_letter.txt"
  "corpusAddAgain|velmora ${lookup_home} corpus add ${lookup_data}/lookup_letter.txt"
  "corpusShow|velmora ${lookup_home} corpus show --json"
  "full|velmora ${lookup_home} dict lookup house ${lookup_with}"
  "json|velmora ${lookup_home} dict lookup house ${lookup_with} --json"
  "rating|velmora ${lookup_home} dict lookup hosue ${lookup_with} --type rating"
  "nextWords|velmora ${lookup_home} dict lookup like ${lookup_with} --text ${lookup_data}/lookup_letter.txt --at 19"
  "suggest|velmora ${lookup_home} dict suggest housw ${lookup_with}"
  "suggestEnding|velmora ${lookup_home} dict suggest livin ${lookup_with}"
  "suggestInflected|velmora ${lookup_home} dict suggest strippe ${lookup_with}"
  "suggestCompletion|velmora ${lookup_home} dict suggest modul ${lookup_with}"
  "complete|velmora ${lookup_home} dict complete housek ${lookup_with} --device pad"
  "completeJson|velmora ${lookup_home} dict complete housek ${lookup_with} --json"
  "german|velmora ${lookup_home} dict lookup Haus --language de_DE --databases ${lookup_db}"
  "nothingWritten|velmora ${lookup_home} dict languages --json"
  "tooLong|velmora ${lookup_home} dict lookup abcdefghijabcdefghijabcdefghijabcdefghijabcd ${lookup_with}"
  "phrase|velmora ${lookup_home} dict lookup one,two,three,four ${lookup_with}"
  "unknownLanguage|velmora ${lookup_home} dict lookup house --language xx_YY"
  "offsetOutside|velmora ${lookup_home} dict lookup like ${lookup_with} --text ${lookup_data}/lookup_letter.txt --at 1000"
  "unreadable|velmora ${lookup_home} dict lookup like ${lookup_with} --text ${lookup_data}/no-such-file.txt --at 0"
  "damage|${CMAKE_COMMAND} -E copy ${lookup_data}/lookup_letter.txt ${lookup_db}/WordDB_EN.zvb"
  "damaged|velmora ${lookup_home} dict lookup house ${lookup_with}")
foreach(step IN ITEMS corpusShow full json rating nextWords suggest suggestEnding suggestInflected suggestCompletion
                     complete completeJson german nothingWritten)
  set_tests_properties(velmora.lookup.${step} PROPERTIES ENVIRONMENT "LANG=en_US.UTF-8;LC_ALL=;LC_MESSAGES=;LANGUAGE=")
endforeach()
set_tests_properties(velmora.lookup.corpusAdd PROPERTIES PASS_REGULAR_EXPRESSION "^corpus: 92 of [0-9]+ units\n$")
set_tests_properties(velmora.lookup.corpusAddAgain PROPERTIES PASS_REGULAR_EXPRESSION "^corpus: 92 of")
set_tests_properties(velmora.lookup.corpusShow PROPERTIES PASS_REGULAR_EXPRESSION
  "\"lines\": \\[\n    \"Our housekeeper keeps the house tidy.\",\n    \"I like tea. I like coffee. You like tea.\",\n    \"Dear friend,\"\n  \\]")
set_tests_properties(velmora.lookup.full PROPERTIES PASS_REGULAR_EXPRESSION
  "^rating: known\nnext: tidy \\[corpus\\]\nsynonyms: dwelling \\[database\\], home \\[database\\], residence \\[database\\]\ncompletions: [^\n]*household \\[database\\][^\n]*\ncorrections: [^\n]*\nsuffixes: lighthouse \\[database\\], warehouse \\[database\\]\n$")
set_tests_properties(velmora.lookup.json PROPERTIES PASS_REGULAR_EXPRESSION
  "\"rating\": \"known\",\n  \"learned\": false,\n  \"wiktionary\": false,\n  \"lists\": {\n    \"next\": \\[")
set_tests_properties(velmora.lookup.rating PROPERTIES PASS_REGULAR_EXPRESSION "^rating: unknown\n$")
set_tests_properties(velmora.lookup.nextWords PROPERTIES PASS_REGULAR_EXPRESSION "\nnext: coffee \\[text\\]\n")
set_tests_properties(velmora.lookup.suggest PROPERTIES PASS_REGULAR_EXPRESSION "^house\tdatabase\t66\nHouse\tchecker\t55.3333\n")
# Among the first three: a form with a letter left out of its inflection
# ending (the last letter: "living" is a completion too), and a completion
# "dict suggest" keeps, since it lists no completions beside.
set_tests_properties(velmora.lookup.suggestEnding PROPERTIES PASS_REGULAR_EXPRESSION
  "^(living|[^\n]*\nliving|[^\n]*\n[^\n]*\nliving)\t")
set_tests_properties(velmora.lookup.suggestInflected PROPERTIES PASS_REGULAR_EXPRESSION
  "^(stripped|[^\n]*\nstripped|[^\n]*\n[^\n]*\nstripped)\t")
set_tests_properties(velmora.lookup.suggestCompletion PROPERTIES PASS_REGULAR_EXPRESSION
  "^(module|[^\n]*\nmodule|[^\n]*\n[^\n]*\nmodule)\t")
set_tests_properties(velmora.lookup.complete PROPERTIES PASS_REGULAR_EXPRESSION "^housekeeper\tcorpus\t0\nhousekeeping\tchecker\t0\n$")
set_tests_properties(velmora.lookup.completeJson PROPERTIES PASS_REGULAR_EXPRESSION
  "\"word\": \"housekeeper\",\n    \"display\": \"…eeper\",\n    \"source\": \"corpus\",\n    \"score\": 0.0\n")
set_tests_properties(velmora.lookup.german PROPERTIES PASS_REGULAR_EXPRESSION "^rating: ")
# The lookups activated en_US and de_DE on a copy of the settings only.
set_tests_properties(velmora.lookup.nothingWritten PROPERTIES PASS_REGULAR_EXPRESSION
  "\"activated\": \\[\n    \"en_US\"\n  \\]")
set_tests_properties(velmora.lookup.tooLong PROPERTIES WILL_FAIL TRUE PASS_REGULAR_EXPRESSION "velmora: word is too long\n")
set_tests_properties(velmora.lookup.phrase PROPERTIES WILL_FAIL TRUE PASS_REGULAR_EXPRESSION "velmora: phrase > 3 words\n")
set_tests_properties(velmora.lookup.unknownLanguage PROPERTIES WILL_FAIL TRUE PASS_REGULAR_EXPRESSION "velmora: unknown language: xx_YY\n")
set_tests_properties(velmora.lookup.offsetOutside PROPERTIES WILL_FAIL TRUE PASS_REGULAR_EXPRESSION "velmora: offset 1000 is outside the text")
set_tests_properties(velmora.lookup.unreadable PROPERTIES WILL_FAIL TRUE PASS_REGULAR_EXPRESSION "velmora: cannot read ")
set_tests_properties(velmora.lookup.damaged PROPERTIES WILL_FAIL TRUE PASS_REGULAR_EXPRESSION "velmora: damaged word database: .*WordDB_EN.zvb\n")
