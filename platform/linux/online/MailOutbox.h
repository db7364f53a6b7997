#pragma once
// Mails waiting for the desktop's mail program: each is written to the
// documents folder's "outbox/" as an RFC 5322 message (a draft: no sender,
// "X-Unsent: 1"), UTF-8 text in base64, the attachment as a MIME part named
// "bug_report.txt". Subject and recipient never hold a line break (they
// become spaces), a subject that is not plain ASCII is written as RFC 2047
// encoded words, and no line is longer than 998 bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace keld::linux_platform {

struct OutgoingMail {
    std::string recipient;
    std::string subject;
    std::string body;
    // Empty for no attachment.
    std::string attachmentPath;
};

namespace MailOutbox {

inline constexpr const char* kFolder = "outbox/";
inline constexpr const char* kAttachmentName = "bug_report.txt";
inline constexpr const char* kBoundary = "=_keld_mail_part";
// An attachment file larger than this is left out (one log line).
inline constexpr size_t kMaxAttachmentBytes = 8u * 1024u * 1024u;

// The message text, CRLF line ends; the attachment's bytes when one is given.
std::string formatMessage(const OutgoingMail& mail, const std::vector<uint8_t>* attachment, int64_t wallMicroseconds);

// Text for a header field: line breaks and other control characters become
// spaces.
std::string headerSafe(const std::string& text);

// Reads the attachment (when named and readable), writes the message into
// `folder` (made when missing) through a temporary file and a rename, and
// returns the message's path; empty when it could not be written.
std::string write(const std::string& folder, const OutgoingMail& mail);

}  // namespace MailOutbox
}  // namespace keld::linux_platform
