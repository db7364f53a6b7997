#include "engine/core/object/Functor.h"

namespace keld {

ListenerList::Entries& ListenerList::writable() {
    if (!entries_) {
        entries_ = std::make_shared<Entries>();
    } else if (shared_ || entries_.use_count() > 1) {
        entries_ = std::make_shared<Entries>(*entries_);
    }
    return *entries_;
}

template <class Drop>
void ListenerList::removeIf(Drop&& drop) {
    if (empty()) return;
    bool any = false;
    for (const auto& e : *entries_) {
        if (drop(*e)) {
            any = true;
            break;
        }
    }
    if (!any) return;
    Entries& list = writable();
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (drop(*list[i])) {
            // A walk still holding the old list must not call it.
            list[i]->removed.store(true, std::memory_order_relaxed);
        } else {
            list[kept++] = std::move(list[i]);
        }
    }
    list.resize(kept);
}

void ListenerList::add(const GenericFunctor& functor) {
    removeIf([](const Entry& e) { return !e.functor->isAlive(); });
    auto entry = std::make_shared<Entry>();
    entry->functor = functor.clone();
    writable().push_back(std::move(entry));
}

bool ListenerList::remove(const GenericFunctor& functor) {
    bool found = false;
    removeIf([&](const Entry& e) {
        if (e.functor->equals(functor)) {
            found = true;
            return true;
        }
        return !e.functor->isAlive();
    });
    return found;
}

void ListenerList::removeOf(const ReferenceObject* target) {
    removeIf([&](const Entry& e) {
        return target == nullptr || !e.functor->isAlive() || e.functor->target() == target;
    });
}

void ListenerList::clear() {
    removeOf(nullptr);
}

bool ListenerList::hasOf(const ReferenceObject* target) const {
    if (empty()) return false;
    for (const auto& e : *entries_) {
        if (target && e->functor->target() == target) return true;
    }
    return false;
}

}  // namespace keld
