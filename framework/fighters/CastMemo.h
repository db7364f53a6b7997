#pragma once
// A dynamic_cast remembered by the source's vtable. Objects that share a
// vtable share their class and layout (an object being built or taken apart
// runs on a vtable of that stage), so the offset the cast found for one holds
// for all of them: a cast asked again for the same kind of object is a load
// and a compare instead of the type-tree walk. Polymorphic From only.
//
//   CastMemo<ICombatant> memo;
//   ICombatant* c = memo.cast(wielder);   // as dynamic_cast<ICombatant*>(wielder)

#include <cstddef>
#include <type_traits>

namespace keld {

template <class To>
class CastMemo {
public:
    template <class From>
    To* cast(From* from) {
        static_assert(std::is_polymorphic_v<From>, "the vtable is the key");
        if (!from) return nullptr;
        const void* table = *reinterpret_cast<const void* const*>(from);
        if (table != table_) {
            To* to = dynamic_cast<To*>(from);
            table_ = table;
            found_ = to != nullptr;
            offset_ = found_ ? reinterpret_cast<const char*>(to) - reinterpret_cast<const char*>(from) : 0;
            return to;
        }
        if (!found_) return nullptr;
        return reinterpret_cast<To*>(reinterpret_cast<char*>(const_cast<void*>(static_cast<const void*>(from))) +
                                     offset_);
    }

private:
    const void* table_ = nullptr;
    std::ptrdiff_t offset_ = 0;
    bool found_ = false;
};

}  // namespace keld
