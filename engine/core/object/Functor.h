#pragma once
// Functors: callables with one call slot per argument kind. A functor bound
// to a member function holds its target through a Reference, so a call after
// the target died does nothing; listener lists skip and prune such functors.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/math/BigNumber.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Reference.h"

namespace keld {

enum class FunctorKind : uint8_t { None, Double, BigNumber, Float, Int, Int64, String, Event };

// One argument as handed to a functor; only the field of `kind` is valid.
struct FunctorArgument {
    FunctorKind kind = FunctorKind::None;
    double number = 0.0;  // Double and Float
    int64_t integer = 0;  // Int and Int64
    const std::string* text = nullptr;
    const BigNumber* big = nullptr;
    Event* event = nullptr;
};

class GenericFunctor {
public:
    virtual ~GenericFunctor() = default;

    // The kind of argument the bound callable takes.
    FunctorKind kind() const { return kind_; }
    uint32_t flags() const { return flags_; }

    // The live target, or null when the target died or there is none.
    virtual ReferenceObject* target() const { return nullptr; }
    // True when bound to a target (alive or not).
    virtual bool hasTarget() const { return false; }
    // False once a bound target has died.
    bool isAlive() const { return !hasTarget() || target() != nullptr; }

    // Each slot converts between the number kinds (and BigNumber); a callable
    // without argument accepts every slot; other mismatches do nothing.
    void call() const { invoke(FunctorArgument{}); }
    void call(double v) const { invoke(number(FunctorKind::Double, v)); }
    void call(float v) const { invoke(number(FunctorKind::Float, v)); }
    void call(int32_t v) const { invoke(integer(FunctorKind::Int, v)); }
    void call(int64_t v) const { invoke(integer(FunctorKind::Int64, v)); }
    void call(const BigNumber& v) const {
        FunctorArgument a;
        a.kind = FunctorKind::BigNumber;
        a.big = &v;
        invoke(a);
    }
    void call(const std::string& v) const {
        FunctorArgument a;
        a.kind = FunctorKind::String;
        a.text = &v;
        invoke(a);
    }
    void call(Event* v) const {
        FunctorArgument a;
        a.kind = FunctorKind::Event;
        a.event = v;
        invoke(a);
    }
    virtual void invoke(const FunctorArgument& argument) const = 0;

    virtual std::unique_ptr<GenericFunctor> clone() const = 0;
    // A copy built in the caller's storage (`capacity` bytes, aligned for
    // any type), or null when it does not fit; the caller destroys it in
    // place. Lets a holder of many short-lived copies keep them off the heap.
    virtual GenericFunctor* cloneInto(void* storage, size_t capacity) const { return nullptr; }
    // Same callable type, same target, same member or function, same flags.
    virtual bool equals(const GenericFunctor& other) const = 0;
    friend bool operator==(const GenericFunctor& a, const GenericFunctor& b) { return a.equals(b); }

protected:
    GenericFunctor(FunctorKind kind, uint32_t flags) : kind_(kind), flags_(flags) {}
    GenericFunctor(const GenericFunctor&) = default;

private:
    static FunctorArgument number(FunctorKind k, double v) {
        FunctorArgument a;
        a.kind = k;
        a.number = v;
        return a;
    }
    static FunctorArgument integer(FunctorKind k, int64_t v) {
        FunctorArgument a;
        a.kind = k;
        a.integer = v;
        return a;
    }

    FunctorKind kind_;
    uint32_t flags_;
};

namespace functor_detail {

template <class A>
struct ArgumentTraits;
template <>
struct ArgumentTraits<void> {
    static constexpr FunctorKind kind = FunctorKind::None;
};
template <>
struct ArgumentTraits<double> {
    static constexpr FunctorKind kind = FunctorKind::Double;
};
template <>
struct ArgumentTraits<float> {
    static constexpr FunctorKind kind = FunctorKind::Float;
};
template <>
struct ArgumentTraits<int32_t> {
    static constexpr FunctorKind kind = FunctorKind::Int;
};
template <>
struct ArgumentTraits<int64_t> {
    static constexpr FunctorKind kind = FunctorKind::Int64;
};
template <>
struct ArgumentTraits<BigNumber> {
    static constexpr FunctorKind kind = FunctorKind::BigNumber;
};
template <>
struct ArgumentTraits<std::string> {
    static constexpr FunctorKind kind = FunctorKind::String;
};

template <class T, class A>
struct MethodOf {
    using type = void (T::*)(A);
};
template <class T>
struct MethodOf<T, void> {
    using type = void (T::*)();
};
template <class A>
struct FunctionOf {
    using type = void (*)(A);
};
template <>
struct FunctionOf<void> {
    using type = void (*)();
};

template <class A>
constexpr FunctorKind kindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_pointer_v<D>) {
        static_assert(std::is_base_of_v<Event, std::remove_cv_t<std::remove_pointer_t<D>>>,
                      "pointer arguments must be events");
        return FunctorKind::Event;
    } else {
        return ArgumentTraits<D>::kind;
    }
}

