#pragma once
// The markup tree node: a text with the numbers read from it, children by
// name in byte order, and the further occurrences of a repeated element.
//
// The nodes under a tree's root live in an arena that the root owns: taking
// one is a bump of a pointer, and the root frees its whole tree at once. A
// child or occurrence never moves while the tree changes; one that is
// removed gives its place back to the arena. A node's numbers are read from
// its text only when first asked for, and a short text is held in the node.
// A node without children or occurrences (most are) holds no room for them.

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace keld {

class Data {
public:
    struct Child;
    // The children in byte order of their names, visited like a map's
    // entries: `first` the name, `second` the node.
    class Children {
    public:
        class const_iterator;
        using value_type = Child;
        Children() = default;
        Children(const Children&) = delete;
        Children& operator=(const Children&) = delete;
        size_t size() const;
        bool empty() const { return size() == 0; }
        const_iterator begin() const;
        const_iterator end() const;

    private:
        friend class Data;
        // The node whose children these are: a view that lives in a spare
        // byte of it, so that a node without children needs no room for them.
        const Data& node() const;
    };

    Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    Data& operator=(const Data& other);
    // Taking a node of another tree copies it (its tree keeps the place,
    // emptied); a whole tree or a node of the same tree is taken as it is.
    Data& operator=(Data&& other) noexcept;
    ~Data();

    // Values. Setting the text also sets the numbers: numeric text (digits, at
    // most one '.', a '-' only first) gives its value and its integer part
    // ("1.9" gives 1), "true"/"false" in any case give 1/0, other text 0.
    // They are read from the text when first asked for.
    const std::string& text() const { return text_; }
    int intValue() const;
    double doubleValue() const;
    float floatValue() const { return float(doubleValue()); }
    void setText(std::string_view text);
    // Sets the integer and the text (decimal) with it.
    void setInt(int value);

    // Children. child creates an empty child when missing; find and has
    // never create. The const child gives a shared empty node when missing.
    Data& child(std::string_view name);
    const Data& child(std::string_view name) const;
    Data* find(std::string_view name);
    const Data* find(std::string_view name) const;
    bool has(std::string_view name) const { return find(name) != nullptr; }
    // The child's text, or null when there is no such child.
    const std::string* findText(std::string_view name) const;
    void remove(std::string_view name);
    const Children& children() const { return children_; }

    // Occurrences of a repeated element: element 0 is this node; element(n)
    // creates the missing occurrences up to n. The const form gives a shared
    // empty node for a missing one. count is 0 for a node that holds nothing
    // (no text, no children, no further occurrences), else 1 + the further ones.
    Data& element(int n);
    const Data& element(int n) const;
    int count() const;
    // Appends a new empty occurrence and returns it.
    Data& addElement();

    // Copies the other tree in: a value where this node's text is empty, or
    // always with overwrite; children and occurrences merge recursively.
    void merge(const Data& other, bool overwrite);

    // Removes text, numbers, children and occurrences.
    void clear();
    bool empty() const {
        return text_.empty() && (!branch_ || (branch_->children.size == 0 && branch_->elementCount == 0));
    }

    // Fills the node from markup up to the first zero byte: the root
    // element's attributes, children and text become this node's (its own name
    // is dropped). On any error the node is left empty and false returned.
    bool parseMarkup(std::string_view markup);
    // Reads a markup file by name and location code (0 bundle, 1 documents,
    // 2 absolute path) and parses it.
    bool loadMarkupFile(std::string_view name, int location = 0);
    // Replaces the content with a JSON document: objects become children,
    // arrays occurrences, scalars text (numbers keep their exact value); an
    // array directly inside an array gives an empty occurrence. Text that is
    // not JSON leaves an empty node and gives false.
    bool fromJson(std::string_view json);
    // Markup text of the tree under the given root name; empty when the tree
    // has no markup form (see writeMarkup).
    std::string toMarkup(std::string_view rootName = "data") const;

    // Structural equality: text, children and occurrences.
    bool operator==(const Data& other) const;

private:
    friend class MarkupParser;
    friend class JsonParser;
    class Arena;
    struct Content;
    // The children in order of their names.
    struct ChildList {
        Child** items = nullptr;
        uint32_t size = 0;
        uint32_t capacity = 0;
    };
    // The children and occurrences of a node that has any, in the tree's arena.
    struct Branch {
        ChildList children;
        // Occurrences 1, 2, ... each a node of its own so that addresses stay put.
        Data** elements = nullptr;
        uint32_t elementCount = 0;
        uint32_t elementCapacity = 0;
    };
    const ChildList& childList() const {
        static constexpr ChildList kNone;
        return branch_ ? branch_->children : kNone;
    }
    // Where a node lives: a root (which owns its arena), a node that only
    // borrows an arena for a moment, or a piece of an arena (an occurrence,
    // or the node of a child).
    enum class Place : uint8_t { Root, Borrowing, Occurrence, Child };
    // Tells the constructor of a node that uses an arena it does not own.
    struct InArena {
        Arena* arena;
        Place place;
    };

public:
    // For the arena's own use (the tag cannot be named outside).
    explicit Data(InArena in) noexcept : arena_(in.arena), place_(in.place) {}

private:
    enum : uint8_t { kNumbersUnread = 0, kNumbersRead = 1 };
    // A node of an arena holding the text, copied whole or not (see kPadding).
    Data(InArena in, std::string_view text, bool whole);

    // A reader's text is padded when it can be read kPadding bytes past its
    // start (the reader's buffer ends in spare bytes): a short one is then
    // copied at a fixed length, without branches on its own.
    static constexpr size_t kPadding = 32;
    static constexpr unsigned kNamePadded = 1, kTextPadded = 2;

    // A node that a reader fills. Its children wait on a stack that the
    // reader shares between the nodes it has open (those of an inner node lie
    // above, and are gone again when the node is finished), each with the
    // first bytes of its name as a number; they are found again by a scan
    // while few, through a hash index past that, and the finished node takes
    // them in order in one block made to measure. A node that is never
    // finished (the reading failed) keeps no children; its tree is dropped.
    class Builder {
    public:
        struct Entry {
            uint64_t key;  // see key()
            Child* child;
        };
        static constexpr uint32_t kScannedChildren = 24;
        static constexpr uint32_t kRememberedChildren = 8;
        // What the builders of one reading share: the children of the open
        // nodes, and the order that the last few children out of order took,
        // by their number (repeated elements mostly list the same names in
        // the same order, so the same order serves them again).
        struct Stack {
            std::vector<Entry> entries;
            struct Order {
                uint64_t keys[kRememberedChildren];
                uint8_t rank[kRememberedChildren];
            };
            Order orders[kRememberedChildren + 1];
            uint32_t ordersKnown = 0;  // bit n: orders[n] holds one
        };
        // The node holds no children yet. A reader with padded names says so.
        Builder(Data& node, Stack& stack, bool paddedNames = false)
            : node_(&node), stack_(&stack), base_(uint32_t(stack.entries.size())), paddedNames_(paddedNames) {}
        Builder(Builder&& other) noexcept
            : node_(other.node_),
              stack_(other.stack_),
              base_(other.base_),
              paddedNames_(other.paddedNames_),
              ordered_(other.ordered_),
              unchecked_(other.unchecked_),
              last_(other.last_),
              lastKey_(other.lastKey_),
              index_(other.index_) {
            other.index_ = nullptr;
        }
        Builder& operator=(Builder&&) = delete;
        ~Builder() {
            if (index_) dropIndex();
        }
        Data& node() const { return *node_; }
        // The child of the name, made empty when missing; `made` tells which.
        Data& child(std::string_view name, bool& made);
        // A new child of the name holding the text, made without looking for
        // one of the same name first: finish() refuses the node if there is.
        void addChild(std::string_view name, std::string_view text, bool textPadded);
        // A child of the name holding the text, with no children of its own:
        // a new child, or a new occurrence of the one there.
        void addLeaf(std::string_view name, std::string_view text, bool textPadded);
        // The first eight bytes of a name as a big-endian number, zeros past
        // its end: keys that differ order their names as the names' bytes do.
        static uint64_t key(std::string_view name, bool padded);
        // Gives the node its children, in order; false when two children that
        // addChild made have the same name (the node then takes none).
        bool finish() {
            if (index_) dropIndex();
            return stack_->entries.size() == base_ || takeChildren();
        }

    private:
        class Index;
        // Byte order of the names, mostly told by their keys.
        static bool before(const Entry& a, const Entry& b);
        // The child of that name among those made so far, or null.
        Child* find(std::string_view name, uint64_t key);
        Child* findIndexed(std::string_view name) const;
        void makeIndex();
        void push(Child* child, uint64_t key);
        void dropIndex() noexcept;
        bool takeChildren();
        // Places a few children out of order by their keys in the block, as
        // the last ones of their number when they have the same keys; false
        // when two keys are the same, or there are too many to rank.
        bool placeRemembered(const Entry* items, uint32_t size, Child** block);
        Data* node_;
        Stack* stack_;
        uint32_t base_;            // the node's children start here on the stack
        bool paddedNames_;
        bool ordered_ = true;      // their keys rose so far
        bool unchecked_ = false;   // addChild made some
        Child* last_ = nullptr;    // the child found or made last
        uint64_t lastKey_ = 0;
        Index* index_ = nullptr;
    };

    // Sets text and numbers together (the numbers are not read from the text).
    void setTextAndNumbers(std::string text, int i, double d);
    // Takes the text; its numbers are read when first asked for.
    void assignText(std::string_view text, bool padded = false);
    void readNumbers() const;
    // The child of the name, made empty when missing; `made` tells which.
    Child* childEntry(std::string_view name, bool& made);
    // Where a child of the name is or would go.
    uint32_t lowerBound(std::string_view name) const;
    void insertChild(uint32_t at, Child* child);

    // The tree's arena, made for a root that has none yet.
    Arena& arena();
    bool ownsArena() const { return arena_ != nullptr && place_ == Place::Root; }
    // The node's branch, made when missing.
    Branch& branch();
    // Tells the arena when the node may hold heap memory of its own (a long
    // text or name, a large block), so that freeing the arena frees it.
    void noteHeap();
    void growChildren(uint32_t needed);
    void growElements(uint32_t needed);
    // A new child, with the text (its numbers read when first asked for);
    // `padded` tells which of the two are (kNamePadded, kTextPadded).
    Child* newChild(std::string_view name, std::string_view text = {}, unsigned padded = 0);
    // The same in the given arena, the tree's.
    static Child* makeChild(Arena& a, std::string_view name, std::string_view text, unsigned padded);
    Data* newNode();
    // Takes out what the node holds, leaving it empty (its arena stays).
    Content takeContent() noexcept;
    // Puts content of this node's arena into it; it holds no nodes before.
    void install(Content& content) noexcept;
    // Copies the other node's content into this one, which holds nothing.
    void copyFrom(const Data& other);
    // Points the nodes under this one to its arena.
    void adoptNodes() noexcept;
    // Gives every node under this one back to the arena, one by one.
    void releaseNodes() noexcept;
    // The same, but a root frees its whole arena at once.
    void releaseContent() noexcept;
    // Frees what the node holds outside the arena (its text, large blocks)
    // without visiting what is under it: the arena's sweep does that.
    void freeOwnHeap() noexcept;

    std::string text_;
    Branch* branch_ = nullptr;
    // The arena of the tree: owned by a root, shared by the nodes in it.
    Arena* arena_ = nullptr;
    // The numbers of the text once read; a node may be read from several
    // threads at once, so the first reading is published atomically.
    mutable std::atomic<double> double_{0.0};
    mutable std::atomic<int32_t> int_{0};
    mutable std::atomic<uint8_t> numbers_{kNumbersRead};
    Place place_ = Place::Root;
    bool listed_ = false;  // on the arena's list of nodes that may hold heap memory
    Children children_;
};

struct Data::Child {
    std::string first;  // the name
    Data second;        // the node
};

class Data::Children::const_iterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Child;
    using difference_type = std::ptrdiff_t;
    using pointer = const Child*;
    using reference = const Child&;

    const_iterator() = default;
    explicit const_iterator(Child* const* at) : at_(at) {}
    reference operator*() const { return **at_; }
    pointer operator->() const { return *at_; }
    reference operator[](difference_type n) const { return *at_[n]; }
    const_iterator& operator++() {
        ++at_;
        return *this;
    }
    const_iterator operator++(int) { return const_iterator(at_++); }
    const_iterator& operator--() {
        --at_;
        return *this;
    }
    const_iterator operator--(int) { return const_iterator(at_--); }
    const_iterator& operator+=(difference_type n) {
        at_ += n;
        return *this;
    }
    const_iterator& operator-=(difference_type n) {
        at_ -= n;
        return *this;
    }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const_iterator a, const_iterator b) { return a.at_ - b.at_; }
    friend bool operator==(const_iterator a, const_iterator b) { return a.at_ == b.at_; }
    friend auto operator<=>(const_iterator a, const_iterator b) { return a.at_ <=> b.at_; }

private:
    Child* const* at_ = nullptr;
};

inline const Data& Data::Children::node() const {
    return *reinterpret_cast<const Data*>(reinterpret_cast<const char*>(this) - offsetof(Data, children_));
}
inline size_t Data::Children::size() const { return node().childList().size; }
inline Data::Children::const_iterator Data::Children::begin() const {
    return const_iterator(node().childList().items);
}
inline Data::Children::const_iterator Data::Children::end() const {
    const ChildList& list = node().childList();
    return const_iterator(list.items + list.size);
}

}  // namespace keld
