#include "engine/data/Data.h"

#include "engine/core/os/MemoryPool.h"
#include "engine/data/DataText.h"
#include "engine/data/MarkupParser.h"
#include "engine/data/MarkupWriter.h"
#include "engine/files/KeldReadFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace keld {

namespace {

const Data& emptyNode() {
    static const Data* empty = new Data();
    return *empty;
}

// Children (with their keys) and occurrences come from pools: trees of many
// small nodes are built and freed without a heap allocation for each.
MemoryPool& entryPool() {
    static auto* pool = new MemoryPool("DataEntryPool", sizeof(Data::Entry), 1024, 4096, alignof(Data::Entry));
    return *pool;
}

MemoryPool& nodePool() {
    static auto* pool = new MemoryPool("DataNodePool", sizeof(Data), 1024, 4096, alignof(Data));
    return *pool;
}

Data::Entry* newEntry(std::string_view key) {
    void* block = entryPool().allocate();
    try {
        return new (block) Data::Entry{std::string(key), Data()};
    } catch (...) {
        entryPool().release(block);
        throw;
    }
}

void deleteEntry(Data::Entry* entry) noexcept {
    entry->~Entry();
    entryPool().release(entry);
}

Data* newNode() { return new (nodePool().allocate()) Data(); }

void deleteNode(Data* node) noexcept {
    node->~Data();
    nodePool().release(node);
}

// Nodes of a large tree lie far apart in memory: freeing fetches the whole
// of an entry (its key, text and lists span two cache lines or three) a few
// entries ahead.
void prefetchEntry(const void* entry) {
    const auto* bytes = static_cast<const char*>(entry);
    for (size_t line = 0; line < sizeof(Data::Entry); line += 64) __builtin_prefetch(bytes + line, 1);
}

// Grows a block of pointers to hold at least `needed` (doubling, at least 4).
template <class T>
void growPointers(T**& items, uint32_t& capacity, uint32_t needed) {
    if (needed <= capacity) return;
    if (needed > UINT32_MAX / 2) throw std::length_error("Data node too large");
    uint32_t grown = std::max<uint32_t>(capacity * 2, 4);
    while (grown < needed) grown *= 2;
    void* block = std::realloc(static_cast<void*>(items), size_t(grown) * sizeof(T*));
    if (!block) throw std::bad_alloc();
    items = static_cast<T**>(block);
    capacity = grown;
}

}  // namespace

uint32_t Data::Children::lowerBound(std::string_view key) const {
    uint32_t low = 0;
    uint32_t high = size_;
    while (low < high) {
        const uint32_t mid = low + (high - low) / 2;
        if (std::string_view(items_[mid]->first) < key) low = mid + 1;
        else high = mid;
    }
    return low;
}

Data::Children::const_iterator Data::Children::find(std::string_view key) const {
    const uint32_t at = lowerBound(key);
    return at < size_ && items_[at]->first == key ? const_iterator(items_ + at) : end();
}

bool Data::Children::operator==(const Children& other) const {
    if (size_ != other.size_) return false;
    for (uint32_t k = 0; k < size_; ++k) {
        if (items_[k]->first != other.items_[k]->first || !(items_[k]->second == other.items_[k]->second))
            return false;
    }
    return true;
}

Data::Data(const Data& other) { copyFrom(other); }

Data::Data(Data&& other) noexcept { takeFrom(other); }

