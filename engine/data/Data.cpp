#include "engine/data/Data.h"

#include "engine/core/os/MemoryPool.h"
#include "engine/data/DataText.h"
#include "engine/data/MarkupParser.h"
#include "engine/data/MarkupWriter.h"
#include "engine/files/KeldReadFile.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace keld {

namespace {

const Data& emptyNode() {
    static const Data* empty = new Data();
    return *empty;
}

// Occurrences come from a pool; keyed children are the map's own nodes.
MemoryPool& nodePool() {
    static auto* pool = new MemoryPool("DataNodePool", sizeof(Data), 1024, 4096, alignof(Data));
    return *pool;
}

Data* newNode() { return new (nodePool().allocate()) Data(); }

void deleteNode(Data* node) noexcept {
    node->~Data();
    nodePool().release(node);
}

// Occurrences of a long list lie apart in memory: freeing fetches a node
// (two cache lines) a few ahead.
void prefetchNode(const void* node) {
    const auto* bytes = static_cast<const char*>(node);
    for (size_t line = 0; line < sizeof(Data); line += 64) __builtin_prefetch(bytes + line, 1);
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
        children_.clear();
        freeElements();
        takeFrom(taken);
    }
    return *this;
}

Data::~Data() { freeElements(); }

void Data::freeElements() noexcept {
    for (uint32_t k = 0; k < elementCount_; ++k) {
        if (k + 2 < elementCount_) prefetchNode(elements_[k + 2]);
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
    children_ = std::move(other.children_);
    other.children_.clear();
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
    children_ = other.children_;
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
    auto it = children_.lower_bound(name);
    made = it == children_.end() || it->first != name;
    if (made) it = children_.emplace_hint(it, std::string(name), Data());
    return it->second;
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
    return at == children_.end() ? nullptr : &at->second;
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
    const auto at = children_.find(name);
    if (at != children_.end()) children_.erase(at);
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
    for (const auto& [name, node] : other.children_) child(name).merge(node, overwrite);
    for (uint32_t k = 0; k < other.elementCount_; ++k) element(int(k) + 1).merge(*other.elements_[k], overwrite);
}

void Data::clear() {
    text_.clear();
    numbers_.store(kNumbersRead, std::memory_order_relaxed);
    int_.store(0, std::memory_order_relaxed);
    double_.store(0.0, std::memory_order_relaxed);
    children_.clear();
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
