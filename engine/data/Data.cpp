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
#include <unordered_map>
#include <vector>

namespace keld {

namespace {

// A text or name this long or shorter lives in its std::string.
constexpr size_t kShortText = std::string().capacity();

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

// Byte order of names, like std::string's.
bool nameBefore(const Data::Child* a, const Data::Child* b) {
    const std::string& x = a->first;
    const std::string& y = b->first;
    if (!x.empty() && !y.empty() && x[0] != y[0]) return (unsigned char)x[0] < (unsigned char)y[0];
    return x < y;
}

}  // namespace

// The memory of one tree: slabs handed out front to back, each piece behind
// a small header that tells its size class and whether it is in use. Pieces
// given back wait on a list per class and are taken again first. Blocks of
// pointers larger than the largest class come from the heap and belong to
// their node. Freeing the arena frees the slabs; only the nodes on its list
// of those that may hold heap memory (long texts and names, large blocks)
// are visited.
class Data::Arena {
public:
    static constexpr int kNodeClass = 0;
    static constexpr int kChildClass = 1;
    static constexpr uint32_t kLargestBlock = 512;  // pointers

    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena() {
        for (void* piece : heapHolders_) {
            Data* node = nodeOf(piece);
            if (!node) continue;
            node->listed_ = false;  // a piece listed twice is freed once
            if (headerOf(piece).sizeClass == kChildClass) static_cast<Child*>(piece)->first.~basic_string();
            node->freeOwnHeap();
        }
        for (Slab* slab = slabs_; slab;) {
            Slab* next = slab->next;
            std::free(slab);
            slab = next;
        }
    }

    void* take(int sizeClass) {
        if (void* piece = free_[sizeClass]) {
            free_[sizeClass] = *static_cast<void**>(piece);
            headerOf(piece).live = 1;
            return piece;
        }
        const size_t bytes = pieceBytes(sizeClass);
        if (size_t(limit_ - next_) < bytes) newSlab(bytes);
        auto* h = reinterpret_cast<Header*>(next_);
        *h = Header{uint32_t(bytes), uint8_t(sizeClass), 1, 0};
        next_ += bytes;
        return h + 1;
    }

    void give(void* piece) noexcept {
        Header& h = headerOf(piece);
        h.live = 0;
        *static_cast<void**>(piece) = free_[h.sizeClass];
        free_[h.sizeClass] = piece;
    }

    // Blocks of `capacity` pointers, a power of two of at least 4.
    static bool onHeap(uint32_t capacity) { return capacity > kLargestBlock; }
    void* takeBlock(uint32_t capacity) {
        if (!onHeap(capacity)) return take(kFirstBlockClass + std::countr_zero(capacity) - 2);
        void* block = std::malloc(size_t(capacity) * sizeof(void*));
        if (!block) throw std::bad_alloc();
        return block;
    }
    void giveBlock(void* block, uint32_t capacity) noexcept {
        if (!block) return;
        if (onHeap(capacity)) std::free(block);
        else give(block);
    }
    // Grows a block of pointers to hold at least `needed` (doubling).
    template <class T>
    void growBlock(T**& items, uint32_t& capacity, uint32_t size, uint32_t needed) {
        if (needed <= capacity) return;
        if (needed > UINT32_MAX / 2) throw std::length_error("Data node too large");
        uint32_t grown = std::max<uint32_t>(capacity * 2, 4);
        while (grown < needed) grown *= 2;
        void* block;
        if (onHeap(capacity)) {
            block = std::realloc(static_cast<void*>(items), size_t(grown) * sizeof(T*));
            if (!block) throw std::bad_alloc();
        } else {
            block = takeBlock(grown);
            if (size) std::memcpy(block, static_cast<const void*>(items), size * sizeof(T*));
            giveBlock(static_cast<void*>(items), capacity);
        }
        items = static_cast<T**>(block);
        capacity = grown;
    }

    // Lists a node that may hold heap memory; it stays listed while it lives.
    void list(Data& node) {
        void* piece = node.place_ == Place::Child
                          ? static_cast<void*>(reinterpret_cast<char*>(&node) - offsetof(Child, second))
                          : static_cast<void*>(&node);
        if (heapHolders_.size() >= 2 * listedLive_ + 64) compactList();
        heapHolders_.push_back(piece);
        node.listed_ = true;
        ++listedLive_;
    }
    void unlisted() noexcept { --listedLive_; }