// Out-of-range floating values saturate instead of being undefined.
template <class I>
I saturate(double v) {
    if (!(v == v)) return 0;
    constexpr double lo = static_cast<double>(INT64_MIN);
    if (v <= lo) return static_cast<I>(std::max<int64_t>(INT64_MIN, std::numeric_limits<I>::min()));
    if (v >= -lo) return std::numeric_limits<I>::max();
    int64_t w = static_cast<int64_t>(v);
    if (w < std::numeric_limits<I>::min()) return std::numeric_limits<I>::min();
    if (w > std::numeric_limits<I>::max()) return std::numeric_limits<I>::max();
    return static_cast<I>(w);
}

template <class I>
I narrow(int64_t v) {
    if (v < std::numeric_limits<I>::min()) return std::numeric_limits<I>::min();
    if (v > std::numeric_limits<I>::max()) return std::numeric_limits<I>::max();
    return static_cast<I>(v);
}

// Calls f with the argument converted to A; nothing when it cannot be.
template <class A, class F>
void applyConverted(const FunctorArgument& a, F&& f) {
    using D = std::remove_cvref_t<A>;
    const bool isNumber = a.kind == FunctorKind::Double || a.kind == FunctorKind::Float;
    const bool isInteger = a.kind == FunctorKind::Int || a.kind == FunctorKind::Int64;
    if constexpr (std::is_same_v<D, double> || std::is_same_v<D, float>) {
        if (isNumber) f(static_cast<D>(a.number));
        else if (isInteger) f(static_cast<D>(a.integer));
        else if (a.kind == FunctorKind::BigNumber) f(static_cast<D>(a.big->toDouble()));
    } else if constexpr (std::is_same_v<D, int32_t> || std::is_same_v<D, int64_t>) {
        if (isInteger) f(narrow<D>(a.integer));
        else if (isNumber) f(saturate<D>(a.number));
        else if (a.kind == FunctorKind::BigNumber) f(saturate<D>(a.big->toDouble()));
    } else if constexpr (std::is_same_v<D, BigNumber>) {
        if (a.kind == FunctorKind::BigNumber) f(*a.big);
        else if (isNumber) f(BigNumber(a.number));
        else if (isInteger) f(BigNumber(static_cast<double>(a.integer)));
    } else if constexpr (std::is_same_v<D, std::string>) {
        if (a.kind == FunctorKind::String) f(*a.text);
    } else {
        static_assert(std::is_pointer_v<D>);
        if (a.kind != FunctorKind::Event) return;
        using E = std::remove_pointer_t<D>;
        if constexpr (std::is_same_v<std::remove_cv_t<E>, Event>) {
            f(a.event);
        } else {
            // A listener for a derived event type hears only that type.
            if (!a.event) {
                f(static_cast<D>(nullptr));
            } else if (auto* e = dynamic_cast<D>(a.event)) {
                f(e);
            }
        }
    }
}

}  // namespace functor_detail

// A member function of a target held through a Reference:
//   SpecificFunctor(this, &Window::onClosed)
// Virtual members dispatch as usual, so overrides apply.
template <class T, class A = void>
class SpecificFunctor : public GenericFunctor {
public:
    using Method = typename functor_detail::MethodOf<T, A>::type;

    SpecificFunctor(T* target, Method method, uint32_t flags = 0)
        : GenericFunctor(functor_detail::kindOf<A>(), flags), object_(target), method_(method) {
        static_assert(std::is_base_of_v<ReferenceObject, T>, "functor targets must be ReferenceObjects");
        reference_.reset(target);
    }

    ReferenceObject* target() const override { return reference_.get(); }
    bool hasTarget() const override { return object_ != nullptr; }

    void invoke(const FunctorArgument& a) const override {
        if (!reference_.get()) return;
        if constexpr (std::is_void_v<A>) {
            (object_->*method_)();
        } else {
            functor_detail::applyConverted<A>(a, [this](auto&& v) { (object_->*method_)(v); });
        }
    }

