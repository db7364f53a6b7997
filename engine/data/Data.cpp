#include "engine/data/Data.h"

#include "engine/data/DataText.h"
#include "engine/data/MarkupParser.h"
#include "engine/data/MarkupWriter.h"
#include "engine/files/KeldReadFile.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace keld {

namespace {

// A text or name this long or shorter lives in its std::string: the capacity
// of an empty one, from the library's layout. libstdc++'s constructor is not a
// constant expression under clang, so the value is checked against the library
// wherever the library can be evaluated at compile time (GCC, libc++).
#if defined(_LIBCPP_VERSION)
constexpr size_t kShortText = sizeof(std::string) - 2;
#else
constexpr size_t kShortText = 15;
#endif

template <class S>
constexpr bool shortTextMatches() {
    if constexpr (requires { typename std::integral_constant<size_t, S().capacity()>; }) {
        return S().capacity() == kShortText;
    } else {
        return true;
    }
}
static_assert(shortTextMatches<std::string>(), "the short-string capacity differs from this library's layout");

// Names are short: compared in place rather than through a call.
bool sameName(const std::string& a, std::string_view b) {
    const size_t n = b.size();
    if (a.size() != n) return false;
    const char* x = a.data();
    const char* y = b.data();
    for (size_t k = 0; k < n; ++k) {
        if (x[k] != y[k]) return false;
    }
    return true;
}

uint64_t loadBigEndian(const char* p, size_t n) {
    uint64_t v = 0;
    std::memcpy(&v, p, n);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

// Whether a text is copied whole: a short padded one is copied at the full
// short length and cut to its own afterwards, which takes no branches on its
// length (lengths vary from node to node, and a mispredicted copy costs more
// than the bytes).
[[gnu::always_inline]] inline bool copiedWhole(std::string_view text, bool padded) {
    return padded && text.size() <= kShortText;
}
// The string of a text, still to be cut when copied whole.
[[gnu::always_inline]] inline std::string stringOf(std::string_view text, bool whole) {
    return whole ? std::string(text.data(), kShortText) : std::string(text);
}

int floorLog2(uint32_t v) { return 31 - std::countl_zero(v); }
int ceilLog2(uint32_t v) { return v <= 1 ? 0 : 32 - std::countl_zero(v - 1); }

}  // namespace

// The memory of one tree: slabs handed out front to back, in pieces of a few
// fixed sizes (nodes, children, branches) and blocks of pointers. Pieces
// given back wait on a list per size class and are taken again first. Blocks
// larger than the largest class come from the heap and belong to their node.
// Freeing the arena frees the slabs; only the nodes on its list of those that
// may hold heap memory (long texts and names, large blocks) are visited.
class Data::Arena {
public:
    enum : int { kNodeClass, kChildClass, kBranchClass, kFirstBlockClass };
    static constexpr uint32_t kLargestBlock = 512;  // pointers

    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena() {
        for (Data* node : heapHolders_) {
            if (!listedAt(node)) continue;
            node->listed_ = false;  // a node listed twice is freed once
            if (node->place_ == Place::Child) childOf(node)->first.~basic_string();
            node->freeOwnHeap();
        }
        for (Slab* slab = slabs_; slab;) {
            Slab* next = slab->next;
            std::free(slab);
            slab = next;
        }
    }

    [[gnu::always_inline]] void* take(int sizeClass, size_t bytes) {
        if (void* piece = free_[sizeClass]) [[unlikely]] {
            std::memcpy(&free_[sizeClass], piece, sizeof(void*));
            return piece;
        }
        return bump(bytes);
    }
    // A new piece of any size, which may be given back in parts.
    [[gnu::always_inline]] void* bump(size_t bytes) {
        if (size_t(limit_ - next_) < bytes) [[unlikely]] newSlab(bytes);
        void* piece = next_;
        next_ += bytes;
        return piece;
    }
    void give(void* piece, int sizeClass) noexcept {
        std::memcpy(piece, &free_[sizeClass], sizeof(void*));
        free_[sizeClass] = piece;
    }

    // Gives back a child or an occurrence with everything under it.
    void giveChild(Child* child) noexcept {
        Data* node = &child->second;
        if (node->listed_) unlisted();
        child->~Child();
        markUnlisted(node);
        give(child, kChildClass);
    }
    void giveNode(Data* node) noexcept {
        if (node->listed_) unlisted();
        node->~Data();
        markUnlisted(node);
        give(node, kNodeClass);
    }

