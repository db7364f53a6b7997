#pragma once
// The type code and dimension count a C++ type is held with in an Object.

#include <cstdint>

#include "relay/common/Object.h"

namespace RelayKit::Common {

template <class T>
struct ValueTraits {
    static constexpr bool known = false;
};

#define RELAY_VALUE_TRAITS(Type, Code, Dimensions)               \
    template <>                                                  \
    struct ValueTraits<Type> {                                   \
        static constexpr bool known = true;                      \
        static constexpr nByte type = Code;                      \
        static constexpr unsigned int dimensions = Dimensions;   \
    };

RELAY_VALUE_TRAITS(bool, TypeCode::BOOLEAN, 0)
RELAY_VALUE_TRAITS(unsigned char, TypeCode::BYTE, 0)
RELAY_VALUE_TRAITS(short, TypeCode::SHORT, 0)
RELAY_VALUE_TRAITS(int, TypeCode::INTEGER, 0)
RELAY_VALUE_TRAITS(long long, TypeCode::LONG, 0)
RELAY_VALUE_TRAITS(float, TypeCode::FLOAT, 0)
RELAY_VALUE_TRAITS(double, TypeCode::DOUBLE, 0)
RELAY_VALUE_TRAITS(RelayString, TypeCode::STRING, 0)
RELAY_VALUE_TRAITS(RelayString*, TypeCode::STRING, 1)
RELAY_VALUE_TRAITS(const RelayString*, TypeCode::STRING, 1)
RELAY_VALUE_TRAITS(unsigned char*, TypeCode::BYTE, 1)
RELAY_VALUE_TRAITS(const unsigned char*, TypeCode::BYTE, 1)
RELAY_VALUE_TRAITS(int*, TypeCode::INTEGER, 1)
RELAY_VALUE_TRAITS(const int*, TypeCode::INTEGER, 1)
RELAY_VALUE_TRAITS(bool*, TypeCode::BOOLEAN, 1)
#undef RELAY_VALUE_TRAITS

}  // namespace RelayKit::Common