    std::unique_ptr<GenericFunctor> clone() const override { return std::make_unique<SpecificFunctor>(*this); }
    GenericFunctor* cloneInto(void* storage, size_t capacity) const override {
        return capacity < sizeof(SpecificFunctor) ? nullptr : new (storage) SpecificFunctor(*this);
    }

    bool equals(const GenericFunctor& other) const override {
        if (typeid(other) != typeid(*this)) return false;
        auto& o = static_cast<const SpecificFunctor&>(other);
        return o.object_ == object_ && o.method_ == method_ && o.flags() == flags();
    }

private:
    T* object_;
    Method method_;
    Reference reference_;
};

template <class T, class U, class A>
SpecificFunctor(U*, void (T::*)(A), uint32_t = 0) -> SpecificFunctor<T, A>;
template <class T, class U>
SpecificFunctor(U*, void (T::*)(), uint32_t = 0) -> SpecificFunctor<T, void>;

// A plain function: FunctionFunctor(&onBootUp)
template <class A = void>
class FunctionFunctor : public GenericFunctor {
public:
    using Function = typename functor_detail::FunctionOf<A>::type;

    explicit FunctionFunctor(Function function, uint32_t flags = 0)
        : GenericFunctor(functor_detail::kindOf<A>(), flags), function_(function) {}

    void invoke(const FunctorArgument& a) const override {
        if (!function_) return;
        if constexpr (std::is_void_v<A>) {
            function_();
        } else {
            functor_detail::applyConverted<A>(a, [this](auto&& v) { function_(v); });
        }
    }

    std::unique_ptr<GenericFunctor> clone() const override { return std::make_unique<FunctionFunctor>(*this); }
    GenericFunctor* cloneInto(void* storage, size_t capacity) const override {
        return capacity < sizeof(FunctionFunctor) ? nullptr : new (storage) FunctionFunctor(*this);
    }

    bool equals(const GenericFunctor& other) const override {
        if (typeid(other) != typeid(*this)) return false;
        auto& o = static_cast<const FunctionFunctor&>(other);
        return o.function_ == function_ && o.flags() == flags();
    }

private:
    Function function_;
};

template <class A>
FunctionFunctor(void (*)(A), uint32_t = 0) -> FunctionFunctor<A>;
FunctionFunctor(void (*)(), uint32_t = 0) -> FunctionFunctor<void>;

// An ordered list of listener functors that may change while it is walked:
// a change during a walk copies the list first, so a listener added during a
// walk is first called by the next one, and a removed one is not called again.
class ListenerList {
public:
    // Appends a copy of the functor (and drops listeners of dead targets).
    void add(const GenericFunctor& functor);
    // Removes the listeners equal to the functor and those of dead targets;
    // true when one equal to it was there.
    bool remove(const GenericFunctor& functor);
    // Removes the listeners bound to the target (every listener for null) and dead ones.
    void removeOf(const ReferenceObject* target);
    void clear();
    // True when a live listener is bound to the target.
    bool hasOf(const ReferenceObject* target) const;
    // A list walked on several threads copies itself on every change: its
    // use count alone cannot tell when another thread has finished walking.
    void setShared(bool shared) { shared_ = shared; }
    bool empty() const { return !entries_ || entries_->empty(); }
    size_t size() const { return entries_ ? entries_->size() : 0; }

    struct Entry;
    using Entries = std::vector<std::shared_ptr<Entry>>;
    // The list as it is now; later changes leave it alone.
    using Snapshot = std::shared_ptr<const Entries>;
    Snapshot snapshot() const { return entries_; }

    // Calls visit(functor) for each live listener of the snapshot, in order,
    // until it returns false.
    template <class Visit>
    static void forEach(const Snapshot& snapshot, Visit&& visit) {
        if (!snapshot) return;
        for (const auto& entry : *snapshot) {
            if (entry->removed.load(std::memory_order_relaxed)) continue;
            if (!entry->functor->isAlive()) continue;
            if (!visit(*entry->functor)) return;
        }
    }
    template <class Visit>
    void forEach(Visit&& visit) const {
        forEach(snapshot(), visit);
    }

    struct Entry {
        std::unique_ptr<GenericFunctor> functor;
        std::atomic<bool> removed{false};
    };

private:
    // The list to change, copied first when a walk holds it.
    Entries& writable();
    template <class Drop>
    void removeIf(Drop&& drop);

    std::shared_ptr<Entries> entries_;
    bool shared_ = false;
};

}  // namespace keld