    static bool onHeap(uint32_t capacity) { return capacity > kLargestBlock; }
    // A block of at least `slots` pointers; `capacity` tells how many it holds.
    void* takeBlock(uint32_t slots, uint32_t& capacity) {
        if (onHeap(slots)) {
            void* block = std::malloc(size_t(slots) * sizeof(void*));
            if (!block) throw std::bad_alloc();
            capacity = slots;
            return block;
        }
        const int sizeClass = kFirstBlockClass + ceilLog2(slots);
        if (free_[sizeClass]) {
            capacity = 1u << (sizeClass - kFirstBlockClass);
            return take(sizeClass, 0);
        }
        capacity = slots;
        return take(sizeClass, size_t(slots) * sizeof(void*));
    }
    void giveBlock(void* block, uint32_t capacity) noexcept {
        if (!block) return;
        if (onHeap(capacity)) std::free(block);
        else give(block, kFirstBlockClass + floorLog2(capacity));
    }
    // Grows a block of pointers to hold at least `needed` (doubling).
    template <class T>
    void growBlock(T**& items, uint32_t& capacity, uint32_t size, uint32_t needed) {
        if (needed <= capacity) return;
        if (needed > UINT32_MAX / 2) throw std::length_error("Data node too large");
        const uint32_t grown = std::max({capacity * 2, needed, 4u});
        void* block;
        uint32_t got = grown;
        if (onHeap(capacity)) {
            block = std::realloc(static_cast<void*>(items), size_t(grown) * sizeof(T*));
            if (!block) throw std::bad_alloc();
        } else {
            block = takeBlock(grown, got);
            if (size) std::memcpy(block, static_cast<const void*>(items), size * sizeof(T*));
            giveBlock(static_cast<void*>(items), capacity);
        }
        items = static_cast<T**>(block);
        capacity = got;
    }

    // Lists a node that may hold heap memory; it stays listed while it lives.
    void list(Data& node) {
        if (heapHolders_.size() >= 2 * listedLive_ + 64) compactList();
        heapHolders_.push_back(&node);
        node.listed_ = true;
        ++listedLive_;
    }
    void unlisted() noexcept { --listedLive_; }

    // Takes over the other arena's slabs, free pieces and list; the nodes in
    // them belong to this arena from now on (their owner points them here).
    // The other arena is left empty.
    void absorb(Arena& other) {
        heapHolders_.insert(heapHolders_.end(), other.heapHolders_.begin(), other.heapHolders_.end());
        listedLive_ += other.listedLive_;
        other.heapHolders_.clear();
        other.listedLive_ = 0;
        if (other.slabs_) {
            Slab* last = other.slabs_;
            while (last->next) last = last->next;
            if (slabs_) {
                // Behind the current slab, which keeps serving.
                last->next = slabs_->next;
                slabs_->next = other.slabs_;
            } else {
                slabs_ = other.slabs_;
                next_ = other.next_;
                limit_ = other.limit_;
            }
        }
        for (int c = 0; c < kClasses; ++c) {
            while (void* piece = other.free_[c]) {
                std::memcpy(&other.free_[c], piece, sizeof(void*));
                give(piece, c);
            }
        }
        other.slabs_ = nullptr;
        other.next_ = other.limit_ = nullptr;
    }

private:
    static constexpr int kClasses = kFirstBlockClass + std::countr_zero(kLargestBlock) + 1;

    struct Slab {
        Slab* next;
        size_t unused;  // keeps the pieces aligned like the heap's blocks
        char* bytes() { return reinterpret_cast<char*>(this + 1); }
    };
    static_assert(sizeof(Slab) % alignof(std::max_align_t) == 0);
    static_assert(sizeof(Data) % alignof(Data) == 0 && sizeof(Child) % alignof(Data) == 0 &&
                  sizeof(Branch) % alignof(Data) == 0 && alignof(Data) <= sizeof(void*));
    // Slabs grow from a few nodes (most trees are small) to a size that the
    // heap still serves without a mapping of its own.
    static constexpr size_t kFirstSlab = 1024;
    static constexpr size_t kLargestSlab = 64 * 1024;

