# End-to-end checks of velmora pdf and velmora print-options.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(PRINT_DATA ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data)
set(PRINT_WORK ${CMAKE_CURRENT_BINARY_DIR}/print)
# The pdf checks render with nothing stored; the options session stores
# options in a home of its own.
set(PRINT_HOME "--home ${PRINT_WORK}/home")  # one string: split by the session steps and the shell
set(PDF_HOME "--home ${PRINT_WORK}/pdfhome")
file(MAKE_DIRECTORY ${PRINT_WORK})
set(VELMORA $<TARGET_FILE:velmora>)
# Text measures the same on every machine with the tests' font choice.
set(PRINT_FONTS FONTCONFIG_FILE=${PROJECT_SOURCE_DIR}/Platform/Graphics/Testing/fonts.conf)
# 600 short lines: several pages at any line length.
set(PRINT_LONG ${PRINT_WORK}/long.txt)
set(MAKE_LONG "seq 1 600 | sed 's/^/Line number /' > ${PRINT_LONG}")

add_test(NAME velmora.pdfWritesThePages COMMAND sh -c
  "${VELMORA} ${PDF_HOME} pdf ${PRINT_DATA}/styled_sample.md -o ${PRINT_WORK}/sample.pdf && pdfinfo ${PRINT_WORK}/sample.pdf | grep -q '^Pages: *1$' && pdftotext -raw ${PRINT_WORK}/sample.pdf - | grep -q -- '- 1 / 1 -'")
set_tests_properties(velmora.pdfWritesThePages PROPERTIES PASS_REGULAR_EXPRESSION "(^|\n)1 pages\n")

# Page 2 alone, its footer with the total; clamped line length and margin.
add_test(NAME velmora.pdfRangeAndJson COMMAND sh -c
  "${MAKE_LONG} && ${VELMORA} ${PDF_HOME} pdf ${PRINT_LONG} -o ${PRINT_WORK}/page2.pdf --range 2-2 --chars-per-line 200 --margin 80 --json && pdfinfo ${PRINT_WORK}/page2.pdf | grep -q '^Pages: *1$' && pdftotext -raw ${PRINT_WORK}/page2.pdf - | grep -q -- '- 2 / '")
set_tests_properties(velmora.pdfRangeAndJson PROPERTIES PASS_REGULAR_EXPRESSION
  "\"written\": 1,[^}]*\"charsPerLine\": 140,[^}]*\"margin\": 50")

# The footer of page 3 by flags: name|flags|a line pdftotext must show ('' for no footer at all).
set(PDF_FOOTER_CASES
  "totals||- 3 / [0-9]+ -"
  "noTotals|--no-totals|- 3 -"
  "noNumbers|--no-page-numbers --no-totals|")
foreach(case IN LISTS PDF_FOOTER_CASES)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 flags)
  list(GET parts 2 footer)
  set(out ${PRINT_WORK}/footer-${name}.pdf)
  if(footer)
    set(check "pdftotext -raw -f 3 -l 3 ${out} - | tr -d '\\f' | grep -Eqx -- '${footer}'")
  else()
    set(check "! pdftotext -raw ${out} - | tr -d '\\f' | grep -Eq -- '^- [0-9]'")
  endif()
  add_test(NAME velmora.pdfFooter.${name} COMMAND sh -c
    "${MAKE_LONG}.${name} && ${VELMORA} ${PDF_HOME} pdf ${PRINT_LONG}.${name} -o ${out} --chars-per-line 30 ${flags} && ${check}")
  list(APPEND PRINT_PDF_TESTS velmora.pdfFooter.${name})
endforeach()

# Every line of a many-page text comes back once, in order.
add_test(NAME velmora.pdfKeepsTheWholeTextInOrder COMMAND sh -c
  "${MAKE_LONG}.order && ${VELMORA} ${PDF_HOME} pdf ${PRINT_LONG}.order -o ${PRINT_WORK}/order.pdf --chars-per-line 40 --no-page-numbers && pdftotext -raw ${PRINT_WORK}/order.pdf - | tr -d '\\f' | grep -v '^$' | cmp -s - ${PRINT_LONG}.order")

add_test(NAME velmora.pdfRangePastTheEndWritesNothing COMMAND sh -c
  "rm -f ${PRINT_WORK}/none.pdf; ! ${VELMORA} ${PDF_HOME} pdf ${PRINT_DATA}/styled_sample.md -o ${PRINT_WORK}/none.pdf --range 5 && test ! -e ${PRINT_WORK}/none.pdf")
add_test(NAME velmora.pdfRefusesEmptyText COMMAND sh -c
  ": > ${PRINT_WORK}/empty.txt; rm -f ${PRINT_WORK}/empty.pdf; ! ${VELMORA} ${PDF_HOME} pdf ${PRINT_WORK}/empty.txt -o ${PRINT_WORK}/empty.pdf && test ! -e ${PRINT_WORK}/empty.pdf")
set_tests_properties(velmora.pdfWritesThePages velmora.pdfRangeAndJson ${PRINT_PDF_TESTS}
  velmora.pdfKeepsTheWholeTextInOrder velmora.pdfRangePastTheEndWritesNothing velmora.pdfRefusesEmptyText
  PROPERTIES ENVIRONMENT "${PRINT_FONTS}")

# The stored options: set, shown with the corrected range, used by pdf, then
# forgotten. With nothing stored a PDF takes the margin the options show (25),
# not the renderer's own default (20).
velmora_session(printOptions
  "reset|velmora ${PRINT_HOME} print-options reset"
  "pdfShownMargin|velmora ${PRINT_HOME} pdf ${PRINT_DATA}/styled_sample.md -o ${PRINT_WORK}/options.pdf --json"
  "setMargin|velmora ${PRINT_HOME} print-options set margin 40"
  "pdfStoredMargin|velmora ${PRINT_HOME} pdf ${PRINT_DATA}/styled_sample.md -o ${PRINT_WORK}/options.pdf --json"
  "setPageCount|velmora ${PRINT_HOME} print-options set page-count 5"
  "setRange|velmora ${PRINT_HOME} print-options set range 4-6"
  "show|velmora ${PRINT_HOME} print-options --json"
  "badKey|velmora ${PRINT_HOME} print-options set colour red"
  "badValue|velmora ${PRINT_HOME} print-options set margin wide"
  "forget|velmora ${PRINT_HOME} print-options reset"
  "defaults|velmora ${PRINT_HOME} print-options")
set_tests_properties(velmora.printOptions.pdfShownMargin PROPERTIES PASS_REGULAR_EXPRESSION "\"margin\": 25,"
  ENVIRONMENT "${PRINT_FONTS}")
set_tests_properties(velmora.printOptions.pdfStoredMargin PROPERTIES PASS_REGULAR_EXPRESSION "\"margin\": 40,"
  ENVIRONMENT "${PRINT_FONTS}")
set_tests_properties(velmora.printOptions.show PROPERTIES PASS_REGULAR_EXPRESSION
  "\"margin\": 40,.*\"range\": {[^}]*\"location\": 3,[^}]*\"length\": 3")
set_tests_properties(velmora.printOptions.badKey velmora.printOptions.badValue PROPERTIES WILL_FAIL TRUE)
set_tests_properties(velmora.printOptions.defaults PROPERTIES PASS_REGULAR_EXPRESSION "margin: 25.*range: 1-end")
