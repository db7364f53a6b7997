#include "relay/server/ServerMessages.h"

#include "relay/common/DeSerializer.h"
#include "relay/common/RelayString.h"
#include "relay/common/Serializer.h"
#include "relay/common/UTF8String.h"
#include "relay/common/ValueObject.h"

namespace RelayKit::Server::Messages {

using Common::TypeCode::BOOLEAN;
using Common::TypeCode::BYTE;
using Common::TypeCode::EG_NULL;
using Common::TypeCode::HASHTABLE;
using Common::TypeCode::INTEGER;
using Common::TypeCode::SHORT;
using Common::TypeCode::STRING;

namespace {

void field(Common::Serializer& out, const void* bytes, unsigned int n) {
    out.reserve(n);
    out.writeReversed(bytes, n);
}

bool writeParameters(Common::Serializer& out, const Parameters& parameters) {
    const short count = static_cast<short>(parameters.getSize());
    field(out, &count, 2);
    const auto& keys = parameters.keys();
    for (unsigned int i = 0; i < parameters.getSize(); ++i) {
        const nByte key = Common::ValueObject<nByte>(keys[i]).getValueCopy();
        field(out, &key, 1);
        if (!out.push(parameters.getHashtable()[i])) return false;
    }
    return true;
}

std::vector<nByte> bytesOf(const Common::Serializer& out) {
    return std::vector<nByte>(out.getData(), out.getData() + out.getSize());
}

}  // namespace

bool readRequest(const nByte* body, int length, nByte& code, Parameters& parameters) {
    if (!body || length < 3) return false;
    Common::DeSerializer reader(body, static_cast<unsigned int>(length));
    code = reader.popByte();
    const short count = reader.popShort();
    if (count < 0 || count > kMaxParameters) return false;
    for (short i = 0; i < count; ++i) {
        if (reader.bytesLeft() < 1) return false;
        const nByte key = reader.popByte();
        Object value;
        if (!reader.popObject(value)) return false;
        parameters.put(key, value);
    }
    return reader.bytesLeft() == 0;
}

std::vector<nByte> responseBody(nByte code, short returnCode, const char* message, const Parameters& parameters) {
    Common::Serializer out;
    field(out, &code, 1);
    field(out, &returnCode, 2);
    if (message && *message)
        out.push(Common::ValueObject<Common::RelayString>(Common::RelayString(message)));
    else
        out.push(Object());
    writeParameters(out, parameters);
    return bytesOf(out);
}

std::vector<nByte> eventBody(nByte code, const Parameters& parameters) {
    Common::Serializer out;
    field(out, &code, 1);
    writeParameters(out, parameters);
    return bytesOf(out);
}

int intOf(const Object* value, int fallback) {
    if (!value || value->getDimensions() != 0) return fallback;
    switch (value->getType()) {
    case BYTE: return Common::ValueObject<nByte>(value).getValueCopy();
    case SHORT: return Common::ValueObject<short>(value).getValueCopy();
    case INTEGER: return Common::ValueObject<int>(value).getValueCopy();
    default: return fallback;
    }
}

bool boolOf(const Object* value, bool fallback) {
    if (!value || value->getType() != BOOLEAN || value->getDimensions() != 0) return fallback;
    return Common::ValueObject<bool>(value).getValueCopy();
}

bool isText(const Object* value) { return value && value->getType() == STRING && value->getDimensions() == 0; }

std::string textOf(const Object* value) {
    if (!isText(value)) return std::string();
    const Common::UTF8String utf8(Common::ValueObject<Common::RelayString>(value).getValueCopy());
    return std::string(utf8.data(), utf8.byteSize());
}

bool intsOf(const Object* value, std::vector<int>& out) {
    out.clear();
    if (!value || value->getDimensions() != 1) return false;
    const int n = value->getSize();
    if (value->getType() == INTEGER) {
        const auto* v = static_cast<const int*>(value->getData());
        out.assign(v, v + n);
        return true;
    }
    if (value->getType() == BYTE) {
        const auto* v = static_cast<const nByte*>(value->getData());
        out.assign(v, v + n);
        return true;
    }
    return false;
}

bool bytesOf(const Object* value, std::vector<nByte>& out) {
    out.clear();
    if (!value || value->getDimensions() != 1 || value->getType() != BYTE) return false;
    const auto* v = static_cast<const nByte*>(value->getData());
    out.assign(v, v + value->getSize());
    return true;
}

bool isTable(const Object* value) { return value && value->getType() == HASHTABLE && value->getDimensions() == 0; }

Common::Hashtable tableOf(const Object* value) {
    if (!isTable(value)) return Common::Hashtable();
    return Common::ValueObject<Common::Hashtable>(value).getValueCopy();
}

bool isNull(const Object* value) { return !value || value->getType() == EG_NULL; }

Object text(const std::string& utf8) {
    return Common::ValueObject<Common::RelayString>(
        Common::RelayString(utf8.c_str(), static_cast<unsigned int>(utf8.size())));
}

Object texts(const std::vector<std::string>& utf8) {
    std::vector<Common::RelayString> wide;
    wide.reserve(utf8.size());
    for (const std::string& s : utf8) wide.emplace_back(s.c_str(), static_cast<unsigned int>(s.size()));
    return Common::ValueObject<const Common::RelayString*>(wide.data(), static_cast<int>(wide.size()));
}

Object ints(const std::vector<int>& values) {
    return Common::ValueObject<const int*>(values.data(), static_cast<int>(values.size()));
}

Object table(const Common::Hashtable& value) { return Common::ValueObject<Common::Hashtable>(value); }

void put(Parameters& p, nByte key, const Object& value) {
    p.DictionaryBase::put(Object(&key, BYTE, 0, true), value);
}
void putInt(Parameters& p, nByte key, int value) { put(p, key, Object(&value, INTEGER, 0, true)); }
void putByte(Parameters& p, nByte key, nByte value) { put(p, key, Object(&value, BYTE, 0, true)); }
void putBool(Parameters& p, nByte key, bool value) { put(p, key, Object(&value, BOOLEAN, 0, true)); }
void putText(Parameters& p, nByte key, const std::string& utf8) { put(p, key, text(utf8)); }

const Object* find(const Parameters& p, nByte key) { return p.lookUp(key); }

}  // namespace RelayKit::Server::Messages
