#pragma once
// Translation tables: CSV files in the bundle that replace the English texts of
// labels and grouped labels by stored key. "keld_strings_v1" (and tables named
// "glimmerfox1...") use printf conversions like the English texts; every other
// table marks argument positions with "[[0]]" to "[[9]]" and icons with
// "[[icon0]]" and following.
#include "engine/localisation/LabelRecord.h"

#include <string>
#include <string_view>
#include <vector>

namespace keld {

// Queues a table, after its "reused_" and "repeated_" companions when the
// bundle holds a file of them for any language.
void addStringTable(const std::string& name);
// The queued tables in order.
const std::vector<std::string>& queuedStringTables();

// Loads every queued table for the current language: language tables (not for
// English), then universal tables, whose rows so win.
void loadStringTables();
// Reads one table from the bundle and applies it; a missing file changes nothing.
void loadStringTable(const std::string& name);

// Applies a table's text to a record: its pieces and argument order follow the
// translation, its English specifiers stay.
void applyTranslation(LabelRecord& record, const std::string& text, bool marker);

bool isUniversalTable(std::string_view name);
bool isMarkerDialectTable(std::string_view name);
// "<name>_<language code>.csv".
std::string stringTableFileName(std::string_view name, int language);

// "[[icon0]]", "[[icon1]]" ... in the text become the record's icon markups.
void replaceIconPlaceholders(LabelRecord& record);
// The argument numbers of the "[[0]]" to "[[9]]" markers, in order. Only that
// exact form is a marker, so style runs such as "[[smallGray:Level 2]]" stay text.
std::vector<int> parseMarkerOrder(std::string_view text);
// The text before, between and after the markers, "%%" read as "%".
void splitAtMarkers(std::vector<std::string>& pieces, std::string_view text);

}  // namespace keld
