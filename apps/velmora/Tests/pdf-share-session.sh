#!/bin/sh
# A PDF of a text page through the share menu's E-mail Attachment, Message
# Attachment and Open in App: the print preview makes it and hands it back,
# and what leaves the app is a PDF. Then the same entries in app runs, where
# a step answers the composer with each of its answers.
# Arguments: the velmora program, a home folder, the share test data folder.
. "$(dirname "$0")/session-expect.sh"
data=$sample

# isPdf FILE: the file starts as a PDF does.
isPdf() {
    [ "$(head -c 5 "$1" 2>/dev/null)" = "%PDF-" ] || { echo "FAILED: $1 is no PDF"; exit 1; }
}
# A mail's attachments as a mail reader takes them: name, type, first bytes.
readMail='import email, email.policy, sys
m = email.message_from_binary_file(open(sys.argv[1], "rb"), policy=email.policy.default)
for part in m.iter_attachments():
    print(part.get_filename(), part.get_content_type(), part.get_content()[:5].decode("latin-1"))'
# appRun STEPS: one app run of STEPS (printf escapes) with the app's log; its
# output and status in $out and $status.
appRun() {
    out=$(printf "$1" | "$velmora" --home "$home" --verbose run - 2>&1)
    status=$?
    printf '%s\n' "$out" >>"$transcript"
}
# has PATTERN / lacks PATTERN: the last app run's output holds it or not.
has() { printf '%s\n' "$out" | grep -Eq -- "$1" || { echo "FAILED: no /$1/ in:"; printf '%s\n' "$out"; exit 1; }; }
lacks() { ! printf '%s\n' "$out" | grep -Eq -- "$1" || { echo "FAILED: /$1/ in:"; printf '%s\n' "$out"; exit 1; }; }
mails() { ls "$home/Outbox" | grep -c '^mail-.*\.eml$'; }

expect 0 '' V launch
expect 0 '' V storage put "$data/letter.txt" letter.txt

# The commands: each entry's PDF is made and leaves the app.
expect 0 '"file":"[^"]*/Outbox/mail-0001.eml".*"attachments":\[\{"name":"letter.pdf","type":"application/pdf","bytes":[1-9]' \
    V share mail letter.txt --as attachment --format pdf --json
expect 0 '^letter.pdf application/pdf %PDF-$' python3 -c "$readMail" "$home/Outbox/mail-0001.eml"
expect 0 '"file":"[^"]*/Outbox/message-0001.json".*"attachments":\[\{"name":"letter.pdf","type":"com.adobe.pdf","bytes":[1-9]' \
    V share message letter.txt --as attachment --format pdf --json
isPdf "$home/Outbox/message-0001/letter.pdf"
expect 0 '"file":"[^"]*/tmp/letter.pdf","bytes":[1-9][0-9]*,"app":"com.example.reader","menuOpen":false' \
    V share open-in letter.txt --format pdf --app com.example.reader --json
# The app was offered the file and not chosen: the file stays for a look.
expect 0 '"file":"[^"]*/tmp/letter.pdf","bytes":[1-9][0-9]*,"app":null,"menuOpen":true' \
    V share open-in letter.txt --format pdf --app com.example.reader --dismiss --json
isPdf "$home/tmp/letter.pdf"

# App runs: the menu's entry, the format chooser (Cancel, EPUB, HTML, PDF …),
# the print preview's action, then the composer answered.
toMail='open letter.txt\ntap Share\ntap-row E-mail Attachment\nwait 1\nalert 3\nwait 1\ntap action\nwait 1\n'
toMessage='open letter.txt\ntap Share\ntap-row Message Attachment\nwait 1\nalert 3\nwait 1\ntap action\nwait 1\n'

# Sent: in the outbox, and the menu closes.
appRun "${toMail}composer sent\nwait 1\nscreen\n"
[ "$status" = 0 ] || { echo "FAILED: composer sent (exit $status)"; printf '%s\n' "$out"; exit 1; }
has "E-mail result: The email message was queued"
has "^outbox: $home/Outbox/mail-0002.eml$"
lacks 'presented: VLNShareViewController'
expect 0 '^letter.pdf application/pdf %PDF-$' python3 -c "$readMail" "$home/Outbox/mail-0002.eml"
# Saved: a draft in the outbox, and the menu closes.
appRun "${toMail}composer saved\nwait 1\nscreen\n"
[ "$status" = 0 ] || { echo "FAILED: composer saved (exit $status)"; printf '%s\n' "$out"; exit 1; }
has "E-mail result: The email message was saved"
has "^outbox: $home/Outbox/mail-0003.eml$"
lacks 'presented: VLNShareViewController'
expect 0 '^X-Unsent: 1' grep -a '^X-Unsent' "$home/Outbox/mail-0003.eml"
expect 0 '^letter.pdf application/pdf %PDF-$' python3 -c "$readMail" "$home/Outbox/mail-0003.eml"
# Cancelled and failed: nothing written, the menu stays; the failure is logged.
appRun "${toMail}composer cancelled\nwait 1\nscreen\n"
[ "$status" = 0 ] || { echo "FAILED: composer cancelled (exit $status)"; printf '%s\n' "$out"; exit 1; }
has "E-mail result: The user cancelled"
has 'presented: VLNShareViewController'
lacks '^outbox:'
appRun "${toMail}composer failed\nwait 1\nscreen\n"
[ "$status" = 0 ] || { echo "FAILED: composer failed (exit $status)"; printf '%s\n' "$out"; exit 1; }
has "E-mail result: The email message was not saved or queued, possibly due to an error"
has 'presented: VLNShareViewController'
lacks '^outbox:'
expect 0 '^3$' mails

# A message: sent goes to the outbox with its PDF; it cannot be saved.
appRun "${toMessage}composer sent\nwait 1\nscreen\n"
[ "$status" = 0 ] || { echo "FAILED: message composer sent (exit $status)"; printf '%s\n' "$out"; exit 1; }
has "^outbox: $home/Outbox/message-0002.json$"
lacks 'presented: VLNShareViewController'
isPdf "$home/Outbox/message-0002/letter.pdf"
appRun "${toMessage}composer cancelled\nwait 1\nscreen\n"
[ "$status" = 0 ] || { echo "FAILED: message composer cancelled (exit $status)"; printf '%s\n' "$out"; exit 1; }
has 'Message result: The user cancelled'
has 'presented: VLNShareViewController'
lacks '^outbox:'
appRun "${toMessage}composer saved\n"
[ "$status" = 1 ] || { echo "FAILED: a message was saved (exit $status)"; printf '%s\n' "$out"; exit 1; }
has 'velmora: -:9: a message cannot be saved'
lacks '^outbox:'

# Without a composer on screen, or with an answer no composer gives.
expect 1 'velmora: -:1: no composer on screen' runSteps 'composer sent\n'
expect 1 'composer needs sent, saved, cancelled or failed' runSteps 'composer later\n'
echo "pdf share session passed"
