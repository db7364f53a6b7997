#pragma once
// The markup tree node: a text with the numbers read from it, children by
// name in byte order, and the further occurrences of a repeated element.
//
// Children and occurrences are nodes of their own, so their addresses stay
// put while others are added (occurrences, such as the values of a JSON
// array, come from a pool: a list of numbers or short texts costs no heap
// allocation for each). A node's numbers are read from its text only when
// first asked for, and a short text is held in the node.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace keld {

class Data {
public:
    using Children = std::map<std::string, Data, std::less<>>;

    Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    Data& operator=(const Data& other);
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
    bool empty() const { return text_.empty() && children_.empty() && elementCount_ == 0; }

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

    enum : uint8_t { kNumbersUnread = 0, kNumbersRead = 1 };

    // Sets text and numbers together (the numbers are not read from the text).
    void setTextAndNumbers(std::string text, int i, double d);
    // Takes the text; its numbers are read when first asked for.
    void assignText(std::string_view text);
    void readNumbers() const;
    // The child of the name, made empty when missing; `made` tells which.
    Data& childMade(std::string_view name, bool& made);
    void freeElements() noexcept;
    void copyFrom(const Data& other);
    void takeFrom(Data& other) noexcept;

    std::string text_;
    Children children_;
    // Occurrences 1, 2, ... each a node of its own so that addresses stay put.
    Data** elements_ = nullptr;
    uint32_t elementCount_ = 0;
    uint32_t elementCapacity_ = 0;
    // The numbers of the text once read; a node may be read from several
    // threads at once, so the first reading is published atomically.
    mutable std::atomic<uint8_t> numbers_{kNumbersRead};
    mutable std::atomic<int32_t> int_{0};
    mutable std::atomic<double> double_{0.0};
};

}  // namespace keld
