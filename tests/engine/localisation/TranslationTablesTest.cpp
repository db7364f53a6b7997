#include "engine/core/object/GlobalEventIds.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/files/BundleIndex.h"
#include "engine/localisation/Languages.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/localisation/GroupLabels.h"
#include "engine/localisation/Labels.h"
#include "engine/localisation/LocalisationState.h"
#include "engine/localisation/TranslationTables.h"
#include "LocalisationFixture.h"

namespace keld {
namespace {

class TranslationTablesTest : public LocalisationTest {
protected:
    // Starts up in a language with the given French tables.
    void startIn(int language) {
        localisationHooks().preferredLanguage = [language] { return language; };
        initLocalization(nullptr);
    }
};

TEST_F(TranslationTablesTest, AppliesBothDialects) {
    startIn(0);
    registerLabel(1, 2500, "LABEL_COST", "Cost %d [{coin:size:%d}] [{gem}]");
    struct Case {
        int id;
        const char* translation;
        bool marker;
        std::vector<int> order;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {904, "[[1]] : bonus de [[0]]", true, {1, 0}, {"", " : bonus de ", ""}},
        {86, "Niveau %d sur %d", false, {0, 1}, {"Niveau ", " sur ", ""}},
        {86, "Niveau [[0]]", true, {0, 0}, {"Niveau ", "", ""}},
        {904, "[[7]] et [[0]]", true, {1, 0}, {"", " et ", ""}},
        {904, "[[smallGray:Level 2]] [[0]]", true, {0, 0}, {"[[smallGray:Level 2]] ", "", ""}},
        {904, "[[10]] [[ 1]] [[0]]", true, {0, 0}, {"[[10]] [[ 1]] ", "", ""}},
        {825, "Plein à [[0]] %%", true, {0}, {"Plein à ", " %"}},
        {2500, "[[icon1]] [[icon0]] coûte [[0]]", true, {1, 0}, {"[{gem}] [{coin:size:", "}] coûte ", ""}},
        {904, "%s, %s et %d", false, {0, 1}, {"", ", ", " et "}},
    };
    for (const Case& c : cases) {
        LabelRecord record = *findLabelRecord(c.id);
        applyTranslation(record, c.translation, c.marker);
        EXPECT_EQ(record.order, c.order) << c.translation;
        EXPECT_EQ(record.pieces, c.pieces) << c.translation;
    }
    LabelRecord record = *findLabelRecord(904);
    applyTranslation(record, "", true);
    EXPECT_EQ(record.text, "%s from %s");
}

TEST_F(TranslationTablesTest, TablesReplaceTextsInQueueOrder) {
    files["keld_strings_v1_fr.csv"] = "k,n,t\nlabel_ok,,D'accord\nlabel_level_of_level_number,,Niveau %d sur %d\n";
    files["keld_strings_v2_fr.csv"] = "k,n,t\nlabel_bonus_from_source,,[[1]] : bonus de [[0]]\nlabel_yes,,Oui\n";
    files["keld_strings_v3_fr.csv"] = "k,n,t\nlabel_cancel,,Annuler\nlabel_yes,,Oui (v3)\n";
    files["keld_strings_v3_de.csv"] = "k,n,t\nlabel_cancel,,Abbrechen\n";
    files["language_labels_universal.csv"] = "k,n,t\nlabel_cancel,,Cancel / Annuler\n";
    files["glimmerfox1_strings_fr.csv"] = "k,n,t\nlabel_bonus_from_source,,%s de %s\n";
    startIn(4);
    EXPECT_EQ(getLanguage(), 4);
    EXPECT_EQ(getLabel(0), "D'accord");
    EXPECT_EQ(getLabel(86, 3, 10), "Niveau 3 sur 10");
    EXPECT_EQ(getLabel(904, "or", "coffre"), "coffre : bonus de or");
    EXPECT_EQ(getLabel(2), "Oui (v3)");               // later table wins
    EXPECT_EQ(getLabel(1), "Cancel / Annuler");       // universal beats every language table
    EXPECT_EQ(getLabel(7), "Next");                   // no row: English stays
    addStringTable("glimmerfox1_strings");
    loadStringTable("glimmerfox1_strings");
    EXPECT_EQ(getLabel(904, "A", "B"), "A de B");   // printf dialect
    setLanguage(5);
    EXPECT_EQ(getLabel(0), "OK");
    EXPECT_EQ(getLabel(1), "Cancel / Annuler");
    EXPECT_EQ(getLabel(904, "A", "B"), "A from B");
    setLanguage(0);
    EXPECT_EQ(getLabel(1), "Cancel / Annuler");  // English loads the universal tables only
    EXPECT_EQ(getLabel(2), "Yes");
}

TEST_F(TranslationTablesTest, CompanionsAreQueuedWhenTheirFilesExist) {
    files["reused_keld_strings_v2_de.csv"] = "k,n,t\n";
    files["repeated_keld_strings_v2_pt.csv"] = "k,n,t\n";
    files["repeated_keld_strings_v7.csv"] = "k,n,t\n";  // no language code: not a companion
    files["reused_language_labels_universal_en.csv"] = "k,n,t\nlabel_no,,Nope\n";
    files["reused_language_labels_universal.csv"] = "k,n,t\nlabel_no,,Nope\n";
    startIn(0);
    const std::vector<std::string>& queue = queuedStringTables();
    ASSERT_EQ(queue.size(), 39u);
    EXPECT_EQ(queue[0], "reused_language_labels_universal");
    EXPECT_EQ(queue[1], "language_labels_universal");
    EXPECT_EQ(queue[2], "keld_strings_v1");
    EXPECT_EQ(queue[3], "reused_keld_strings_v2");
    EXPECT_EQ(queue[4], "repeated_keld_strings_v2");
    EXPECT_EQ(queue[5], "keld_strings_v2");
    EXPECT_EQ(queue.back(), "keld_strings_v35");
    EXPECT_EQ(getLabel(3), "Nope");  // the universal companion is read from its name + ".csv"
    addStringTable("keld_strings_v2");
    EXPECT_EQ(queue.size(), 39u);
}

TEST_F(TranslationTablesTest, TranslationsGrowTheLanguageCharacters) {
    files["keld_strings_v2_ru.csv"] = "k,n,t\nlabel_ok,,Да\n";
    startIn(8);
    EXPECT_TRUE(languageCharacters().contains('~'));
    EXPECT_TRUE(languageCharacters().contains(0x414));  // Д
    EXPECT_TRUE(languageCharacters().contains(0x430));  // а
    EXPECT_FALSE(languageCharacters().contains(0x416));
    setLanguage(0);
    EXPECT_FALSE(languageCharacters().contains(0x414));
    EXPECT_TRUE(languageCharacters().contains('A'));
}

TEST_F(TranslationTablesTest, DamagedTableChangesNothing) {
    files["keld_strings_v1_fr.csv"] = "\xEF\xBBk,n,t\nlabel_ok,,D'accord\n";
    files["keld_strings_v2_fr.csv"] = "k,n,t\nlabel_yes,,Oui\n";
    startIn(4);
    EXPECT_EQ(getLabel(0), "OK");
    EXPECT_EQ(getLabel(2), "Oui");
}

TEST_F(TranslationTablesTest, LanguageSwitching) {
    // Fonts are dropped and chosen for the language between the two event pairs.
    localisationHooks().dropDynamicFonts = [this] { events.push_back(-1); };
    localisationHooks().applyLanguageFonts = [this](int language) { events.push_back(-100 - language); };
    startIn(0);
    EXPECT_EQ(events, (std::vector<int>{38, 43, 44, -1, -100, 45, 46}));
    struct Case {
        int requested;
        int selected;
        bool events;
    };
    const Case cases[] = {
        {0, 0, false},   // the current language: nothing
        {-1, 0, false},  // nothing changes
        {4, 4, true},
        {12, 0, true},   // unknown: English
        {7, 0, false},   // not shipped: English, already current
        {3, 3, true},
    };
    localisationHooks().isLanguageSupported = [](int language) { return language != 7 && language >= 0 && language < 12; };
    for (const Case& c : cases) {
        events.clear();
        setLanguage(c.requested);
        EXPECT_EQ(getLanguage(), c.selected) << c.requested;
        EXPECT_EQ(!events.empty(), c.events) << c.requested;
    }
}

TEST_F(TranslationTablesTest, LanguageCodes) {
    EXPECT_EQ(languageCode(12), "en");
    EXPECT_EQ(languageCode(-1), "en");
    EXPECT_EQ(languageCode(3), "zh-hans");
    EXPECT_EQ(stringTableFileName("keld_strings_v1", 4), "keld_strings_v1_fr.csv");
    struct Case {
        const char* identifier;
        int language;
    };
    const Case cases[] = {
        {"ZH-TW", 2}, {"zh", 3}, {"zh-hk", 0}, {"es-419", 9}, {"xx", 0}, {"pt-br", 11}, {"en-gb", 0},
        {"zh-hant-tw", 2}, {"zh_CN", 3}, {"zh-cn", 3}, {"zh-Hans", 3}, {"fr", 4}, {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(languageIndexForCode(c.identifier), c.language) << c.identifier;
}

TEST_F(TranslationTablesTest, FrenchTablesFromTheBundle) {
    resetLocalisationHooks();
    File::setResourceRoot(KELD_TEST_DATA_DIR "/localisation");
    localisationHooks().preferredLanguage = [] { return 4; };
    localisationHooks().dispatchGlobalEvent = [this](int id) { events.push_back(id); };
    initLocalization(nullptr);
    File::setResourceRoot("");
    EXPECT_EQ(queuedStringTables().at(1), "keld_strings_v1");
    EXPECT_EQ(queuedStringTables().at(2), "reused_keld_strings_v2");
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case french[] = {
        {getLabel(0), "D'accord"},
        {getLabel(86, 3, 10), "Niveau 3 sur 10"},
        {getLabel(904, "or", "coffre"), "coffre : bonus de or"},
        {getLabel(825, 80), "Plein à 80 %"},
        {getLabel(2), "Oui"},
        {getLabel(3), "No"},
        {getLabel(1), "Cancel / Annuler"},
        {getLabel(4), "Fermer"},
        {getLabel(237), "€"},
        {getGroupLabel(106, 5, 0), "Défiler l'interface"},
        {getDefaultGroupLabel(106, 5, 0), "Scroll UI"},
        {getDefaultLabel(86, 3, 10), "Level 3 of 10"},
    };
    for (const Case& c : french) EXPECT_EQ(c.text, c.expected);
    localisationHooks().deviceClass = [] { return 2; };
    localisationHooks().inputMode = [] { return 0; };
    EXPECT_EQ(getLabel(1119), "[{key_mouse_left:size:auto*1.25:y:auto*-0.125}] pour continuer.");
    EXPECT_TRUE(languageCharacters().contains(0xE0));    // à
    EXPECT_TRUE(languageCharacters().contains(0x20AC));  // €
    setLanguage(0);
    EXPECT_EQ(getLabel(0), "OK");
    EXPECT_EQ(getLabel(86, 3, 10), "Level 3 of 10");
    EXPECT_EQ(getLabel(237), "€");  // the pass does not register 237
}

}  // namespace
}  // namespace keld

namespace keld {
namespace {

struct CountedText : Text {
    explicit CountedText(int& deletions) : deletions(deletions) {}
    ~CountedText() override { ++deletions; }
    int& deletions;
};

TEST(LocalisationText, GoesWithTheApplication) {
    int deletions = 0;
    initLocalization(new CountedText(deletions));
    GlobalEvents::dispatchEvent(GlobalEventIds::APPLICATION_DESTROYING);
    EXPECT_EQ(deletions, 1);
    GlobalEvents::dispatchEvent(GlobalEventIds::APPLICATION_DESTROYING);
    EXPECT_EQ(deletions, 1);
    resetLocalization();
}

}  // namespace
}  // namespace keld
