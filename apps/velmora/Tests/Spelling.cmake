# End-to-end checks of velmora dict spell, complete (the checker's completions), learn, forget and learned.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(spelling_home_dir ${CMAKE_CURRENT_BINARY_DIR}/spelling-home)
set(spelling_home "--home ${spelling_home_dir}")

velmora_session(spelling
  "reset|${CMAKE_COMMAND} -E rm -rf ${CMAKE_CURRENT_BINARY_DIR}/spelling-home"
  "misspelled|velmora ${spelling_home} dict spell Velmora --language en_US"
  "learn|velmora ${spelling_home} dict learn Velmora"
  "learnAgain|velmora ${spelling_home} dict learn Pindle"
  "tooLong|velmora ${spelling_home} dict learn Donaudampfschifffahrtsges"
  "learned|velmora ${spelling_home} dict learned --json"
  "acceptedInGerman|velmora ${spelling_home} dict spell Velmora --language de_DE --json"
  "forget|velmora ${spelling_home} dict forget Velmora"
  "forgetUnknown|velmora ${spelling_home} dict forget Velmora"
  "learnedAfter|velmora ${spelling_home} dict learned")
set_tests_properties(velmora.spelling.misspelled PROPERTIES PASS_REGULAR_EXPRESSION "^Velmora: ")
set_tests_properties(velmora.spelling.tooLong PROPERTIES WILL_FAIL TRUE)
set_tests_properties(velmora.spelling.learned PROPERTIES PASS_REGULAR_EXPRESSION "^\\[\n  \"Velmora\",\n  \"Pindle\"\n\\]\n$")
set_tests_properties(velmora.spelling.acceptedInGerman PROPERTIES PASS_REGULAR_EXPRESSION "^\\[\\]\n$")
set_tests_properties(velmora.spelling.forgetUnknown PROPERTIES WILL_FAIL TRUE)
set_tests_properties(velmora.spelling.learnedAfter PROPERTIES PASS_REGULAR_EXPRESSION "^Pindle\n$")

add_test(NAME velmora.spelling.accents COMMAND velmora --home ${spelling_home_dir}-other dict spell "Der Muller" --language de_DE)
set_tests_properties(velmora.spelling.accents PROPERTIES PASS_REGULAR_EXPRESSION "^Muller: Müller")
add_test(NAME velmora.spelling.complete COMMAND velmora --home ${spelling_home_dir}-other dict complete hous --language en_US
         --databases ${CMAKE_CURRENT_BINARY_DIR}/no-word-databases)
set_tests_properties(velmora.spelling.complete PROPERTIES PASS_REGULAR_EXPRESSION "^house\tchecker\t0\n")
velmora_failing_check(velmora.spelling.noDictionary 1 "^velmora: no spelling dictionary for xx_YY\n$"
  velmora --home ${spelling_home_dir}-other dict spell word --language xx_YY)
# A form that keeps the typed ending goes before its stem, nearer as the stem is ("s" and "d" one key off "e").
add_test(NAME velmora.spelling.keptEnding COMMAND velmora --home ${spelling_home_dir}-other dict spell "templats computd" --language en_US)
set_tests_properties(velmora.spelling.keptEnding PROPERTIES PASS_REGULAR_EXPRESSION "^templats: templates, template[^\n]*\ncomputd: computed, compute")
# Hunspell's split of a word whose halves it knows ("dep reacts") ranks
# after a word about as near.
add_test(NAME velmora.spelling.splitAfterWord COMMAND velmora --home ${spelling_home_dir}-other dict spell depreacts --language en_US)
set_tests_properties(velmora.spelling.splitAfterWord PROPERTIES PASS_REGULAR_EXPRESSION "^depreacts: deprecate, ")
# For a word typed in small letters a name goes after every small-letter word
# as near or nearer ("Livy" after "olivine", "Trippe" after "strips"); typed
# with a capital, the ranking stays as it was.
set(spelling_names_db ${CMAKE_CURRENT_BINARY_DIR}/spelling-names-databases)
set(spelling_names_with "--language en_US --databases ${spelling_names_db}")
velmora_session(spellingNames
  "reset|${CMAKE_COMMAND} -E rm -rf ${spelling_home_dir}-names ${spelling_names_db}"
  "databases|${CMAKE_COMMAND} -E make_directory ${spelling_names_db}"
  "build|velmora --home ${spelling_home_dir}-names dict build --language en --words ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/spelling_names_words.txt -o ${spelling_names_db}/WordDB_EN.zvb"
  "livin|velmora --home ${spelling_home_dir}-names dict suggest livin ${spelling_names_with}"
  "strippe|velmora --home ${spelling_home_dir}-names dict suggest strippe ${spelling_names_with}"
  "capitalTyped|velmora --home ${spelling_home_dir}-names dict suggest Strippe ${spelling_names_with}"
  "genuin|velmora --home ${spelling_home_dir}-names dict spell genuin --language en_US")
# ("living", "stripped": a letter left out of an inflection ending.)
set_tests_properties(velmora.spellingNames.livin PROPERTIES PASS_REGULAR_EXPRESSION
  "^liven\t[^\n]*\nliving\t[^\n]*\nlivid\t[^\n]*\n([^\n]*\n)*Livia\t[^\n]*\n([^\n]*\n)*olivine\t[^\n]*\ndivine\t[^\n]*\nLivy\t[^\n]*\n$")
set_tests_properties(velmora.spellingNames.strippe PROPERTIES PASS_REGULAR_EXPRESSION
  "^stripe\t[^\n]*\nstripped\t[^\n]*\nstripper\t[^\n]*\nstriped\t[^\n]*\nstrips\t[^\n]*\nTrippe\t[^\n]*\n$")
set_tests_properties(velmora.spellingNames.capitalTyped PROPERTIES PASS_REGULAR_EXPRESSION
  "^Stripe\t[^\n]*\nStripped\t[^\n]*\nStripper\t[^\n]*\nTrippe\t")
set_tests_properties(velmora.spellingNames.genuin PROPERTIES PASS_REGULAR_EXPRESSION "^genuin: genuine, ")