    static Child* childOf(Data* node) {
        return reinterpret_cast<Child*>(reinterpret_cast<char*>(node) - offsetof(Child, second));
    }
    // Whether the node at this place is alive and listed. A place given back
    // reads as not listed: giving back clears the flag in the raw bytes (after
    // the node's end, so no store of the destructor can undo it).
    static bool listedAt(const Data* node) {
        bool listed;
        std::memcpy(&listed, reinterpret_cast<const char*>(node) + offsetof(Data, listed_), sizeof listed);
        return listed;
    }
    static void markUnlisted(Data* node) noexcept {
        const bool listed = false;
        std::memcpy(reinterpret_cast<char*>(node) + offsetof(Data, listed_), &listed, sizeof listed);
    }

    // Drops the list's entries for nodes given back, and repeated entries.
    void compactList() noexcept {
        size_t kept = 0;
        for (Data* node : heapHolders_) {
            if (!listedAt(node)) continue;
            node->listed_ = false;
            heapHolders_[kept++] = node;
        }
        heapHolders_.resize(kept);
        for (Data* node : heapHolders_) node->listed_ = true;
        listedLive_ = kept;
    }

    void newSlab(size_t atLeast) {
        const size_t capacity = std::max(slabBytes_, atLeast);
        auto* slab = static_cast<Slab*>(std::malloc(sizeof(Slab) + capacity));
        if (!slab) throw std::bad_alloc();
        slab->next = slabs_;
        slabs_ = slab;
        next_ = slab->bytes();
        limit_ = next_ + capacity;
        slabBytes_ = std::min(slabBytes_ * 2, kLargestSlab);
    }

