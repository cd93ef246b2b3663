// The device's outbox: where the mail and message composers put what the
// user sent (or, for mail, saved as a draft). The outbox is the folder
// "Outbox" of the home; the device can send mail and messages while it
// exists (setting it up stands for setting up an account).
//
// A mail is written as one RFC 5322 message "mail-NNNN.eml": multipart/mixed,
// the body as text/plain or text/html in UTF-8, each attachment in base64
// with its MIME type and file name (RFC 2231 for names beyond ASCII). A
// message is a JSON record "message-NNNN.json" with its attachment files in
// the folder "message-NNNN". Header values lose CR and LF, so no subject or
// file name can add headers; attachments are encoded in pieces, so a large
// one is never held twice in memory.
//
// Example:
//   svc::MailOutbox::setUp();
//   auto path = svc::MailOutbox::writeMail(composer->composition(), svc::MailOutbox::Sent, &error);
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Services/Composition.hpp"

#include <optional>
#include <ostream>

namespace svc::MailOutbox {

enum Disposition { Sent, Saved };

ns::String path();
// Makes the outbox (an account is set up); false when it cannot be made.
bool setUp();
bool canSendMail();
bool canSendText();
bool canSendAttachments();

// The written file, or nil with the error (no outbox, or the write failed);
// a failed write leaves no partial file behind.
std::optional<ns::String> writeMail(const Composition& mail, Disposition disposition, ns::ErrorPtr* error);
std::optional<ns::String> writeMessage(const Composition& message, ns::ErrorPtr* error);

// The RFC 5322 text of a mail, as writeMail stores it.
void writeMIMEMessage(const Composition& mail, Disposition disposition, std::ostream& out);

}  // namespace svc::MailOutbox