    // Takes over the other arena's slabs, free pieces and list; the nodes in
    // them belong to this arena from now on. The other arena is left empty.
    void absorb(Arena& other) {
        heapHolders_.reserve(heapHolders_.size() + other.heapHolders_.size());
        other.sweep([this](int sizeClass, void* piece) {
            if (sizeClass == kNodeClass) static_cast<Data*>(piece)->arena_ = this;
            else if (sizeClass == kChildClass) static_cast<Child*>(piece)->second.arena_ = this;
        });
        heapHolders_.insert(heapHolders_.end(), other.heapHolders_.begin(), other.heapHolders_.end());
        listedLive_ += other.listedLive_;
        other.heapHolders_.clear();
        other.listedLive_ = 0;
        if (other.slabs_) {
            other.slabs_->used = size_t(other.next_ - other.slabs_->bytes());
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
                other.free_[c] = *static_cast<void**>(piece);
                *static_cast<void**>(piece) = free_[c];
                free_[c] = piece;
            }
        }
        other.slabs_ = nullptr;
        other.next_ = other.limit_ = nullptr;
    }

private:
    static constexpr int kFirstBlockClass = 2;  // blocks of 4, 8, ... kLargestBlock pointers
    static constexpr int kClasses = kFirstBlockClass + std::countr_zero(kLargestBlock) - 1;

    struct Header {
        uint32_t bytes;  // the piece with its header
        uint8_t sizeClass;
        uint8_t live;
        uint16_t unused;
    };
    struct Slab {
        Slab* next;
        size_t used;  // bytes of pieces (the current slab's end is next_)
        size_t capacity;
        size_t unused;
        char* bytes() { return reinterpret_cast<char*>(this + 1); }
    };
    static size_t pieceBytes(int sizeClass) {
        if (sizeClass == kNodeClass) return sizeof(Header) + sizeof(Data);
        if (sizeClass == kChildClass) return sizeof(Header) + sizeof(Child);
        return sizeof(Header) + (size_t(4) << (sizeClass - kFirstBlockClass)) * sizeof(void*);
    }
    static_assert(sizeof(Header) % alignof(Data) == 0 && sizeof(Data) % alignof(Data) == 0 &&
                  sizeof(Child) % alignof(Child) == 0);
    static_assert(sizeof(Slab) % alignof(std::max_align_t) == 0);
    // Slabs grow from a few nodes (most trees are small) to a size that the
    // heap still serves without a mapping of its own.
    static constexpr size_t kFirstSlab = 1024;
    static constexpr size_t kLargestSlab = 64 * 1024;

    static Header& headerOf(void* piece) { return *(static_cast<Header*>(piece) - 1); }

    static Data* nodeIn(void* piece) {
        return headerOf(piece).sizeClass == kChildClass ? &static_cast<Child*>(piece)->second
                                                        : static_cast<Data*>(piece);
    }
    // The node of a listed piece, or null when the piece was given back
    // (or taken again by a node that holds no heap memory).
    static Data* nodeOf(void* piece) {
        if (!headerOf(piece).live) return nullptr;
        Data* node = nodeIn(piece);
        return node->listed_ ? node : nullptr;
    }

    // Drops the list's entries for pieces given back, and repeated entries.
    void compactList() noexcept {
        size_t kept = 0;
        for (void* piece : heapHolders_) {
            Data* node = nodeOf(piece);
            if (!node) continue;
            node->listed_ = false;
            heapHolders_[kept++] = piece;
        }
        heapHolders_.resize(kept);
        for (void* piece : heapHolders_) nodeIn(piece)->listed_ = true;
        listedLive_ = kept;
    }

    void newSlab(size_t atLeast) {
        const size_t capacity = std::max(slabBytes_, atLeast);
        auto* slab = static_cast<Slab*>(std::malloc(sizeof(Slab) + capacity));
        if (!slab) throw std::bad_alloc();
        if (slabs_) slabs_->used = size_t(next_ - slabs_->bytes());
        slab->next = slabs_;
        slab->used = 0;
        slab->capacity = capacity;
        slabs_ = slab;
        next_ = slab->bytes();
        limit_ = next_ + capacity;
        slabBytes_ = std::min(slabBytes_ * 2, kLargestSlab);
    }

