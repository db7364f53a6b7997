#include "relay/common/HashtableFilters.h"

namespace RelayKit::Common {

Hashtable keepStringKeys(const Hashtable& table) {
    Hashtable kept;
    for (unsigned int i = 0; i < table.getSize(); ++i) {
        if (table.keys()[i].getType() == TypeCode::STRING) kept.put(table.keys()[i], table[i]);
    }
    return kept;
}

Hashtable dropNullValues(const Hashtable& table) {
    Hashtable kept;
    for (unsigned int i = 0; i < table.getSize(); ++i) {
        if (table[i].getType() != TypeCode::EG_NULL) kept.put(table.keys()[i], table[i]);
    }
    return kept;
}

}  // namespace RelayKit::Common
