#include "platform/linux/store/StoreCatalogue.h"

#include <cmath>

#include "engine/core/os/Log.h"
#include "engine/data/Data2.h"
#include "engine/files/File.h"

namespace keld::linux_platform {

bool StoreCatalogue::load(const std::string& name, int location, std::string& error) {
    entries_.clear();
    FileBuffer buffer = File::readAll(name, location);
    if (!buffer) {
        error = "The store's product list " + name + " could not be read.";
        return false;
    }
    return parse(buffer.view(), error);
}

bool StoreCatalogue::parse(std::string_view text, std::string& error) {
    entries_.clear();
    if (text.size() > kMaxFileBytes) {
        error = "The store's product list is too large.";
        return false;
    }
    Data2 root;
    const Data2* products = nullptr;
    if (root.parse(text)) products = root.find("products");
    if (!products || products->type() != Data2::Type::Object) {
        error = "The store's product list is not a product list.";
        return false;
    }
    for (const auto& [key, value] : products->members()) {
        CatalogueEntry entry;
        const Data2* price = value.find("price");
        const std::string* code = value.findString("currencyCode");
        if (!price || (price->type() != Data2::Type::Int && price->type() != Data2::Type::Double) || !code ||
            code->empty()) {
            logMessage("Store catalogue: skipping %s without a price and currency code", std::string(key).c_str());
            continue;
        }
        entry.price = price->doubleValue();
        if (!std::isfinite(entry.price) || entry.price < 0.0 || entry.price >= kMaxPrice) {
            logMessage("Store catalogue: skipping %s with a price out of range", std::string(key).c_str());
            continue;
        }
        entry.currencyCode = *code;
        if (const std::string* symbol = value.findString("currencySymbol")) entry.currencySymbol = *symbol;
        if (const std::string* title = value.findString("title")) entry.title = *title;
        if (const std::string* description = value.findString("description")) entry.description = *description;
        entries_.emplace(std::string(key), std::move(entry));
    }
    return true;
}

const CatalogueEntry* StoreCatalogue::find(const std::string& productId, const std::string& prefix) const {
    auto it = entries_.find(productId);
    if (it != entries_.end()) return &it->second;
    if (prefix.empty() || productId.size() <= prefix.size() || productId.compare(0, prefix.size(), prefix) != 0)
        return nullptr;
    std::string suffix = productId.substr(prefix.size());
    if (suffix[0] != '.') suffix.insert(suffix.begin(), '.');
    it = entries_.find(suffix);
    return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace keld::linux_platform
