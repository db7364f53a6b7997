#pragma once
// The local store's product list, "store_catalogue.json" in the bundle: per
// product id its title, description, price and currency (ISO 4217 code and
// symbol). A key starting with "." is a suffix after the game's product id
// prefix. The file is outside bytes: an entry without a usable price or
// currency code is skipped with a log line.
//
//   {"products": {".crystals_1": {"title": "Crystal Pouch", "description": "...",
//                                 "price": 0.99, "currencyCode": "USD", "currencySymbol": "$"}}}

#include <map>
#include <string>
#include <string_view>

namespace keld::linux_platform {

struct CatalogueEntry {
    std::string title;
    std::string description;
    double price = 0.0;
    std::string currencyCode;
    std::string currencySymbol;
};

class StoreCatalogue {
public:
    static constexpr const char* kFileName = "store_catalogue.json";
    // A larger catalogue is refused.
    static constexpr std::size_t kMaxFileBytes = 1u << 20;
    // Prices at or above this are refused (no store sells at such prices, and
    // the formatted text stays short).
    static constexpr double kMaxPrice = 1e9;

    // Reads the file by name and location (0 bundle, 1 documents, 2 absolute).
    // False with the reason when it is missing or cannot be read as a catalogue.
    bool load(const std::string& name, int location, std::string& error);
    bool parse(std::string_view text, std::string& error);

    // The entry of a product id: its own key, else the "." key of the part
    // after `prefix`. Null when the catalogue does not list it.
    const CatalogueEntry* find(const std::string& productId, const std::string& prefix) const;
    bool empty() const { return entries_.empty(); }

private:
    std::map<std::string, CatalogueEntry, std::less<>> entries_;
};

}  // namespace keld::linux_platform