    // Visits every piece in use, slab by slab in address order.
    template <class Visit>
    void sweep(Visit visit) {
        for (Slab* slab = slabs_; slab; slab = slab->next) {
            char* at = slab->bytes();
            char* const end = slab == slabs_ ? next_ : at + slab->used;
            while (at < end) {
                auto* h = reinterpret_cast<Header*>(at);
                if (h->live) visit(int(h->sizeClass), static_cast<void*>(h + 1));
                at += h->bytes;
            }
        }
    }

    Slab* slabs_ = nullptr;  // the current one first
    char* next_ = nullptr;
    char* limit_ = nullptr;
    void* free_[kClasses] = {};
    size_t slabBytes_ = kFirstSlab;
    std::vector<void*> heapHolders_;  // pieces whose node may hold heap memory
    size_t listedLive_ = 0;           // listed nodes not given back
};

// What a node holds besides its place, taken out of one node and put into
// another of the same arena.
struct Data::Content {
    std::string text;
    Child** children = nullptr;
    uint32_t childCount = 0;
    uint32_t childCapacity = 0;
    Data** elements = nullptr;
    uint32_t elementCount = 0;
    uint32_t elementCapacity = 0;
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

Data::Arena& Data::arena() {
    if (!arena_) arena_ = new Arena();
    return *arena_;
}

void Data::noteHeap() {
    if (listed_ || place_ == Place::Root || place_ == Place::Borrowing) return;
    if (text_.capacity() > kShortText || Arena::onHeap(children_.capacity_) || Arena::onHeap(elementCapacity_)) {
        arena_->list(*this);
    }
}

void Data::growChildren(uint32_t needed) {
    arena().growBlock(children_.items_, children_.capacity_, children_.size_, needed);
    noteHeap();
}

void Data::growElements(uint32_t needed) {
    arena().growBlock(elements_, elementCapacity_, elementCount_, needed);
    noteHeap();
}

Data::Child* Data::newChild(std::string_view name) {
    Arena& a = arena();
    void* piece = a.take(Arena::kChildClass);
    Child* child;
    try {
        child = new (piece) Child{std::string(name), Data(InArena{&a, Place::Child})};
    } catch (...) {
        a.give(piece);
        throw;
    }
    if (name.size() > kShortText) {
        try {
            a.list(child->second);
        } catch (...) {
            child->~Child();
            a.give(piece);
            throw;
        }
    }
    return child;
}

Data* Data::newNode() {
    Arena& a = arena();
    return new (a.take(Arena::kNodeClass)) Data(InArena{&a, Place::Occurrence});
}

void Data::freeOwnHeap() noexcept {
    text_.~basic_string();
    if (Arena::onHeap(children_.capacity_)) std::free(children_.items_);
    if (Arena::onHeap(elementCapacity_)) std::free(elements_);
}

Data::Content Data::takeContent() noexcept {
    Content c;
    c.text = std::move(text_);
    text_.clear();
    c.children = children_.items_;
    c.childCount = children_.size_;
    c.childCapacity = children_.capacity_;
    c.elements = elements_;
    c.elementCount = elementCount_;
    c.elementCapacity = elementCapacity_;
    c.numbers = numbers_.load(std::memory_order_acquire);
    c.i = int_.load(std::memory_order_relaxed);
    c.d = double_.load(std::memory_order_relaxed);
    children_.items_ = nullptr;
    children_.size_ = children_.capacity_ = 0;
    elements_ = nullptr;
    elementCount_ = elementCapacity_ = 0;
    numbers_.store(kNumbersRead, std::memory_order_relaxed);
    int_.store(0, std::memory_order_relaxed);
    double_.store(0.0, std::memory_order_relaxed);
    return c;
}

void Data::install(Content& c) noexcept {
    // This node holds no children or occurrences. Listing the node can only
    // fail when the heap is exhausted, which ends the program here.
    text_ = std::move(c.text);
    children_.items_ = c.children;
    children_.size_ = c.childCount;
    children_.capacity_ = c.childCapacity;
    elements_ = c.elements;
    elementCount_ = c.elementCount;
    elementCapacity_ = c.elementCapacity;
    int_.store(c.i, std::memory_order_relaxed);
    double_.store(c.d, std::memory_order_relaxed);
    numbers_.store(c.numbers, std::memory_order_relaxed);
    noteHeap();
}

void Data::releaseNodes() noexcept {
    if (!arena_) return;  // nothing under the node
    Arena& a = *arena_;
    for (uint32_t k = 0; k < children_.size_; ++k) {
        Child* child = children_.items_[k];
        if (child->second.listed_) a.unlisted();
        child->~Child();
        a.give(child);
    }
    a.giveBlock(children_.items_, children_.capacity_);
    children_.items_ = nullptr;
    children_.size_ = children_.capacity_ = 0;
    for (uint32_t k = 0; k < elementCount_; ++k) {
        Data* node = elements_[k];
        if (node->listed_) a.unlisted();
        node->~Data();
        a.give(node);
    }
    a.giveBlock(elements_, elementCapacity_);
    elements_ = nullptr;
    elementCount_ = elementCapacity_ = 0;
}

void Data::releaseContent() noexcept {
    if (!ownsArena()) {
        releaseNodes();
        return;
    }
    // Everything in the arena is under this node: free it all at once.
    delete arena_;
    arena_ = nullptr;
    if (Arena::onHeap(children_.capacity_)) std::free(children_.items_);
    if (Arena::onHeap(elementCapacity_)) std::free(elements_);
    children_.items_ = nullptr;
    children_.size_ = children_.capacity_ = 0;
    elements_ = nullptr;
    elementCount_ = elementCapacity_ = 0;
}

Data::~Data() { releaseContent(); }

void Data::copyFrom(const Data& other) {
    // This node holds nothing. On failure it holds what was copied so far.
    text_ = other.text_;
    numbers_.store(other.numbers_.load(std::memory_order_acquire), std::memory_order_relaxed);
    int_.store(other.int_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    double_.store(other.double_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    noteHeap();
    if (other.children_.size_ > 0) {
        growChildren(other.children_.size_);
        for (const Child& from : other.children_) {
            Child* child = newChild(from.first);
            children_.items_[children_.size_++] = child;  // already in order
            child->second.copyFrom(from.second);
        }
    }
    if (other.elementCount_ > 0) {
        growElements(other.elementCount_);
        for (uint32_t k = 0; k < other.elementCount_; ++k) {
            Data* node = newNode();
            elements_[elementCount_++] = node;
            node->copyFrom(*other.elements_[k]);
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
    } else if (!other.arena_) {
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
    if (!from || from == arena_) {
        // No nodes, or nodes of this tree (the other node may be inside this
        // one): take them over before giving back what this node held.
        Content c = other.takeContent();
        if (from) releaseNodes();
        else releaseContent();
        install(c);
    } else if (other.ownsArena()) {
        // A whole tree: its arena comes along.
        Content c = other.takeContent();
        other.arena_ = nullptr;
        if (place_ == Place::Root) {
            releaseContent();
            arena_ = from;
        } else {
            releaseNodes();
            arena_->absorb(*from);
            delete from;
        }
        install(c);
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

void Data::assignText(std::string_view text) {
    text_.assign(text);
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
    Child* const* items = children_.items_;
    return uint32_t(std::lower_bound(items, items + children_.size_, name, [](const Child* c, std::string_view n) {
                        return std::string_view(c->first) < n;
                    }) - items);
}

void Data::insertChild(uint32_t at, Child* child) {
    growChildren(children_.size_ + 1);
    Children& c = children_;
    std::memmove(static_cast<void*>(c.items_ + at + 1), static_cast<const void*>(c.items_ + at),
                 (c.size_ - at) * sizeof(Child*));
    c.items_[at] = child;
    ++c.size_;
}

Data::Child* Data::childEntry(std::string_view name, bool& made) {
    const uint32_t at = lowerBound(name);
    made = at == children_.size_ || children_.items_[at]->first != name;
    if (!made) return children_.items_[at];
    Child* child = newChild(name);
    try {
        insertChild(at, child);
    } catch (...) {
        if (child->second.listed_) arena_->unlisted();
        child->~Child();
        arena_->give(child);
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
    return at < children_.size_ && children_.items_[at]->first == name ? &children_.items_[at]->second : nullptr;
}

const Data* Data::find(std::string_view name) const { return const_cast<Data*>(this)->find(name); }

const std::string* Data::findText(std::string_view name) const {
    const Data* found = find(name);
    return found ? &found->text_ : nullptr;
}

void Data::remove(std::string_view name) {
    const uint32_t at = lowerBound(name);
    Children& c = children_;
    if (at == c.size_ || c.items_[at]->first != name) return;
    Child* child = c.items_[at];
    std::memmove(static_cast<void*>(c.items_ + at), static_cast<const void*>(c.items_ + at + 1),
                 (c.size_ - at - 1) * sizeof(Child*));
    --c.size_;
    if (child->second.listed_) arena_->unlisted();
    child->~Child();
    arena_->give(child);
}

// ---- Occurrences ----

Data& Data::element(int n) {
    if (n <= 0) return *this;
    growElements(uint32_t(n));
    while (elementCount_ < uint32_t(n)) elements_[elementCount_++] = newNode();
    return *elements_[n - 1];
}

const Data& Data::element(int n) const {
    if (n <= 0) return *this;
    if (uint32_t(n) > elementCount_) return emptyNode();
    return *elements_[n - 1];
}

int Data::count() const {
    if (empty()) return 0;
    return int(elementCount_) + 1;
}

Data& Data::addElement() {
    growElements(elementCount_ + 1);
    Data* node = newNode();
    elements_[elementCount_++] = node;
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
    for (const Child& from : other.children_) child(from.first).merge(from.second, overwrite);
    for (uint32_t k = 0; k < other.elementCount_; ++k) element(int(k) + 1).merge(*other.elements_[k], overwrite);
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
    if (text_ != other.text_ || children_.size_ != other.children_.size_ || elementCount_ != other.elementCount_) {
        return false;
    }
    for (uint32_t k = 0; k < children_.size_; ++k) {
        const Child& a = *children_.items_[k];
        const Child& b = *other.children_.items_[k];
        if (a.first != b.first || !(a.second == b.second)) return false;
    }
    for (uint32_t k = 0; k < elementCount_; ++k) {
        if (!(*elements_[k] == *other.elements_[k])) return false;
    }
    return true;
}

// ---- Building by readers ----

// Children by name while a reader fills a node with many of them.
class Data::Builder::Index {
public:
    std::unordered_map<std::string_view, Child*> byName;
};

void Data::Builder::dropIndex() noexcept {
    delete index_;
    index_ = nullptr;
}

Data& Data::Builder::child(std::string_view name, bool& made) {
    // A repeated element, or the next member of a list, names the child
    // found last.
    if (last_ && sameName(last_->first, name)) {
        made = false;
        return last_->second;
    }
    Stack& stack = *stack_;
    const uint32_t size = uint32_t(stack.size()) - base_;
    if (!index_) {
        Child* const* items = stack.data() + base_;
        for (uint32_t k = 0; k < size; ++k) {
            if (sameName(items[k]->first, name)) {
                made = false;
                last_ = items[k];
                return last_->second;
            }
        }
        if (size >= kScannedChildren) {
            index_ = new Index();
            index_->byName.reserve(size * 2);
            for (uint32_t k = 0; k < size; ++k) index_->byName.emplace(items[k]->first, items[k]);
        }
    } else {
        auto found = index_->byName.find(name);
        if (found != index_->byName.end()) {
            made = false;
            last_ = found->second;
            return last_->second;
        }
    }
    if (size >= UINT32_MAX / 2) throw std::length_error("Data node too large");
    Child* child = node_->newChild(name);
    try {
        stack.push_back(child);
        if (index_) index_->byName.emplace(child->first, child);
    } catch (...) {
        if (stack.size() > base_ + size) stack.pop_back();
        if (child->second.listed_) node_->arena_->unlisted();
        child->~Child();
        node_->arena_->give(child);
        throw;
    }
    if (size > 0 && ordered_ && !nameBefore(stack[stack.size() - 2], child)) ordered_ = false;
    made = true;
    last_ = child;
    return child->second;
}

void Data::Builder::takeChildren() {
    Stack& stack = *stack_;
    const uint32_t size = uint32_t(stack.size()) - base_;
    Child** items = stack.data() + base_;
    if (!ordered_) {
        if (size <= kScannedChildren) {
            for (uint32_t k = 1; k < size; ++k) {
                Child* moving = items[k];
                uint32_t at = k;
                for (; at > 0 && nameBefore(moving, items[at - 1]); --at) items[at] = items[at - 1];
                items[at] = moving;
            }
        } else {
            std::sort(items, items + size, nameBefore);
        }
    }
    node_->growChildren(size);
    std::memcpy(static_cast<void*>(node_->children_.items_), static_cast<const void*>(items), size * sizeof(Child*));
    node_->children_.size_ = size;
    stack.resize(base_);
}

}  // namespace keld
