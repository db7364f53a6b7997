#pragma once
// The two filters the property caches apply to received properties.

#include "relay/common/Hashtable.h"

namespace RelayKit::Common {

// The entries whose key is a string, in order.
Hashtable keepStringKeys(const Hashtable& table);
// The entries whose value is not null, in order: a property set to null
// disappears.
Hashtable dropNullValues(const Hashtable& table);

}  // namespace RelayKit::Common
