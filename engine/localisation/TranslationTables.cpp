#include "engine/localisation/TranslationTables.h"

#include "engine/core/os/Log.h"
#include "engine/core/string/Strings.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/localisation/CsvTable.h"
#include "engine/localisation/Languages.h"
#include "engine/localisation/LocalisationHooks.h"
#include "engine/localisation/LocalisationState.h"

#include <map>

namespace keld {

namespace {

using TableRows = std::map<std::string, std::string>;

bool isQueued(const std::string& name) {
    for (const std::string& queued : localisationState().tableQueue) {
        if (queued == name) return true;
    }
    return false;
}

bool isMarkerAt(std::string_view text, size_t at) {
    return at + 5 <= text.size() && text[at] == '[' && text[at + 1] == '[' && text[at + 2] >= '0' &&
           text[at + 2] <= '9' && text[at + 3] == ']' && text[at + 4] == ']';
}

void appendTranslationTablesPiece(std::vector<std::string>& pieces, std::string_view piece) {
    pieces.push_back(replaceAll("%%", "%", piece));
}

void applyTo(LabelRecord& record, const TableRows& rows, bool marker) {
    if (!record.key.empty()) {
        auto found = rows.find(record.key);
        if (found != rows.end()) applyTranslation(record, found->second, marker);
    }
    for (LabelVariant& variant : record.variants) applyTo(variant.record, rows, marker);
}

}  // namespace

bool isUniversalTable(std::string_view name) { return endsWith(name, "_universal"); }

bool isMarkerDialectTable(std::string_view name) {
    return name != "keld_strings_v1" && !startsWith(name, "glimmerfox1");
}

std::string stringTableFileName(std::string_view name, int language) {
    std::string file(name);
    file += '_';
    file += languageCode(language);
    file += ".csv";
    return file;
}

const std::vector<std::string>& queuedStringTables() { return localisationState().tableQueue; }

void addStringTable(const std::string& name) {
    if (isQueued(name)) return;
    std::vector<std::string>& queue = localisationState().tableQueue;
    for (const char* prefix : {"reused_", "repeated_"}) {
        for (int language = 0; language < languageCount; ++language) {
            if (localisationHooks().isBundleResource(prefix + stringTableFileName(name, language))) {
                queue.push_back(prefix + name);
                break;
            }
        }
    }
    queue.push_back(name);
}

void loadStringTables() {
    // A copy: a table's hooks must not change the list being walked.
    std::vector<std::string> queue = localisationState().tableQueue;
    if (localisationState().currentLanguage != 0) {
        for (const std::string& name : queue) {
            if (!isUniversalTable(name)) loadStringTable(name);
        }
    }
    for (const std::string& name : queue) {
        if (isUniversalTable(name)) loadStringTable(name);
    }
}

void loadStringTable(const std::string& name) {
    LocalisationState& state = localisationState();
    bool universal = isUniversalTable(name);
    if (!universal && state.currentLanguage == 0) return;
    std::string file = universal ? name + ".csv" : stringTableFileName(name, state.currentLanguage);
    std::string bytes;
    if (!localisationHooks().readBundleFile(file, bytes)) return;
    TableRows rows;
    if (!readCsvTable(bytes, rows)) {
        KELD_LOG_ERROR("%s starts with a damaged byte-order mark; table skipped", file.c_str());
        return;
    }
    if (rows.empty()) return;
    bool marker = isMarkerDialectTable(name);
    for (LabelRecord& record : state.store) applyTo(record, rows, marker);
    for (auto& [group, items] : state.groups) {
        for (auto& [item, entry] : items) {
            for (LabelRecord& slot : entry.slots) applyTo(slot, rows, marker);
        }
    }
}

void replaceIconPlaceholders(LabelRecord& record) {
    for (size_t i = 0; i < record.icons.size(); ++i) {
        std::string placeholder = "[[icon0]]";
        placeholder[6] = char('0' + i);  // past nine come the characters after '9'
        if (record.text.find(placeholder) != std::string::npos) {
            record.text = replaceAll(placeholder, record.icons[i], record.text);
        }
    }
}

std::vector<int> parseMarkerOrder(std::string_view text) {
    std::vector<int> order;
    for (size_t at = 0; at + 5 <= text.size(); ++at) {
        if (isMarkerAt(text, at)) {
            order.push_back(text[at + 2] - '0');
            at += 4;
        }
    }
    return order;
}

void splitAtMarkers(std::vector<std::string>& pieces, std::string_view text) {
    pieces.clear();
    size_t cut = 0;
    for (size_t at = 0; at + 5 <= text.size(); ++at) {
        if (isMarkerAt(text, at)) {
            appendTranslationTablesPiece(pieces, text.substr(cut, at - cut));
            cut = at + 5;
            at += 4;
        }
    }
    appendTranslationTablesPiece(pieces, text.substr(cut));
}

void applyTranslation(LabelRecord& record, const std::string& text, bool marker) {
    if (text.empty()) return;
    record.text = text;
    if (marker) {
        replaceIconPlaceholders(record);
        record.order = parseMarkerOrder(record.text);
        splitAtMarkers(record.pieces, record.text);
    } else {
        record.order.clear();
        parseSpecifiers(record.specifiers, &record.order, nullptr, record.text);
        splitAtSpecifiers(record.pieces, record.text);
    }
    // Line up with the English arguments: missing positions take the first
    // argument and an empty piece; numbers past the last argument mean the last.
    size_t n = record.specifiers.size();
    record.order.resize(n, 0);
    record.pieces.resize(n + 1);
    for (int& k : record.order) {
        if (k > int(n) - 1) k = int(n) - 1;
    }
    languageCharacters().addUtf8(record.text);
}

}  // namespace keld
