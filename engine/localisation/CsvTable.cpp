#include "engine/localisation/CsvTable.h"

namespace keld {

void CsvTableReader::skipWhitespace() {
    while (at_ < data_.size()) {
        char c = data_[at_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
        ++at_;
    }
}

void CsvTableReader::skipLine() {
    while (at_ < data_.size() && data_[at_] != '\0' && data_[at_] != '\n' && data_[at_] != '\r') ++at_;
    while (at_ < data_.size() && (data_[at_] == '\n' || data_[at_] == '\r')) ++at_;
}

bool CsvTableReader::skipByteOrderMark() {
    if (data_.empty() || uint8_t(data_[0]) != 0xEF) return false;
    if (data_.substr(0, 3) != "\xEF\xBB\xBF") return true;
    at_ = 3;
    return false;
}

bool CsvTableReader::atEmptyLastField() const {
    return at_ >= data_.size() || data_[at_] == '\n' || data_[at_] == '\r';
}

std::string CsvTableReader::csvReadField() {
    std::string out;
    field(&out);
    return out;
}

void CsvTableReader::csvSkipField() { field(nullptr); }

void CsvTableReader::field(std::string* out) {
    bool last = field_ == 2;
    field_ = last ? 0 : field_ + 1;
    if (at_ >= data_.size()) return;
    auto put = [out](char c) {
        if (out) *out += c;
    };
    bool quoted = data_[at_] == '"';
    if (quoted) ++at_;
    bool escaped = false;
    while (at_ < data_.size()) {
        char c = data_[at_++];
        if (escaped) {
            if (c == '\\') continue;  // a second backslash keeps the escape going
            put(c == 'n' ? '\n' : c == 't' ? '\t' : c);
            escaped = false;
            continue;
        }
        if (c == '\\') {
            escaped = true;
            continue;
        }
        if (c == '"') {
            if (at_ < data_.size() && data_[at_] == '"') {
                put('"');
                ++at_;
                continue;
            }
            if (!quoted) {
                put(c);
                continue;
            }
            if (at_ < data_.size() && data_[at_] == ',') ++at_;
            return;
        }
        if (!quoted) {
            if (c == ',') return;
            if (last && (c == '\n' || c == '\r')) return;
        }
        put(c);
    }
}

bool readCsvTable(std::string_view data, std::map<std::string, std::string>& rows) {
    CsvTableReader reader(data);
    if (reader.skipByteOrderMark()) return false;
    for (int i = 0; i < 3; ++i) {
        reader.skipWhitespace();
        if (i == 2 && reader.atEmptyLastField()) {
            reader.csvSkipField();
            break;
        }
        reader.csvSkipField();
    }
    reader.skipWhitespace();
    while (!reader.atEnd()) {
        size_t rowStart = reader.position();
        if (reader.atComment()) {
            reader.skipLine();
            reader.skipWhitespace();
        } else {
            std::string key = reader.csvReadField();
            reader.skipWhitespace();
            reader.csvSkipField();
            std::string text;
            if (reader.atEmptyLastField()) {
                reader.csvSkipField();
            } else {
                reader.skipWhitespace();
                text = reader.csvReadField();
            }
            reader.skipWhitespace();
            rows[std::move(key)] = std::move(text);
        }
        // A zero byte stops skipLine without moving; step over it.
        if (reader.position() == rowStart) reader.skipLine(), reader.skipWhitespace();
        if (reader.position() == rowStart) break;
    }
    return true;
}

}  // namespace keld
