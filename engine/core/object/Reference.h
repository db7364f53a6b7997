#pragma once
// Weak references: a ReferenceObject keeps an intrusive list of the
// Reference handles that point at it and nulls every one when it dies.
// Not thread-safe: handles and their target live on one thread.

namespace keld {

class Reference;

class ReferenceObject {
public:
    ReferenceObject() = default;
    // A copy is a new object: nobody refers to it yet.
    ReferenceObject(const ReferenceObject&) {}
    ReferenceObject& operator=(const ReferenceObject&) { return *this; }
    virtual ~ReferenceObject();

    // True when at least one handle points at this object.
    bool isReferenced() const { return firstReference_ != nullptr; }

private:
    friend class Reference;
    Reference* firstReference_ = nullptr;
};

class Reference {
public:
    Reference() = default;
    explicit Reference(ReferenceObject* target) { reset(target); }
    Reference(const Reference& other) { reset(other.target_); }
    Reference& operator=(const Reference& other) {
        if (this != &other) reset(other.target_);
        return *this;
    }
    Reference& operator=(ReferenceObject* target) {
        reset(target);
        return *this;
    }
    ~Reference() { reset(nullptr); }

    // Unlinks from the old target and links at the head of the new target's
    // list; with no target all three fields are null. Inline: every guard
    // of a frame's update makes and drops one.
    void reset(ReferenceObject* target = nullptr) {
        if (target_ == target) return;
        if (target_) {
            if (previous_) {
                previous_->next_ = next_;
            } else {
                target_->firstReference_ = next_;
            }
            if (next_) next_->previous_ = previous_;
        }
        target_ = target;
        previous_ = nullptr;
        next_ = nullptr;
        if (target) {
            next_ = target->firstReference_;
            if (next_) next_->previous_ = this;
            // A reference on the stack links itself here and unlinks in its
            // destructor: GCC's dangling-pointer check cannot see the pair.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
            target->firstReference_ = this;
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
        }
    }

    ReferenceObject* get() const { return target_; }
    explicit operator bool() const { return target_ != nullptr; }

    // Typed read for callers that know what they stored.
    template <class T>
    T* as() const {
        return dynamic_cast<T*>(target_);
    }

    const Reference* previous() const { return previous_; }
    const Reference* next() const { return next_; }

private:
    friend class ReferenceObject;
    ReferenceObject* target_ = nullptr;
    Reference* previous_ = nullptr;
    Reference* next_ = nullptr;
};

// A Reference that hands back the type it was given.
template <class T>
class TypedReference {
public:
    TypedReference() = default;
    explicit TypedReference(T* target) { reset(target); }
    void reset(T* target = nullptr) {
        pointer_ = target;
        reference_.reset(target);
    }
    TypedReference& operator=(T* target) {
        reset(target);
        return *this;
    }
    // Null once the target has died.
    T* get() const { return reference_.get() ? pointer_ : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return reference_.get() != nullptr; }

private:
    T* pointer_ = nullptr;
    Reference reference_;
};

}  // namespace keld
