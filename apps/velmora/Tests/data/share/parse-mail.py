# Prints an outbox message as Python's email package reads it: the subject
# and each part's content type and file name.
import email
import email.policy
import sys

message = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
print(message['subject'], [(part.get_content_type(), part.get_filename()) for part in message.iter_parts()])
