// Translation table bytes: the CSV reader, then each row applied to a label
// record in one of the two argument dialects and assembled.
#include "engine/localisation/CsvTable.h"
#include "engine/localisation/InputTokens.h"
#include "engine/localisation/LabelRecord.h"
#include "engine/localisation/TranslationTables.h"
#include "fuzz/FuzzTarget.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

KELD_FUZZ_TARGET(csv_table)(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> rows;
    if (!keld::readCsvTable(bytes, rows)) return 0;
    keld::FormattedArguments arguments;
    arguments.count = 3;
    for (int i = 0; i < 3; ++i) arguments.length[i] = std::snprintf(arguments.text[i], sizeof arguments.text[i], "a%d", i);
    int applied = 0;
    for (const auto& [key, text] : rows) {
        if (++applied > 64) break;
        keld::LabelRecord record;
        record.key = key;
        record.text = "Cost %d [{coin:size:%d}] for %s";
        keld::parseSpecifiers(record.specifiers, nullptr, &record.icons, record.text);
        keld::splitAtSpecifiers(record.pieces, record.text);
        keld::applyTranslation(record, text, !key.empty() && (key[0] & 1));
        if (!text.empty() && (record.order.size() != record.specifiers.size() ||
                               record.pieces.size() != record.specifiers.size() + 1)) {
            __builtin_trap();
        }
        for (int k : record.order) {
            if (k < 0 || k >= int(record.specifiers.size())) __builtin_trap();
        }
        std::string out;
        keld::assembleLabelText(arguments, int(record.specifiers.size()), record.pieces, record.order, true, out);
        keld::expandInputTokensInPlace(out);
    }
    return 0;
}
