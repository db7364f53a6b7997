#pragma once
// The CSV dialect of the translation tables: rows of three fields (key,
// anything, text) after a header row, "//" comment rows, quoted fields with
// doubled quotes, backslash escapes ("\n", "\t") and optional UTF-8 byte-order
// mark.
#include <map>
#include <string>
#include <string_view>

namespace keld {

class CsvTableReader {
public:
    explicit CsvTableReader(std::string_view data) : data_(data) {}

    // The next field of the row; the row's third field also ends at a line end.
    std::string csvReadField();
    void csvSkipField();

    bool atEnd() const { return at_ >= data_.size(); }
    // Spaces, tabs, line feeds and carriage returns.
    void skipWhitespace();
    // To the next line end (or zero byte), then over every line end after it.
    void skipLine();
    // True for a damaged byte-order mark (EF not followed by BB BF).
    bool skipByteOrderMark();
    // True when the row's third field is empty: the line or data ends here.
    bool atEmptyLastField() const;
    bool atComment() const { return data_.substr(at_, 2) == "//"; }
    int fieldInRow() const { return field_; }
    size_t position() const { return at_; }

private:
    // Reads (or, with no output, passes over) one field.
    void field(std::string* out);

    std::string_view data_;
    size_t at_ = 0;
    int field_ = 0;  // 0, 1 or 2 within the row
};

// Reads a whole table into key -> text; a later row of a key replaces an
// earlier one. False (and nothing read) for a damaged byte-order mark.
bool readCsvTable(std::string_view data, std::map<std::string, std::string>& rows);

}  // namespace keld