Data& Data::operator=(const Data& other) {
    if (this != &other) {
        Data copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Data& Data::operator=(Data&& other) noexcept {
    if (this != &other) {
        // The other node may live inside this tree: take it out before freeing.
        Data taken(std::move(other));
        freeChildren();
        freeElements();
        takeFrom(taken);
    }
    return *this;
}

Data::~Data() {
    freeChildren();
    freeElements();
}

void Data::freeChildren() noexcept {
    constexpr uint32_t kAhead = 4;
    for (uint32_t k = 0; k < children_.size_ && k < kAhead; ++k) prefetchEntry(children_.items_[k]);
    for (uint32_t k = 0; k < children_.size_; ++k) {
        if (k + kAhead < children_.size_) prefetchEntry(children_.items_[k + kAhead]);
        deleteEntry(children_.items_[k]);
    }
    std::free(children_.items_);
    children_ = Children();
}

void Data::freeElements() noexcept {
    for (uint32_t k = 0; k < elementCount_; ++k) {
        if (k + 2 < elementCount_) prefetchEntry(elements_[k + 2]);
        deleteNode(elements_[k]);
    }
    std::free(elements_);
    elements_ = nullptr;
    elementCount_ = elementCapacity_ = 0;
}

void Data::takeFrom(Data& other) noexcept {
    // This node holds no children or occurrences.
    text_ = std::move(other.text_);
    other.text_.clear();
    children_ = other.children_;
    other.children_ = Children();
    elements_ = other.elements_;
    elementCount_ = other.elementCount_;
    elementCapacity_ = other.elementCapacity_;
    other.elements_ = nullptr;
    other.elementCount_ = other.elementCapacity_ = 0;
    numbers_.store(other.numbers_.load(std::memory_order_acquire), std::memory_order_relaxed);
    int_.store(other.int_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    double_.store(other.double_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    other.numbers_.store(kNumbersRead, std::memory_order_relaxed);
    other.int_.store(0, std::memory_order_relaxed);
    other.double_.store(0.0, std::memory_order_relaxed);
}

void Data::copyFrom(const Data& other) {
    // This node is empty.
    text_ = other.text_;
    numbers_.store(other.numbers_.load(std::memory_order_acquire), std::memory_order_relaxed);
    int_.store(other.int_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    double_.store(other.double_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    growPointers(children_.items_, children_.capacity_, other.children_.size_);
    for (uint32_t k = 0; k < other.children_.size_; ++k) {
        const Entry& from = *other.children_.items_[k];
        Entry* entry = newEntry(from.first);
        children_.items_[children_.size_++] = entry;
        entry->second.copyFrom(from.second);
    }
    growPointers(elements_, elementCapacity_, other.elementCount_);
    for (uint32_t k = 0; k < other.elementCount_; ++k) {
        Data* node = newNode();
        elements_[elementCount_++] = node;
        node->copyFrom(*other.elements_[k]);
    }
}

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
}

Data& Data::childMade(std::string_view name, bool& made) {
    const uint32_t at = children_.lowerBound(name);
    if (at < children_.size_ && children_.items_[at]->first == name) {
        made = false;
        return children_.items_[at]->second;
    }
    growPointers(children_.items_, children_.capacity_, children_.size_ + 1);
    Entry* entry = newEntry(name);
    Entry** items = children_.items_;
    std::memmove(static_cast<void*>(items + at + 1), items + at, (children_.size_ - at) * sizeof(Entry*));
    items[at] = entry;
    ++children_.size_;
    made = true;
    return entry->second;
}

Data& Data::child(std::string_view name) {
    bool made;
    return childMade(name, made);
}

const Data& Data::child(std::string_view name) const {
    const Data* found = find(name);
    return found ? *found : emptyNode();
}

Data* Data::find(std::string_view name) {
    const auto at = children_.find(name);
    return at == children_.end() ? nullptr : &const_cast<Entry&>(*at).second;
}

const Data* Data::find(std::string_view name) const {
    const auto at = children_.find(name);
    return at == children_.end() ? nullptr : &at->second;
}

const std::string* Data::findText(std::string_view name) const {
    const Data* found = find(name);
    return found ? &found->text_ : nullptr;
}

void Data::remove(std::string_view name) {
    const uint32_t at = children_.lowerBound(name);
    if (at >= children_.size_ || children_.items_[at]->first != name) return;
    Entry* entry = children_.items_[at];
    Entry** items = children_.items_;
    std::memmove(static_cast<void*>(items + at), items + at + 1, (children_.size_ - at - 1) * sizeof(Entry*));
    --children_.size_;
    deleteEntry(entry);
}

Data& Data::element(int n) {
    if (n <= 0) return *this;
    growPointers(elements_, elementCapacity_, uint32_t(n));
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
    growPointers(elements_, elementCapacity_, elementCount_ + 1);
    Data* node = newNode();
    elements_[elementCount_++] = node;
    return *node;
}

void Data::merge(const Data& other, bool overwrite) {
    if (this == &other) return;
    if (overwrite || text_.empty()) {
        text_ = other.text_;
        numbers_.store(other.numbers_.load(std::memory_order_acquire), std::memory_order_relaxed);
        int_.store(other.int_.load(std::memory_order_relaxed), std::memory_order_relaxed);
        double_.store(other.double_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    for (const Entry& entry : other.children_) child(entry.first).merge(entry.second, overwrite);
    for (uint32_t k = 0; k < other.elementCount_; ++k) element(int(k) + 1).merge(*other.elements_[k], overwrite);
}

void Data::clear() {
    text_.clear();
    numbers_.store(kNumbersRead, std::memory_order_relaxed);
    int_.store(0, std::memory_order_relaxed);
    double_.store(0.0, std::memory_order_relaxed);
    freeChildren();
    freeElements();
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
    if (text_ != other.text_ || children_ != other.children_ || elementCount_ != other.elementCount_) return false;
    for (uint32_t k = 0; k < elementCount_; ++k) {
        if (!(*elements_[k] == *other.elements_[k])) return false;
    }
    return true;
}

}  // namespace keld
