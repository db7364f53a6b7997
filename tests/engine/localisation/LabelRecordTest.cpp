#include "engine/localisation/LabelRecord.h"

#include <gtest/gtest.h>

namespace keld {
namespace {

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) out += "<" + part + ">";
    return out;
}

TEST(LabelRecordTest, SpecifiersAndPieces) {
    struct Case {
        const char* text;
        const char* specifiers;
        const char* pieces;
    };
    const Case cases[] = {
        {"Level %d of %d", "<%d><%d>", "<Level >< of ><>"},
        {"%d%% Full", "<%d>", "<><% Full>"},
        {"%s%% Off!", "<%s>", "<><% Off!>"},
        {"100%", "", "<100%>"},                    // a '%' at the end is literal
        {"%%d", "", "<%d>"},                       // even run: literal
        {"%%%d", "<%d>", "<%><>"},                 // odd run: the last '%' starts one
        {"%lldk", "<%lld>", "<><k>"},
        {"L.%.0f", "<%.0f>", "<L.><>"},
        {"%5%d", "<%5><%d>", "<><><>"},            // a '%' ends a conversion early
        {"%1234567d", "", "<%1234567d>"},          // longer than eight: literal
        {"%123456d", "<%123456d>", "<><>"},        // exactly eight
        {"%1234567%d", "<%1234567><%d>", "<><><>"},  // a '%' ninth ends an eight-byte one
        {"%12345678%d", "<%d>", "<%12345678><>"},    // nine before the '%': literal
        {"50 %", "", "<50 %>"},
        {"% 5", "", "<% 5>"},                      // runs into the end: literal
    };
    for (const Case& c : cases) {
        std::vector<std::string> specifiers, icons, pieces;
        parseSpecifiers(specifiers, nullptr, &icons, c.text);
        splitAtSpecifiers(pieces, c.text);
        EXPECT_EQ(joined(specifiers), c.specifiers) << c.text;
        EXPECT_EQ(joined(pieces), c.pieces) << c.text;
        EXPECT_TRUE(icons.empty());
    }
}

TEST(LabelRecordTest, IconMarkupsGetArgumentMarkers) {
    std::vector<std::string> specifiers, icons;
    parseSpecifiers(specifiers, nullptr, &icons, "%s costs [{coin:size:%d}] and [{gem}]! %d");
    EXPECT_EQ(joined(specifiers), "<%s><%d><%d>");
    EXPECT_EQ(joined(icons), "<[{coin:size:[[1]]}]><[{gem}]>");
}

TEST(LabelRecordTest, MatchingTakesEachEnglishSpecifierOnce) {
    std::vector<std::string> english = {"%s", "%d", "%s"};
    struct Case {
        const char* translation;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"%s %s %d", {0, 2, 1}},
        {"%d", {1}},
        {"%f %s", {0}},  // no English partner for %f
        {"%s %s %s", {0, 2}},
    };
    for (const Case& c : cases) {
        std::vector<int> order;
        parseSpecifiers(english, &order, nullptr, c.translation);
        EXPECT_EQ(order, c.order) << c.translation;
    }
}

// va_start is undefined on a reference parameter: the list goes by pointer.
std::string formatWithList(const std::vector<std::string>* specifiers, ...) {
    va_list arguments;
    va_start(arguments, specifiers);
    FormattedArguments out;
    formatLabelArguments(arguments, *specifiers, out);
    va_end(arguments);
    std::string text;
    for (int i = 0; i < out.count; ++i) text += "<" + std::string(out.at(i)) + ">";
    return text;
}

template <class... Arguments>
std::string formatWith(const std::vector<std::string>& specifiers, Arguments... arguments) {
    return formatWithList(&specifiers, arguments...);
}

TEST(LabelRecordTest, ArgumentsTakeTheirConversionsType) {
    EXPECT_EQ(formatWith({"%d", "%lld", "%s", "%.1f", "%c", "%X"}, 7, 1LL << 40, "x", 2.5, 'A', 255),
              "<7><1099511627776><x><2.5><A><FF>");
    // Widths from arguments, positional and wide forms would read arguments
    // that were never passed: they show nothing but still take their one.
    EXPECT_EQ(formatWith({"%*d", "%1$s", "%ls", "%d"}, 1, "a", "b", 9), "<><><><9>");
    // A null string shows nothing; %n writes nothing.
    EXPECT_EQ(formatWith({"%s", "%n", "%d"}, static_cast<const char*>(nullptr), static_cast<int*>(nullptr), 3),
              "<><><3>");
    // Long results are cut to the buffer.
    std::string longText(5000, 'x');
    EXPECT_EQ(formatWith({"%s"}, longText.c_str()), "<" + std::string(labelArgumentBufferSize - 1, 'x') + ">");
}

TEST(LabelRecordTest, AssemblyFollowsOrderAndToleratesShortPieces) {
    FormattedArguments args;
    args.count = 2;
    std::snprintf(args.text[0], labelArgumentBufferSize, "A");
    std::snprintf(args.text[1], labelArgumentBufferSize, "B");
    args.length[0] = args.length[1] = 1;
    struct Case {
        std::vector<std::string> pieces;
        std::vector<int> order;
        bool useOrder;
        const char* text;
    };
    const Case cases[] = {
        {{"", " from ", ""}, {1, 0}, true, "B from A"},
        {{"", " from ", ""}, {1, 0}, false, "A from B"},
        {{"", " from ", ""}, {}, true, "A from B"},
        {{"x"}, {}, false, "xAB"},
    };
    for (const Case& c : cases) {
        std::string out;
        assembleLabelText(args, 2, c.pieces, c.order, c.useOrder, out);
        EXPECT_EQ(out, c.text);
    }
}

}  // namespace
}  // namespace keld
