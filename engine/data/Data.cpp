#include "engine/data/Data.h"

#include "engine/data/DataText.h"
#include "engine/data/MarkupParser.h"
#include "engine/data/MarkupWriter.h"
#include "engine/files/KeldReadFile.h"

#include <climits>

namespace keld {

namespace {

const Data& emptyNode() {
    static const Data* empty = new Data();
    return *empty;
}

}  // namespace

Data::Data(const Data& other)
    : text_(other.text_),
      double_(other.double_),
      int_(other.int_),
      float_(other.float_),
      children_(other.children_) {
    elements_.reserve(other.elements_.size());
    for (const auto& e : other.elements_) elements_.push_back(std::make_unique<Data>(*e));
}

Data& Data::operator=(const Data& other) {
    if (this != &other) {
        Data copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void Data::setText(std::string_view text) {
    text_.assign(text);
    datatext::Numbers n = datatext::readNumbers(text_);
    int_ = n.i;
    double_ = n.d;
    float_ = float(n.d);
}

void Data::setInt(int value) {
    text_ = std::to_string(value);
    int_ = value;
    double_ = value;
    float_ = float(value);
}

void Data::setTextAndNumbers(std::string text, int i, double d) {
    text_ = std::move(text);
    int_ = i;
    double_ = d;
    float_ = float(d);
}

Data& Data::child(std::string_view name) {
    auto it = children_.lower_bound(name);
    if (it != children_.end() && it->first == name) return it->second;
    return children_.emplace_hint(it, std::string(name), Data())->second;
}

const Data& Data::child(std::string_view name) const {
    const Data* found = find(name);
    return found ? *found : emptyNode();
}

Data* Data::find(std::string_view name) {
    auto it = children_.find(name);
    return it == children_.end() ? nullptr : &it->second;
}

const Data* Data::find(std::string_view name) const {
    auto it = children_.find(name);
    return it == children_.end() ? nullptr : &it->second;
}

const std::string* Data::findText(std::string_view name) const {
    const Data* found = find(name);
    return found ? &found->text_ : nullptr;
}

void Data::remove(std::string_view name) {
    auto it = children_.find(name);
    if (it != children_.end()) children_.erase(it);
}

Data& Data::element(int n) {
    if (n <= 0) return *this;
    while (elements_.size() < size_t(n)) elements_.push_back(std::make_unique<Data>());
    return *elements_[size_t(n) - 1];
}

const Data& Data::element(int n) const {
    if (n <= 0) return *this;
    if (size_t(n) > elements_.size()) return emptyNode();
    return *elements_[size_t(n) - 1];
}

int Data::count() const {
    if (empty()) return 0;
    return int(elements_.size()) + 1;
}

Data& Data::addElement() {
    elements_.push_back(std::make_unique<Data>());
    return *elements_.back();
}

void Data::merge(const Data& other, bool overwrite) {
    if (this == &other) return;
    if (overwrite || text_.empty()) {
        text_ = other.text_;
        int_ = other.int_;
        double_ = other.double_;
        float_ = other.float_;
    }
    for (const auto& [name, node] : other.children_) child(name).merge(node, overwrite);
    for (size_t k = 0; k < other.elements_.size(); ++k) element(int(k) + 1).merge(*other.elements_[k], overwrite);
}

void Data::clear() {
    text_.clear();
    int_ = 0;
    double_ = 0.0;
    float_ = 0.0f;
    children_.clear();
    elements_.clear();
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
    if (text_ != other.text_ || children_ != other.children_ || elements_.size() != other.elements_.size()) return false;
    for (size_t k = 0; k < elements_.size(); ++k) {
        if (!(*elements_[k] == *other.elements_[k])) return false;
    }
    return true;
}

}  // namespace keld
