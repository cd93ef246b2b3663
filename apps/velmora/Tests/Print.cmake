# End-to-end checks of velmora pdf and velmora print-options.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(PRINT_DATA ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data)
set(PRINT_WORK ${CMAKE_CURRENT_BINARY_DIR}/print)
set(PRINT_HOME "--home ${PRINT_WORK}/home")  # one string: split by the session steps and the shell
file(MAKE_DIRECTORY ${PRINT_WORK})
set(VELMORA $<TARGET_FILE:velmora>)
# Text measures the same on every machine with the tests' font choice.
set(PRINT_FONTS FONTCONFIG_FILE=${PROJECT_SOURCE_DIR}/Platform/Graphics/Tests/data/fonts.conf)

add_test(NAME velmora.pdfWritesThePages COMMAND sh -c
  "${VELMORA} ${PRINT_HOME} pdf ${PRINT_DATA}/styled_sample.md -o ${PRINT_WORK}/sample.pdf && pdfinfo ${PRINT_WORK}/sample.pdf | grep -q '^Pages: *1$' && pdftotext -raw ${PRINT_WORK}/sample.pdf - | grep -q -- '- 1 / 1 -'")
set_tests_properties(velmora.pdfWritesThePages PROPERTIES PASS_REGULAR_EXPRESSION "(^|\n)1 pages\n")

# 600 lines over several pages: page 2 alone, its footer with the total.
add_test(NAME velmora.pdfRangeAndJson COMMAND sh -c
  "seq 1 600 | sed 's/^/Line number /' > ${PRINT_WORK}/long.txt && ${VELMORA} ${PRINT_HOME} pdf ${PRINT_WORK}/long.txt -o ${PRINT_WORK}/page2.pdf --range 2-2 --chars-per-line 200 --margin 80 --json && pdfinfo ${PRINT_WORK}/page2.pdf | grep -q '^Pages: *1$' && pdftotext -raw ${PRINT_WORK}/page2.pdf - | grep -q -- '- 2 / '")
set_tests_properties(velmora.pdfRangeAndJson PROPERTIES PASS_REGULAR_EXPRESSION
  "\"written\": 1,[^}]*\"charsPerLine\": 140,[^}]*\"margin\": 50")

add_test(NAME velmora.pdfRangePastTheEndWritesNothing COMMAND sh -c
  "rm -f ${PRINT_WORK}/none.pdf; ! ${VELMORA} ${PRINT_HOME} pdf ${PRINT_DATA}/styled_sample.md -o ${PRINT_WORK}/none.pdf --range 5 && test ! -e ${PRINT_WORK}/none.pdf")
add_test(NAME velmora.pdfRefusesEmptyText COMMAND sh -c
  ": > ${PRINT_WORK}/empty.txt; ${VELMORA} ${PRINT_HOME} pdf ${PRINT_WORK}/empty.txt -o ${PRINT_WORK}/empty.pdf")
set_tests_properties(velmora.pdfRefusesEmptyText PROPERTIES WILL_FAIL TRUE)
set_tests_properties(velmora.pdfWritesThePages velmora.pdfRangeAndJson velmora.pdfRangePastTheEndWritesNothing
  velmora.pdfRefusesEmptyText PROPERTIES ENVIRONMENT "${PRINT_FONTS}" RESOURCE_LOCK velmora-print-home)

# The stored options: set, shown with the corrected range, then forgotten.
velmora_session(printOptions
  "reset|velmora ${PRINT_HOME} print-options reset"
  "setMargin|velmora ${PRINT_HOME} print-options set margin 40"
  "setPageCount|velmora ${PRINT_HOME} print-options set page-count 5"
  "setRange|velmora ${PRINT_HOME} print-options set range 4-6"
  "show|velmora ${PRINT_HOME} print-options --json"
  "badKey|velmora ${PRINT_HOME} print-options set colour red"
  "forget|velmora ${PRINT_HOME} print-options reset"
  "defaults|velmora ${PRINT_HOME} print-options")
set_tests_properties(velmora.printOptions.show PROPERTIES PASS_REGULAR_EXPRESSION
  "\"margin\": 40,.*\"range\": {[^}]*\"location\": 3,[^}]*\"length\": 3")
set_tests_properties(velmora.printOptions.badKey PROPERTIES WILL_FAIL TRUE)
set_tests_properties(velmora.printOptions.defaults PROPERTIES PASS_REGULAR_EXPRESSION "margin: 25.*range: 1-end")
