#pragma once
// Process-wide lists whose links live in the objects: {head, tail, count}.
// An object is on a list when its next link is set or it is the tail, so
// queuing one twice costs a test and never allocates.

#include <cstdint>

namespace keld {

template <class T>
struct ListLinks {
    T* previous = nullptr;
    T* next = nullptr;
};

template <class T, ListLinks<T> T::*Links>
class IntrusiveList {
public:
    constexpr IntrusiveList() = default;
    IntrusiveList(const IntrusiveList&) = delete;
    IntrusiveList& operator=(const IntrusiveList&) = delete;

    T* head() const { return head_; }
    T* tail() const { return tail_; }
    int32_t count() const { return count_; }
    bool empty() const { return head_ == nullptr; }

    bool contains(const T* object) const { return (object->*Links).next != nullptr || object == tail_; }

    // Appends at the tail unless already listed; true when appended.
    bool append(T* object) {
        if (contains(object)) return false;
        ListLinks<T>& links = object->*Links;
        links.previous = tail_;
        links.next = nullptr;
        if (tail_) {
            (tail_->*Links).next = object;
        } else {
            head_ = object;
        }
        tail_ = object;
        ++count_;
        return true;
    }

    // Unlinks the object when it is listed.
    void remove(T* object) {
        if (!contains(object)) return;
        ListLinks<T>& links = object->*Links;
        if (links.previous) {
            (links.previous->*Links).next = links.next;
        } else {
            head_ = links.next;
        }
        if (links.next) {
            (links.next->*Links).previous = links.previous;
        } else {
            tail_ = links.previous;
        }
        links.previous = links.next = nullptr;
        --count_;
    }

    static T* next(const T* object) { return (object->*Links).next; }

    // Visits every entry from the head, clearing each one's links after its
    // visit; entries appended meanwhile are reached too. The list is empty
    // afterwards.
    template <class Visit>
    void drain(Visit&& visit) {
        T* object = head_;
        while (object) {
            visit(object);
            ListLinks<T>& links = object->*Links;
            T* following = links.next;
            links.previous = links.next = nullptr;
            object = following;
        }
        head_ = tail_ = nullptr;
        count_ = 0;
    }

private:
    T* head_ = nullptr;
    T* tail_ = nullptr;
    int32_t count_ = 0;
};

}  // namespace keld
