#pragma once
// Conversions of plain values into new Objects holding copies of them.

#include "relay/common/KeyObject.h"
#include "relay/common/Object.h"
#include "relay/common/ValueObject.h"

namespace RelayKit::Common::Helpers {

namespace ValueToObject {
// A one-dimensional byte array.
Object get(const unsigned char* bytes, int size);
// A string value (narrow texts are UTF-8).
Object get(const wchar_t* text);
Object get(const char* text);
Object get(const RelayString& text);
template <class T>
Object get(const T& value) {
    return ValueObject<T>(value);
}
}  // namespace ValueToObject

namespace KeyToObject {
Object get(const wchar_t* text);
Object get(const char* text);
Object get(const RelayString& text);
}  // namespace KeyToObject

}  // namespace RelayKit::Common::Helpers
