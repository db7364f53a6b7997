// Arbitrary bytes as a mail's recipient, subject, body and attachment name
// (split at zero bytes), written as an outbox message: its header must parse
// back with exactly the fields written, in order, every line must end in CRLF
// and none may be longer than 998 bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "platform/linux/online/MailOutbox.h"

namespace {

std::vector<std::string> mailFuzzFields(const uint8_t* data, size_t size) {
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && fields.size() < 4) fields.emplace_back();
        else fields.back() += char(data[i]);
    }
    fields.resize(4);
    return fields;
}

void mailFuzzCheck(const std::string& text, bool attached) {
    size_t start = 0;
    std::vector<std::string> names;
    bool inHeader = true;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) std::abort();  // a last line without CRLF
        const std::string line = text.substr(start, end - start);
        if (line.size() > 998) std::abort();
        if (line.find('\r') != std::string::npos || line.find('\n') != std::string::npos) std::abort();
        if (inHeader) {
            if (line.empty()) {
                inHeader = false;
            } else if (line[0] == ' ' || line[0] == '\t') {
                if (names.empty()) std::abort();
            } else {
                const size_t colon = line.find(':');
                if (colon == std::string::npos) std::abort();
                names.push_back(line.substr(0, colon));
            }
        }
        start = end + 2;
    }
    const std::vector<std::string> expected =
        attached ? std::vector<std::string>{"Date", "To", "Subject", "X-Unsent", "MIME-Version", "Content-Type"}
                 : std::vector<std::string>{"Date", "To", "Subject", "X-Unsent", "MIME-Version", "Content-Type",
                                            "Content-Transfer-Encoding"};
    if (names != expected) std::abort();
}

}  // namespace

KELD_FUZZ_TARGET(mail_outbox)(const uint8_t* data, size_t size) {
    const std::vector<std::string> fields = mailFuzzFields(data, size);
    keld::linux_platform::OutgoingMail mail{fields[0], fields[1], fields[2], {}};
    const bool attached = !fields[3].empty();
    const std::vector<uint8_t> attachment(fields[3].begin(), fields[3].end());
    const std::string text = keld::linux_platform::MailOutbox::formatMessage(mail, attached ? &attachment : nullptr,
                                                                              1'750'000'000'000'000);
    mailFuzzCheck(text, attached);
    return 0;
}
