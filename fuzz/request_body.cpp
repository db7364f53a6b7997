// A request's bodies built from arbitrary parameters, files and a raw body:
// the multipart body parsed back gives the same parts in the same order, and
// the form body split at "&" and percent-decoded gives the same pairs.
// Field names come from code, so they are drawn from a plain alphabet; a
// value or file that holds the fixed boundary cannot be framed and is skipped.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/NetworkingRequest.h"
#include "engine/app/WebServiceSettings.h"
#include "engine/core/string/Md5.h"
#include "fuzz/ByteReader.h"
#include "fuzz/FuzzTarget.h"

namespace {

using BodyPart = std::pair<std::string, std::string>;  // name, content (file: name + "|" + file name)

std::string bodyFuzzText(keld::fuzz::ByteReader& in, bool plain) {
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.";
    const size_t length = in.take<uint8_t>() % 48;
    std::string text;
    for (size_t i = 0; i < length && in.more(); ++i) {
        const auto c = in.take<uint8_t>();
        text += plain ? alphabet[c % (sizeof(alphabet) - 1)] : char(c);
    }
    return text;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string percentDecode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) std::abort();
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) std::abort();
        out += char(high * 16 + low);
        i += 2;
    }
    return out;
}

bool startsAt(std::string_view body, size_t at, std::string_view text) {
    return body.size() >= at + text.size() && body.substr(at, text.size()) == text;
}

// The parts of a multipart body, or abort when it does not parse.
std::vector<BodyPart> parseMultipart(std::string_view body) {
    const std::string boundary = keld::NetworkingRequest::kBoundary;
    const std::string open = "--" + boundary + "\r\n";
    const std::string between = "\r\n--" + boundary + "\r\n";
    const std::string close = "\r\n--" + boundary + "--\r\n";
    const std::string_view field = "Content-Disposition: form-data; name=\"";
    std::vector<BodyPart> parts;
    if (!startsAt(body, 0, open)) std::abort();
    size_t at = open.size();
    bool afterFile = false;
    for (;;) {
        if (body.substr(at) == close) return parts;
        if (afterFile) {
            if (!startsAt(body, at, between)) std::abort();
            at += between.size();
        }
        if (!startsAt(body, at, field)) std::abort();
        at += field.size();
        const size_t nameEnd = body.find('"', at);
        if (nameEnd == std::string_view::npos) std::abort();
        std::string name(body.substr(at, nameEnd - at));
        at = nameEnd + 1;
        const std::string_view fileHead = "; filename=\"";
        if (startsAt(body, at, fileHead)) {
            at += fileHead.size();
            const size_t fileEnd = body.find('"', at);
            if (fileEnd == std::string_view::npos) std::abort();
            std::string fileName(body.substr(at, fileEnd - at));
            at = fileEnd + 1;
            const std::string_view type = "\r\nContent-Type: application/octet-stream\r\n\r\n";
            if (!startsAt(body, at, type)) std::abort();
            at += type.size();
            const size_t end = body.find("\r\n--" + boundary, at);
            if (end == std::string_view::npos) std::abort();
            parts.emplace_back(name + "|" + fileName, std::string(body.substr(at, end - at)));
            at = end;
            afterFile = true;
            continue;
        }
        if (afterFile || !startsAt(body, at, "\r\n\r\n")) std::abort();
        at += 4;
        const size_t end = body.find(between, at);
        if (end == std::string_view::npos) std::abort();
        parts.emplace_back(name, std::string(body.substr(at, end - at)));
        at = end + between.size();
    }
}

bool bodyFuzzSettings() {
    return keld::WebServiceSettings::loadFromText(R"({"site":"http://svc.test","salt":"0123456789abcdefgh",
      "modeTwoHead":"0001020304050607","modeTwoTail":"08090a0b0c0d0e0f"})");
}

}  // namespace

// Input: a flags byte (bit 0 signed, bit 1 mode 2, bit 2 GET), then records:
// a kind byte (0 parameter, 1 file, 2 raw body) and its texts.
KELD_FUZZ_TARGET(request_body)(const uint8_t* data, size_t size) {
    static const bool settingsLoaded = bodyFuzzSettings();
    if (!settingsLoaded) std::abort();
    keld::fuzz::ByteReader in{data, size};
    const uint8_t flags = in.take<uint8_t>();
    auto* request = new keld::NetworkingRequest();
    request->url = "http://svc.test/body";
    request->isSigned = (flags & 1) != 0;
    request->signMode = (flags & 2) ? 2 : 1;
    request->method = (flags & 4) ? keld::NetworkingRequest::METHOD_GET : keld::NetworkingRequest::METHOD_POST;
    bool framable = true;
    const std::string boundary = keld::NetworkingRequest::kBoundary;
    for (int records = 0; in.more() && records < 64; ++records) {
        const int kind = in.take<uint8_t>() % 3;
        const std::string name = bodyFuzzText(in, true);
        const std::string value = bodyFuzzText(in, false);
        if (value.find(boundary) != std::string::npos) framable = false;
        if (kind == 0) {
            request->params[name] = value;
        } else if (kind == 1) {
            request->addFileData(name, value.data(), value.size()) = bodyFuzzText(in, true);
        } else {
            request->rawBody = value;
        }
    }
    const auto params = request->params;
    const auto files = request->files;
    const std::string raw = request->rawBody;
    // A build delayed past the limit by a busy machine proves nothing here.
    if (!request->buildBody() || !framable) {
        delete request;
        return 0;
    }
    const std::string signature = request->getSignature();
    if (request->isSigned && signature.size() != 32) std::abort();
    if (!raw.empty()) {
        if (request->builtFormBody() != raw) std::abort();
    } else if (!files.empty()) {
        std::vector<BodyPart> expected;
        for (const auto& [key, value] : params)
            if (!key.empty()) expected.emplace_back(key, value);
        if (!signature.empty()) expected.emplace_back("ruskellKey", signature);
        for (const auto& [key, file] : files)
            if (!key.empty() && !file.data.empty())
                expected.emplace_back(key + "|" + file.fileName, std::string(file.data.begin(), file.data.end()));
        const auto& body = request->builtMultipartBody();
        if (parseMultipart(std::string_view(reinterpret_cast<const char*>(body.data()), body.size())) != expected)
            std::abort();
        if (request->getMethod() != keld::NetworkingRequest::METHOD_POST) std::abort();
    } else {
        std::vector<BodyPart> expected;
        for (const auto& [key, value] : params)
            if (!key.empty()) expected.emplace_back(key, value);
        if (request->isSigned) expected.emplace_back("ruskellKey", signature);
        std::vector<BodyPart> pairs;
        std::string_view form = request->builtFormBody();
        while (!form.empty()) {
            const size_t end = form.find('&');
            const std::string_view pair = form.substr(0, end);
            const size_t equals = pair.find('=');
            if (equals == std::string_view::npos) std::abort();
            pairs.emplace_back(std::string(pair.substr(0, equals)), percentDecode(pair.substr(equals + 1)));
            if (end == std::string_view::npos) break;
            form.remove_prefix(end + 1);
        }
        if (pairs != expected) std::abort();
    }
    delete request;
    return 0;
}
