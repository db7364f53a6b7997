#include "platform/linux/online/MailOutbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "engine/core/os/Clock.h"
#include "engine/core/os/Log.h"
#include "engine/core/string/Base64.h"

namespace keld::linux_platform::MailOutbox {

namespace {

constexpr size_t kMaxRecipientBytes = 254;
// 42 bytes make 56 base64 characters: a word of 68, a folded line under 78.
constexpr size_t kWordBytes = 42;

bool isPlainAscii(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c > 0x7e) return false;
    }
    return true;
}

void appendBase64Lines(std::string& out, const void* bytes, size_t length) {
    const std::string encoded = base64Encode(bytes, length);
    for (size_t at = 0; at < encoded.size(); at += 76) {
        out.append(encoded, at, 76);
        out += "\r\n";
    }
}

// The subject's field: plain when short ASCII, else encoded words on folded lines.
std::string subjectField(const std::string& subject) {
    if (isPlainAscii(subject) && subject.size() <= 900) return "Subject: " + subject + "\r\n";
    std::string out = "Subject:";
    size_t at = 0;
    while (at < subject.size()) {
        size_t end = std::min(subject.size(), at + kWordBytes);
        // A code point is never split between two words (RFC 2047 5.3).
        for (int step = 0; step < 3 && end < subject.size() && end > at + 1 &&
                            (static_cast<unsigned char>(subject[end]) & 0xc0) == 0x80;
             ++step) {
            --end;
        }
        if (at > 0) out += "\r\n";
        out += " =?UTF-8?B?" + base64Encode(subject.data() + at, end - at) + "?=";
        at = end;
    }
    return out + "\r\n";
}

std::string dateField(int64_t wallMicroseconds) {
    const time_t seconds = time_t(wallMicroseconds / 1'000'000);
    struct tm parts {};
    gmtime_r(&seconds, &parts);
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Date: %s, %02d %s %04d %02d:%02d:%02d +0000\r\n", days[parts.tm_wday % 7],
                  parts.tm_mday, months[parts.tm_mon % 12], parts.tm_year + 1900, parts.tm_hour, parts.tm_min,
                  parts.tm_sec);
    return buffer;
}

// The body with CRLF line ends.
std::string crlfText(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32 + 2);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

bool readAttachment(const std::string& path, std::vector<uint8_t>& out) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || size_t(info.st_size) > kMaxAttachmentBytes) {
        if (info.st_size > 0 && size_t(info.st_size) > kMaxAttachmentBytes) {
            logMessage("MailOutbox: the attachment is larger than %zu bytes, left out", kMaxAttachmentBytes);
        }
        close(fd);
        return false;
    }
    out.resize(size_t(info.st_size));
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t got = read(fd, out.data() + done, out.size() - done);
        if (got <= 0) break;
        done += size_t(got);
    }
    close(fd);
    out.resize(done);
    return true;
}

std::atomic<uint32_t> mailSerial{0};

}  // namespace

std::string headerSafe(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) c = ' ';
    }
    return out;
}

std::string formatMessage(const OutgoingMail& mail, const std::vector<uint8_t>* attachment, int64_t wallMicroseconds) {
    std::string recipient = headerSafe(mail.recipient);
    if (recipient.size() > kMaxRecipientBytes) recipient.resize(kMaxRecipientBytes);
    std::string out;
    out += dateField(wallMicroseconds);
    out += "To: " + recipient + "\r\n";
    out += subjectField(headerSafe(mail.subject));
    out += "X-Unsent: 1\r\n";
    out += "MIME-Version: 1.0\r\n";
    const std::string body = crlfText(mail.body);
    if (!attachment) {
        out += "Content-Type: text/plain; charset=UTF-8\r\n";
        out += "Content-Transfer-Encoding: base64\r\n\r\n";
        appendBase64Lines(out, body.data(), body.size());
        return out;
    }
    out += std::string("Content-Type: multipart/mixed; boundary=\"") + kBoundary + "\"\r\n\r\n";
    out += std::string("--") + kBoundary + "\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    appendBase64Lines(out, body.data(), body.size());
    out += std::string("--") + kBoundary + "\r\n";
    out += std::string("Content-Type: text/plain; charset=UTF-8; name=\"") + kAttachmentName + "\"\r\n";
    out += std::string("Content-Disposition: attachment; filename=\"") + kAttachmentName + "\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    appendBase64Lines(out, attachment->data(), attachment->size());
    out += std::string("--") + kBoundary + "--\r\n";
    return out;
}

std::string write(const std::string& folder, const OutgoingMail& mail) {
    std::vector<uint8_t> attachment;
    const bool attached = !mail.attachmentPath.empty() && readAttachment(mail.attachmentPath, attachment);
    const int64_t now = processClock().wallMicroseconds();
    const std::string text = formatMessage(mail, attached ? &attachment : nullptr, now);

    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        logMessage("MailOutbox: the outbox folder could not be made");
        return {};
    }
    char name[96];
    std::snprintf(name, sizeof name, "mail-%lld-%d-%u.eml", static_cast<long long>(now / 1'000'000), int(getpid()),
                  mailSerial.fetch_add(1));
    const std::string path = dir + name;
    const std::string temporary = path + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        logMessage("MailOutbox: a message could not be written");
        return {};
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put <= 0) break;
        done += size_t(put);
    }
    const bool written = done == text.size() && fsync(fd) == 0;
    close(fd);
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        logMessage("MailOutbox: a message could not be written");
        return {};
    }
    return path;
}

}  // namespace keld::linux_platform::MailOutbox