    Slab* slabs_ = nullptr;  // the current one first
    char* next_ = nullptr;
    char* limit_ = nullptr;
    void* free_[kClasses] = {};
    size_t slabBytes_ = kFirstSlab;
    std::vector<Data*> heapHolders_;  // nodes that may hold heap memory
    size_t listedLive_ = 0;           // listed nodes not given back
};

static_assert(std::is_standard_layout_v<Data> && std::is_standard_layout_v<Data::Child>);
static_assert(sizeof(Data) <= sizeof(std::string) + 32, "a node stays within a cache line");

// What a node holds besides its place, taken out of one node and put into
// another of the same arena.
struct Data::Content {
    std::string text;
    Branch* branch = nullptr;
    uint8_t numbers = kNumbersRead;
    int32_t i = 0;
    double d = 0.0;
};

namespace {

const Data& emptyNode() {
    static const Data* empty = new Data();
    return *empty;
}

}  // namespace

// ---- Places, content and lifetime ----

[[gnu::always_inline]] inline Data::Arena& Data::arena() {
    if (!arena_) [[unlikely]] arena_ = new Arena();
    return *arena_;
}

Data::Branch& Data::branch() {
    if (!branch_) branch_ = new (arena().take(Arena::kBranchClass, sizeof(Branch))) Branch();
    return *branch_;
}

void Data::noteHeap() {
    if (listed_ || place_ == Place::Root || place_ == Place::Borrowing) return;
    if (text_.capacity() > kShortText ||
        (branch_ && (Arena::onHeap(branch_->children.capacity) || Arena::onHeap(branch_->elementCapacity)))) {
        arena_->list(*this);
    }
}

void Data::growChildren(uint32_t needed) {
    ChildList& c = branch().children;
    arena_->growBlock(c.items, c.capacity, c.size, needed);
    noteHeap();
}

void Data::growElements(uint32_t needed) {
    Branch& b = branch();
    arena_->growBlock(b.elements, b.elementCapacity, b.elementCount, needed);
    noteHeap();
}

[[gnu::always_inline]] inline Data::Data(InArena in, std::string_view text, bool whole)
    : text_(stringOf(text, whole)), arena_(in.arena), numbers_(kNumbersUnread), place_(in.place) {
    if (whole) text_.resize(text.size());
}

[[gnu::always_inline]] inline Data::Child* Data::makeChild(Arena& a, std::string_view name, std::string_view text,
                                                           unsigned padded) {
    static_assert(kPadding > kShortText && kPadding >= 8);
    const bool wholeName = copiedWhole(name, padded & kNamePadded);
    const bool wholeText = copiedWhole(text, padded & kTextPadded);
    void* piece = a.take(Arena::kChildClass, sizeof(Child));
    Child* child;
    try {
        if (text.empty()) {
            child = new (piece) Child{stringOf(name, wholeName), Data(InArena{&a, Place::Child})};
        } else {
            child = new (piece) Child{stringOf(name, wholeName), Data(InArena{&a, Place::Child}, text, wholeText)};
        }
    } catch (...) {
        a.give(piece, Arena::kChildClass);
        throw;
    }
    if (wholeName) child->first.resize(name.size());
    if (name.size() > kShortText || text.size() > kShortText) {
        try {
            a.list(child->second);
        } catch (...) {
            a.giveChild(child);
            throw;
        }
    }
    return child;
}

Data::Child* Data::newChild(std::string_view name, std::string_view text, unsigned padded) {
    return makeChild(arena(), name, text, padded);
}

Data* Data::newNode() {
    Arena& a = arena();
    return new (a.take(Arena::kNodeClass, sizeof(Data))) Data(InArena{&a, Place::Occurrence});
}

void Data::freeOwnHeap() noexcept {
    text_.~basic_string();
    if (branch_) {
        if (Arena::onHeap(branch_->children.capacity)) std::free(branch_->children.items);
        if (Arena::onHeap(branch_->elementCapacity)) std::free(branch_->elements);
    }
}

Data::Content Data::takeContent() noexcept {
    Content c;
    c.text = std::move(text_);
    text_.clear();
    c.branch = branch_;
    c.numbers = numbers_.load(std::memory_order_acquire);
    c.i = int_.load(std::memory_order_relaxed);
    c.d = double_.load(std::memory_order_relaxed);
    branch_ = nullptr;
    numbers_.store(kNumbersRead, std::memory_order_relaxed);
    int_.store(0, std::memory_order_relaxed);
    double_.store(0.0, std::memory_order_relaxed);
    return c;
}

void Data::install(Content& c) noexcept {
    // This node holds no children or occurrences. Listing the node can only
    // fail when the heap is exhausted, which ends the program here.
    text_ = std::move(c.text);
    branch_ = c.branch;
    int_.store(c.i, std::memory_order_relaxed);
    double_.store(c.d, std::memory_order_relaxed);
    numbers_.store(c.numbers, std::memory_order_relaxed);
    noteHeap();
}

void Data::releaseNodes() noexcept {
    if (!branch_) return;  // nothing under the node
    Arena& a = *arena_;
    Branch& b = *branch_;
    for (uint32_t k = 0; k < b.children.size; ++k) a.giveChild(b.children.items[k]);
    a.giveBlock(b.children.items, b.children.capacity);
    for (uint32_t k = 0; k < b.elementCount; ++k) a.giveNode(b.elements[k]);
    a.giveBlock(b.elements, b.elementCapacity);
    a.give(branch_, Arena::kBranchClass);
    branch_ = nullptr;
}

void Data::releaseContent() noexcept {
    if (!ownsArena()) {
        releaseNodes();
        return;
    }
    // Everything in the arena is under this node: free it all at once. The
    // root is never listed, so its own large blocks are freed here.
    if (branch_) {
        if (Arena::onHeap(branch_->children.capacity)) std::free(branch_->children.items);
        if (Arena::onHeap(branch_->elementCapacity)) std::free(branch_->elements);
        branch_ = nullptr;
    }
    delete arena_;
    arena_ = nullptr;
}

Data::~Data() { releaseContent(); }

void Data::copyFrom(const Data& other) {
    // This node holds nothing. On failure it holds what was copied so far.
    text_ = other.text_;
    numbers_.store(other.numbers_.load(std::memory_order_acquire), std::memory_order_relaxed);
    int_.store(other.int_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    double_.store(other.double_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    noteHeap();
    if (!other.branch_) return;
    const Branch& from = *other.branch_;
    if (from.children.size > 0) {
        growChildren(from.children.size);
        ChildList& mine = branch_->children;
        for (uint32_t k = 0; k < from.children.size; ++k) {
            const Child& c = *from.children.items[k];
            Child* child = newChild(c.first);
            mine.items[mine.size++] = child;  // already in order
            child->second.copyFrom(c.second);
        }
    }
    if (from.elementCount > 0) {
        growElements(from.elementCount);
        for (uint32_t k = 0; k < from.elementCount; ++k) {
            Data* node = newNode();
            branch_->elements[branch_->elementCount++] = node;
            node->copyFrom(*from.elements[k]);
        }
    }
}

void Data::adoptNodes() noexcept {
    // The nodes under this one came from another arena, now part of this
    // node's. The walk can only fail when the heap is exhausted, which ends
    // the program here.
    std::vector<Data*> open;
    open.push_back(this);
    while (!open.empty()) {
        Data* node = open.back();
        open.pop_back();
        if (!node->branch_) continue;
        const Branch& b = *node->branch_;
        for (uint32_t k = 0; k < b.children.size; ++k) {
            Data* child = &b.children.items[k]->second;
            child->arena_ = arena_;
            open.push_back(child);
        }
        for (uint32_t k = 0; k < b.elementCount; ++k) {
            b.elements[k]->arena_ = arena_;
            open.push_back(b.elements[k]);
        }
    }
}

Data::Data(const Data& other) {
    try {
        copyFrom(other);
    } catch (...) {
        releaseContent();
        throw;
    }
}

Data::Data(Data&& other) noexcept {
    if (other.ownsArena()) {
        Content c = other.takeContent();
        arena_ = other.arena_;
        other.arena_ = nullptr;
        install(c);
    } else if (!other.branch_) {
        Content c = other.takeContent();  // a text and numbers only
        install(c);
    } else {
        // A node of another tree: its nodes stay in that tree's arena. A
        // copy can only fail when the heap is exhausted, which ends the
        // program here.
        copyFrom(other);
        other.clear();
    }
}

Data& Data::operator=(const Data& other) {
    if (this == &other) return *this;
    if (other.arena_ && other.arena_ == arena_) {
        // The other node may be inside this one (or this inside it): copy
        // first, into this tree's arena, then replace.
        Data copy(InArena{arena_, Place::Borrowing});
        copy.copyFrom(other);
        Content c = copy.takeContent();
        releaseNodes();
        install(c);
        return *this;
    }
    releaseContent();
    copyFrom(other);
    return *this;
}

Data& Data::operator=(Data&& other) noexcept {
    if (this == &other) return *this;
    Arena* const from = other.arena_;
    if (!other.branch_ || from == arena_) {
        // No nodes, or nodes of this tree (the other node may be inside this
        // one): take them over before giving back what this node held.
        Content c = other.takeContent();
        if (c.branch) releaseNodes();
        else releaseContent();
        install(c);
    } else if (other.ownsArena()) {
        // A whole tree: its arena comes along.
        Content c = other.takeContent();
        other.arena_ = nullptr;
        if (place_ == Place::Root) {
            releaseContent();
            arena_ = from;
            install(c);
        } else {
            releaseNodes();
            arena_->absorb(*from);
            delete from;
            install(c);
            adoptNodes();
        }
    } else {
        // A node of another tree: copied, and emptied there.
        releaseContent();
        copyFrom(other);
        other.clear();
    }
    return *this;
}

// ---- Values ----

void Data::readNumbers() const {
    // Every reader computes the same numbers, so two first readers at once
    // store the same values.
    const datatext::Numbers n = datatext::readNumbers(text_);
    int_.store(n.i, std::memory_order_relaxed);
    double_.store(n.d, std::memory_order_relaxed);
    numbers_.store(kNumbersRead, std::memory_order_release);
}

int Data::intValue() const {
    if (numbers_.load(std::memory_order_acquire) != kNumbersRead) readNumbers();
    return int_.load(std::memory_order_relaxed);
}

double Data::doubleValue() const {
    if (numbers_.load(std::memory_order_acquire) != kNumbersRead) readNumbers();
    return double_.load(std::memory_order_relaxed);
}

void Data::assignText(std::string_view text, bool padded) {
    if (copiedWhole(text, padded) && text_.capacity() == kShortText) {
        // Held in the node either way: copied whole and cut.
        text_.assign(text.data(), kShortText);
        text_.resize(text.size());
    } else {
        text_.assign(text);
    }
    numbers_.store(kNumbersUnread, std::memory_order_relaxed);
    if (text.size() > kShortText) noteHeap();
}

void Data::setText(std::string_view text) { assignText(text); }

void Data::setInt(int value) {
    setTextAndNumbers(std::to_string(value), value, value);
}

void Data::setTextAndNumbers(std::string text, int i, double d) {
    text_ = std::move(text);
    int_.store(i, std::memory_order_relaxed);
    double_.store(d, std::memory_order_relaxed);
    numbers_.store(kNumbersRead, std::memory_order_relaxed);
    if (text_.size() > kShortText) noteHeap();
}

// ---- Children ----

uint32_t Data::lowerBound(std::string_view name) const {
    const ChildList& c = childList();
    return uint32_t(std::lower_bound(c.items, c.items + c.size, name, [](const Child* child, std::string_view n) {
                        return std::string_view(child->first) < n;
                    }) - c.items);
}

void Data::insertChild(uint32_t at, Child* child) {
    growChildren(childList().size + 1);
    ChildList& c = branch_->children;
    std::memmove(static_cast<void*>(c.items + at + 1), static_cast<const void*>(c.items + at),
                 (c.size - at) * sizeof(Child*));
    c.items[at] = child;
    ++c.size;
}

Data::Child* Data::childEntry(std::string_view name, bool& made) {
    const uint32_t at = lowerBound(name);
    const ChildList& c = childList();
    made = at == c.size || c.items[at]->first != name;
    if (!made) return c.items[at];
    Child* child = newChild(name);
    try {
        insertChild(at, child);
    } catch (...) {
        arena_->giveChild(child);
        throw;
    }
    return child;
}

Data& Data::child(std::string_view name) {
    bool made;
    return childEntry(name, made)->second;
}

const Data& Data::child(std::string_view name) const {
    const Data* found = find(name);
    return found ? *found : emptyNode();
}

Data* Data::find(std::string_view name) {
    const uint32_t at = lowerBound(name);
    const ChildList& c = childList();
    return at < c.size && c.items[at]->first == name ? &c.items[at]->second : nullptr;
}

const Data* Data::find(std::string_view name) const { return const_cast<Data*>(this)->find(name); }

const std::string* Data::findText(std::string_view name) const {
    const Data* found = find(name);
    return found ? &found->text_ : nullptr;
}

void Data::remove(std::string_view name) {
    const uint32_t at = lowerBound(name);
    if (at == childList().size || childList().items[at]->first != name) return;
    ChildList& c = branch_->children;
    Child* child = c.items[at];
    std::memmove(static_cast<void*>(c.items + at), static_cast<const void*>(c.items + at + 1),
                 (c.size - at - 1) * sizeof(Child*));
    --c.size;
    arena_->giveChild(child);
}

// ---- Occurrences ----

Data& Data::element(int n) {
    if (n <= 0) return *this;
    growElements(uint32_t(n));
    Branch& b = *branch_;
    while (b.elementCount < uint32_t(n)) b.elements[b.elementCount++] = newNode();
    return *b.elements[n - 1];
}

const Data& Data::element(int n) const {
    if (n <= 0) return *this;
    if (!branch_ || uint32_t(n) > branch_->elementCount) return emptyNode();
    return *branch_->elements[n - 1];
}

int Data::count() const {
    if (empty()) return 0;
    return int(branch_ ? branch_->elementCount : 0) + 1;
}

Data& Data::addElement() {
    growElements((branch_ ? branch_->elementCount : 0) + 1);
    Data* node = newNode();
    branch_->elements[branch_->elementCount++] = node;
    return *node;
}

// ---- Whole trees ----

void Data::merge(const Data& other, bool overwrite) {
    if (this == &other) return;
    if (overwrite || text_.empty()) {
        text_ = other.text_;
        numbers_.store(other.numbers_.load(std::memory_order_acquire), std::memory_order_relaxed);
        int_.store(other.int_.load(std::memory_order_relaxed), std::memory_order_relaxed);
        double_.store(other.double_.load(std::memory_order_relaxed), std::memory_order_relaxed);
        noteHeap();
    }
    if (!other.branch_) return;
    for (const Child& from : other.children()) child(from.first).merge(from.second, overwrite);
    for (uint32_t k = 0; k < other.branch_->elementCount; ++k) {
        element(int(k) + 1).merge(*other.branch_->elements[k], overwrite);
    }
}

void Data::clear() {
    releaseContent();
    text_.clear();
    numbers_.store(kNumbersRead, std::memory_order_relaxed);
    int_.store(0, std::memory_order_relaxed);
    double_.store(0.0, std::memory_order_relaxed);
}

bool Data::parseMarkup(std::string_view markup) {
    return MarkupParser::parse(*this, markup);
}

bool Data::loadMarkupFile(std::string_view name, int location) {
    KeldReadFile file(std::string(name), location);
    if (file.failed) {
        clear();
        return false;
    }
    return parseMarkup(std::string_view(reinterpret_cast<const char*>(file.bytes), size_t(file.length)));
}

std::string Data::toMarkup(std::string_view rootName) const {
    return writeMarkup(*this, rootName);
}

bool Data::operator==(const Data& other) const {
    const ChildList& mine = childList();
    const ChildList& theirs = other.childList();
    const uint32_t elements = branch_ ? branch_->elementCount : 0;
    if (text_ != other.text_ || mine.size != theirs.size ||
        elements != (other.branch_ ? other.branch_->elementCount : 0)) {
        return false;
    }
    for (uint32_t k = 0; k < mine.size; ++k) {
        const Child& a = *mine.items[k];
        const Child& b = *theirs.items[k];
        if (a.first != b.first || !(a.second == b.second)) return false;
    }
    for (uint32_t k = 0; k < elements; ++k) {
        if (!(*branch_->elements[k] == *other.branch_->elements[k])) return false;
    }
    return true;
}

// ---- Building by readers ----

bool Data::Builder::before(const Entry& a, const Entry& b) {
    if (a.key != b.key) return a.key < b.key;
    return std::string_view(a.child->first) < std::string_view(b.child->first);
}

// Children by name while a reader fills a node with many of them.
class Data::Builder::Index {
public:
    std::unordered_map<std::string_view, Child*> byName;
};

void Data::Builder::dropIndex() noexcept {
    delete index_;
    index_ = nullptr;
}

[[gnu::always_inline]] inline uint64_t Data::Builder::key(std::string_view name, bool padded) {
    const char* p = name.data();
    const size_t n = name.size();
    if (n >= 8) return loadBigEndian(p, 8);
    if (padded) return n == 0 ? 0 : loadBigEndian(p, 8) & ~(~uint64_t(0) >> (8 * n));
    if (n >= 4) {
        // Two loads of four bytes that overlap where the name is shorter than eight.
        const uint64_t high = loadBigEndian(p, 4);
        const uint64_t low = loadBigEndian(p + n - 4, 4) >> 32;
        return high | (low << (64 - 8 * n));
    }
    if (n == 0) return 0;
    const auto byte = [p](size_t k) { return uint64_t((unsigned char)p[k]) << (56 - 8 * k); };
    return byte(0) | byte(n / 2) | byte(n - 1);
}

[[gnu::always_inline]] inline Data::Child* Data::Builder::find(std::string_view name, uint64_t key) {
    if (index_) return findIndexed(name);
    const Entry* items = stack_->entries.data() + base_;
    const uint32_t size = uint32_t(stack_->entries.size()) - base_;
    // Keys rarely match: look for one without stopping, then for the name.
    bool anyKey = false;
    for (uint32_t k = 0; k < size; ++k) anyKey |= items[k].key == key;
    if (anyKey) {
        for (uint32_t k = 0; k < size; ++k) {
            if (items[k].key == key && sameName(items[k].child->first, name)) return items[k].child;
        }
    }
    if (size >= kScannedChildren) [[unlikely]] makeIndex();
    return nullptr;
}

Data::Child* Data::Builder::findIndexed(std::string_view name) const {
    auto at = index_->byName.find(name);
    return at == index_->byName.end() ? nullptr : at->second;
}

void Data::Builder::makeIndex() {
    const Entry* items = stack_->entries.data() + base_;
    const uint32_t size = uint32_t(stack_->entries.size()) - base_;
    index_ = new Index();
    index_->byName.reserve(size * 2);
    for (uint32_t k = 0; k < size; ++k) index_->byName.emplace(items[k].child->first, items[k].child);
}

[[gnu::always_inline]] inline void Data::Builder::push(Child* child, uint64_t key) {
    std::vector<Entry>& stack = stack_->entries;
    const size_t size = stack.size() - base_;
    try {
        if (size >= UINT32_MAX / 2) [[unlikely]] throw std::length_error("Data node too large");
        stack.push_back({key, child});
        if (index_) [[unlikely]] index_->byName.emplace(child->first, child);
    } catch (...) {
        if (stack.size() > base_ + size) stack.pop_back();
        node_->arena_->giveChild(child);
        throw;
    }
    // Equal keys count as out of order: the sort then compares whole names.
    ordered_ &= size == 0 || stack[stack.size() - 2].key < key;
}

Data& Data::Builder::child(std::string_view name, bool& made) {
    const uint64_t k = key(name, paddedNames_);
    // A repeated element, or the next member of a list, names the child
    // found last.
    Child* found = last_ && lastKey_ == k && sameName(last_->first, name) ? last_ : find(name, k);
    made = found == nullptr;
    if (!found) {
        found = makeChild(node_->arena(), name, {}, paddedNames_ ? kNamePadded : 0);
        push(found, k);
    }
    last_ = found;
    lastKey_ = k;
    return found->second;
}

void Data::Builder::addChild(std::string_view name, std::string_view text, bool textPadded) {
    const unsigned padded = (paddedNames_ ? kNamePadded : 0) | (textPadded ? kTextPadded : 0);
    push(makeChild(node_->arena(), name, text, padded), key(name, paddedNames_));
    unchecked_ = true;
}

void Data::Builder::addLeaf(std::string_view name, std::string_view text, bool textPadded) {
    const uint64_t k = key(name, paddedNames_);
    Child* found = last_ && lastKey_ == k && sameName(last_->first, name) ? last_ : find(name, k);
    if (!found) {
        const unsigned padded = (paddedNames_ ? kNamePadded : 0) | (textPadded ? kTextPadded : 0);
        found = makeChild(node_->arena(), name, text, padded);
        push(found, k);
    } else {
        Data& occurrence = found->second.addElement();
        if (!text.empty()) occurrence.assignText(text, textPadded);
    }
    last_ = found;
    lastKey_ = k;
}

bool Data::Builder::takeChildren() {
    std::vector<Entry>& stack = stack_->entries;
    const uint32_t size = uint32_t(stack.size()) - base_;
    Entry* items = stack.data() + base_;
    Data& node = *node_;
    Arena& a = node.arena();
    // The node holds no children yet: its block is made to measure, in one
    // piece with its branch when it has none yet.
    Child** block;
    uint32_t capacity = size;
    if (!node.branch_ && !Arena::onHeap(size)) {
        auto* piece = static_cast<char*>(a.bump(sizeof(Branch) + size * sizeof(Child*)));
        node.branch_ = new (piece) Branch();
        block = reinterpret_cast<Child**>(piece + sizeof(Branch));
    } else {
        node.branch();
        block = static_cast<Child**>(a.takeBlock(size, capacity));
    }
    if (ordered_) {
        for (uint32_t k = 0; k < size; ++k) block[k] = items[k].child;
    } else if (!placeRemembered(items, size, block)) {
        std::sort(items, items + size, before);
        for (uint32_t k = 0; k < size; ++k) {
            if (unchecked_ && k > 0 && items[k - 1].child->first == items[k].child->first) {
                a.giveBlock(block, capacity);
                return false;
            }
            block[k] = items[k].child;
        }
    }
    ChildList& children = node.branch_->children;
    children.items = block;
    children.size = size;
    children.capacity = capacity;
    if (Arena::onHeap(capacity)) node.noteHeap();
    stack.resize(base_);
    return true;
}

bool Data::Builder::placeRemembered(const Entry* items, uint32_t size, Child** block) {
    if (size > kRememberedChildren) return false;
    Stack::Order& order = stack_->orders[size];
    if (stack_->ordersKnown & (1u << size)) {
        uint64_t differ = 0;
        for (uint32_t k = 0; k < size; ++k) differ |= items[k].key ^ order.keys[k];
        if (differ == 0) {
            for (uint32_t k = 0; k < size; ++k) block[order.rank[k]] = items[k].child;
            return true;
        }
    }
    // Each goes where the number of keys below its own says, unless two keys
    // are the same (the sort then compares whole names).
    uint32_t seen = 0;
    for (uint32_t k = 0; k < size; ++k) {
        uint32_t below = 0;
        for (uint32_t j = 0; j < size; ++j) below += items[j].key < items[k].key;
        seen |= 1u << below;
        order.keys[k] = items[k].key;
        order.rank[k] = uint8_t(below);
    }
    if (seen != (1u << size) - 1) {
        stack_->ordersKnown &= ~(1u << size);
        return false;
    }
    stack_->ordersKnown |= 1u << size;
    for (uint32_t k = 0; k < size; ++k) block[order.rank[k]] = items[k].child;
    return true;
}

}  // namespace keld
