#include "relay/common/ValueToObject.h"

namespace RelayKit::Common::Helpers {

Object ValueToObject::get(const unsigned char* bytes, int size) {
    return ValueObject<const unsigned char*>(bytes, size);
}

Object ValueToObject::get(const wchar_t* text) { return ValueObject<RelayString>(RelayString(text)); }

Object ValueToObject::get(const char* text) { return ValueObject<RelayString>(RelayString(text)); }

Object ValueToObject::get(const RelayString& text) { return ValueObject<RelayString>(text); }

Object KeyToObject::get(const wchar_t* text) { return KeyObject<RelayString>(RelayString(text)); }

Object KeyToObject::get(const char* text) { return KeyObject<RelayString>(RelayString(text)); }

Object KeyToObject::get(const RelayString& text) { return KeyObject<RelayString>(text); }

}  // namespace RelayKit::Common::Helpers
