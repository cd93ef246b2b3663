# End-to-end checks of velmora share mail, message, open-in and split: the
# outbox messages parse back with Python's email package, the hand-over file
# stays in tmp, and the splitter answers from its flags.
# Included from apps/velmora/CMakeLists.txt inside if(BUILD_TESTING).
set(send_data ${CMAKE_CURRENT_SOURCE_DIR}/Tests/data/share)
set(send_home ${CMAKE_CURRENT_BINARY_DIR}/share-send-home)
set(send_steps
  "clean|${CMAKE_COMMAND} -E rm -rf ${send_home}"
  # The first run answers the one-time notice about the system search.
  "firstLaunch|velmora --home ${send_home} launch"
  "putLetter|velmora --home ${send_home} storage put ${send_data}/letter.txt letter.txt"
  "putScan|velmora --home ${send_home} storage put ${send_data}/scan.pdf scan.pdf"
  "mailHtmlAttachment|velmora --home ${send_home} share mail letter.txt --as attachment --format html --json"
  "parseMail|python3 ${send_data}/parse-mail.py ${send_home}/Outbox/mail-0001.eml"
  "mailText|velmora --home ${send_home} share mail letter.txt --as text --body plain"
  "mailCancelled|velmora --home ${send_home} share mail letter.txt --as text --result cancelled --json"
  "mailFailed|velmora --home ${send_home} share mail letter.txt --as text --result failed"
  "mailPreview|velmora --home ${send_home} share mail scan.pdf --as attachment --json"
  "messageAttachment|velmora --home ${send_home} share message letter.txt --as attachment --format txt --json"
  "messageFailed|velmora --home ${send_home} share message letter.txt --as text --result failed"
  "messageText|velmora --home ${send_home} share message letter.txt --as text"
  "openIn|velmora --home ${send_home} share open-in letter.txt --format rtf --app com.example.reader --json"
  "openInNoApp|velmora --home ${send_home} share open-in letter.txt --format rtf --dismiss"
  "splitAsks|velmora --home ${send_home} share split --service sms --input ${send_data}/sms-161.txt"
  "splitNo|velmora --home ${send_home} share split --service sms --choose no --input ${send_data}/sms-161.txt"
  "splitTweets|velmora --home ${send_home} share split --service tweet --choose multiple --input ${send_data}/words-80.txt"
  "splitPhoto|velmora --home ${send_home} share split --service tweet --photo --choose shorten --input ${send_data}/digits-200.txt")
velmora_quiet_session(share-send ${send_steps})
set_tests_properties(velmora.share-send.mailHtmlAttachment PROPERTIES PASS_REGULAR_EXPRESSION
  "\"subject\":\"letter\",\"bodyIsHTML\":false,\"attachments\":\\[{\"name\":\"letter.html\",\"type\":\"text/html\"")
set_tests_properties(velmora.share-send.parseMail PROPERTIES PASS_REGULAR_EXPRESSION
  "letter \\[\\('text/plain', None\\), \\('text/html', 'letter.html'\\)\\]")
set_tests_properties(velmora.share-send.mailText PROPERTIES PASS_REGULAR_EXPRESSION "Outbox/mail-0002.eml\n$")
set_tests_properties(velmora.share-send.mailCancelled PROPERTIES PASS_REGULAR_EXPRESSION "\"file\":null")
set_tests_properties(velmora.share-send.mailPreview PROPERTIES PASS_REGULAR_EXPRESSION "\"name\":\"scan.pdf\",\"type\":\"application/pdf\"")
set_tests_properties(velmora.share-send.messageAttachment PROPERTIES PASS_REGULAR_EXPRESSION
  "Outbox/message-0001.json\".*\"name\":\"letter.txt\",\"type\":\"public.utf8-plain-text\"")
# A composer that fails: the app logs the failure (its log is on here), the
# menu stays, nothing reaches the outbox (the next message is the second),
# and the command fails.
set_tests_properties(velmora.share-send.mailFailed PROPERTIES WILL_FAIL TRUE ENVIRONMENT "VELMORA_LOG=1" PASS_REGULAR_EXPRESSION
  "E-mail result: The email message was not saved or queued, possibly due to an error\\..*mail: not sent, the composer failed")
set_tests_properties(velmora.share-send.messageFailed PROPERTIES WILL_FAIL TRUE ENVIRONMENT "VELMORA_LOG=1" PASS_REGULAR_EXPRESSION
  "Message result: The message was not sent, possibly due to an error\\..*message: not sent, the composer failed")
set_tests_properties(velmora.share-send.messageText PROPERTIES PASS_REGULAR_EXPRESSION "Outbox/message-0002.json\n$")
set_tests_properties(velmora.share-send.openIn PROPERTIES PASS_REGULAR_EXPRESSION "tmp/letter.rtf\",\"bytes\":[1-9][0-9]*,\"app\":\"com.example.reader\",\"menuOpen\":false")
# No app on the device opens the file: the open-in error, nothing handed over.
set_tests_properties(velmora.share-send.openInNoApp PROPERTIES WILL_FAIL TRUE PASS_REGULAR_EXPRESSION "Cannot open in another app")
set_tests_properties(velmora.share-send.splitAsks PROPERTIES WILL_FAIL TRUE)
set_tests_properties(velmora.share-send.splitNo PROPERTIES PASS_REGULAR_EXPRESSION "^161\t0+\n$")
set_tests_properties(velmora.share-send.splitTweets PROPERTIES PASS_REGULAR_EXPRESSION "^138\tword.* \\.\\.\\.\n137\t\\.\\.\\. word.*\n138\t\\.\\.\\. word")
set_tests_properties(velmora.share-send.splitPhoto PROPERTIES PASS_REGULAR_EXPRESSION "^117\t0+ \\.\\.\\.\n$")
