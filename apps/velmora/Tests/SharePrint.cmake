# End-to-end checks of velmora share print: a text page through the print
# preview (all pages, a range, the current page, a script on the preview and
# its options screen), a PDF preview straight to the print sheet (a damaged
# one fails), and the sheet's three answers. Jobs are spooled into the home's Library/PrintSpool.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(print_data ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/share)
set(print_home ${CMAKE_CURRENT_BINARY_DIR}/share-print-home)
set(print_steps
  "clean|${CMAKE_COMMAND} -E rm -rf ${print_home}"
  "putLetter|velmora --home ${print_home} storage put ${print_data}/letter.txt letter.txt"
  "putLong|velmora --home ${print_home} storage put ${print_data}/long-letter.txt long.txt"
  "makePdf|velmora --home ${print_home} pdf ${print_data}/long-letter.txt -o ${print_home}/Documents/long.pdf"
  "printText|velmora --home ${print_home} share print letter.txt --json"
  "printRange|velmora --home ${print_home} share print long.txt --range 2-3"
  "printCurrent|velmora --home ${print_home} share print long.txt --range current:2 --json"
  "printRangePastEnd|velmora --home ${print_home} share print long.txt --range 90-99"
  "printPdf|velmora --home ${print_home} share print long.pdf --json"
  "putDamagedPdf|velmora --home ${print_home} storage put ${print_data}/damaged.pdf damaged.pdf"
  "printDamagedPdf|velmora --home ${print_home} share print damaged.pdf --json"
  "printScript|velmora --home ${print_home} share print long.txt --script ${print_data}/print-next-page.steps"
  "printScriptCancel|velmora --home ${print_home} share print long.txt --script ${print_data}/print-cancel.steps"
  "printCancelled|velmora --home ${print_home} share print letter.txt --result cancelled"
  "printFailed|velmora --home ${print_home} share print letter.txt --result failed"
  "exportPdf|velmora --home ${print_home} share export long.txt --format pdf --dest long-export --json")
velmora_quiet_session(share-print ${print_steps})
set_tests_properties(velmora.share-print.printText PROPERTIES PASS_REGULAR_EXPRESSION
  "^\\{\"job\":\"[^\"]*/Library/PrintSpool/job-1.pdf\",\"name\":\"letter.txt\",\"pages\":1,\"pageRangeControl\":false\\}\n$")
set_tests_properties(velmora.share-print.printRange PROPERTIES PASS_REGULAR_EXPRESSION "PrintSpool/job-2.pdf\n2 pages\n$")
set_tests_properties(velmora.share-print.printCurrent PROPERTIES PASS_REGULAR_EXPRESSION "\"pages\":1,")
set_tests_properties(velmora.share-print.printPdf PROPERTIES PASS_REGULAR_EXPRESSION "\"name\":\"long.pdf\",\"pages\":[2-9],\"pageRangeControl\":true")
set_tests_properties(velmora.share-print.printScript PROPERTIES PASS_REGULAR_EXPRESSION "\n1 page\n$")
set_tests_properties(velmora.share-print.printScriptCancel velmora.share-print.printCancelled PROPERTIES PASS_REGULAR_EXPRESSION "^cancelled\n$")
set_tests_properties(velmora.share-print.exportPdf PROPERTIES PASS_REGULAR_EXPRESSION "\"path\":\"long-export.pdf\"")
# A damaged PDF is not reported as printed.
set_tests_properties(velmora.share-print.printRangePastEnd velmora.share-print.printFailed
  velmora.share-print.printDamagedPdf PROPERTIES WILL_FAIL TRUE)
