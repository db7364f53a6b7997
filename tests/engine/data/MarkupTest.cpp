#include "engine/data/Data.h"
#include "engine/data/MarkupParser.h"

#include <gtest/gtest.h>

#include <string>

using keld::Data;

TEST(Markup, RepeatedElementsCountAndIndex) {
    Data d;
    ASSERT_TRUE(d.parseMarkup("<a><b>1</b><b>2</b><b>3</b></a>"));
    EXPECT_EQ(d.child("b").count(), 3);
    EXPECT_EQ(d.child("b").element(2).text(), "3");
    EXPECT_EQ(d.child("b").element(2).intValue(), 3);
    EXPECT_EQ(d.child("b").element(0).text(), "1");
    EXPECT_FALSE(d.has("a"));  // the root's own name is not kept
}

TEST(Markup, AcceptedSubset) {
    struct Case {
        const char* name;
        std::string markup;
        const char* key;   // child of the root to read ("" = the root)
        const char* text;  // its text
    };
    const Case cases[] = {
        {"attribute", R"(<r><o type="light" x='5'/></r>)", "o", ""},
        {"trimmed text", "<r><t>\n  hello world \t\n</t></r>", "t", "hello world"},
        {"entities", "<r><t>&lt;&gt;&amp;&quot;&apos;</t></r>", "t", "<>&\"'"},
        {"decimal reference", "<r><t>&#65;&#233;</t></r>", "t", "A\xC3\xA9"},
        {"hex reference", "<r><t>&#x1F600;</t></r>", "t", "\xF0\x9F\x98\x80"},
        {"reference keeps space", "<r><t>&#32;x&#x20;</t></r>", "t", " x "},
        {"cdata kept whole", "<r><t><![CDATA[ <b>&amp; ]]></t></r>", "t", " <b>&amp; "},
        {"comment inside text", "<r><t>ab<!-- c -->cd</t></r>", "t", "abcd"},
        {"text around children", "<r><t> one <u/> two </t></r>", "t", "one  two"},
        {"prolog and doctype",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- c -->\n<!DOCTYPE r [ <!ENTITY e \"x>\"> ]>\n<r><t>1</t></r>\n<!-- end -->",
         "t", "1"},
        {"instruction inside", "<r><?pi x?><t>1</t></r>", "t", "1"},
        {"root text", "<r> top </r>", "", "top"},
        {"root attribute", "<r version=\"3\"/>", "version", "3"},
        {"spaces in tags", "<r ><t\n a = \"1\" ></t ></r >", "t", ""},
        {"name characters", "<r><a-b.c_d:e9>v</a-b.c_d:e9></r>", "a-b.c_d:e9", "v"},
        {"digit first", "<r><9h>8,8</9h></r>", "9h", "8,8"},
        {"digit-first attribute", "<r 9v=\"4\"/>", "9v", "4"},
        {"attribute entities", "<r a=\"&lt;&#x41;&gt;\"/>", "a", "<A>"},
        {"utf-8 text", "<r><t>\xD0\x96\xE4\xB8\xAD</t></r>", "t", "\xD0\x96\xE4\xB8\xAD"},
    };
    for (const Case& c : cases) {
        Data d;
        ASSERT_TRUE(d.parseMarkup(c.markup)) << c.name;
        const Data& node = *c.key ? d.child(c.key) : d;
        EXPECT_TRUE(*c.key == 0 || d.has(c.key)) << c.name;
        EXPECT_EQ(node.text(), c.text) << c.name;
    }
}

TEST(Markup, AttributesAndElementsAreKeyedChildren) {
    Data d;
    ASSERT_TRUE(d.parseMarkup(R"(<scene><objects name="a" type="light"><x>2.5</x></objects>)"
                              R"(<objects name="b" type="effect"/></scene>)"));
    const Data& objects = d.child("objects");
    ASSERT_EQ(objects.count(), 2);
    EXPECT_EQ(objects.element(0).child("type").text(), "light");
    EXPECT_FLOAT_EQ(objects.element(0).child("x").floatValue(), 2.5f);
    EXPECT_EQ(objects.element(1).child("name").text(), "b");
    EXPECT_FALSE(objects.element(1).has("x"));  // occurrences do not share children
}

TEST(Markup, ErrorsLeaveAnEmptyNode) {
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"only whitespace", "  \n"},
        {"text only", "hello"},
        {"mismatched tags", "<a><b></a></b>"},
        {"unclosed", "<a><b>x</b>"},
        {"unclosed comment", "<a><!-- x </a>"},
        {"unclosed cdata", "<a><![CDATA[x</a>"},
        {"two roots", "<a/><b/>"},
        {"text after root", "<a/>x"},
        {"huge reference", "<a>&#99999999;</a>"},
        {"surrogate reference", "<a>&#xD800;</a>"},
        {"zero reference", "<a>&#0;</a>"},
        {"empty reference", "<a>&#;</a>"},
        {"unknown entity", "<a>&nbsp;</a>"},
        {"bare ampersand", "<a>fish & chips</a>"},
        {"invalid utf-8", "<a>\xC3\x28</a>"},
        {"overlong utf-8", "<a>\xC0\xAF</a>"},
        {"encoded surrogate", "<a>\xED\xA0\x80</a>"},
        {"duplicate attribute", "<a x=\"1\" x=\"2\"/>"},
        {"unquoted attribute", "<a x=1/>"},
        {"attribute without space", "<a x=\"1\"y=\"2\"/>"},
        {"lt in attribute", "<a x=\"<\"/>"},
        {"bad name", "<-a/>"},
        {"bad end tag", "<a></ a>"},
        {"unclosed doctype", "<!DOCTYPE a [ <a/>"},
    };
    for (const auto& [name, markup] : cases) {
        Data d;
        d.child("stale").setText("x");
        EXPECT_FALSE(d.parseMarkup(markup)) << name;
        EXPECT_TRUE(d.empty()) << name;
    }
}

TEST(Markup, NamesMayBeginWithAPoint) {
    // Emitter definitions key their tracks so, as elements and as attributes.
    Data d;
    ASSERT_TRUE(d.parseMarkup(R"(<e .blend_type="Additive"><.alpha_start_p0f0>1</.alpha_start_p0f0></e>)"));
    EXPECT_EQ(d.child(".blend_type").text(), "Additive");
    EXPECT_EQ(d.child(".alpha_start_p0f0").intValue(), 1);
    EXPECT_FALSE(d.parseMarkup("<a><-b/></a>"));
}

TEST(Markup, StopsAtTheFirstZeroByte) {
    std::string bytes("<a><b>1</b></a>\0garbage<", 24);
    Data d;
    ASSERT_TRUE(d.parseMarkup(bytes));
    EXPECT_EQ(d.child("b").intValue(), 1);
    std::string cut("<a><b>1\0</b></a>", 16);
    EXPECT_FALSE(d.parseMarkup(cut));
}

TEST(Markup, ParsesTextTheNodeHoldsItself) {
    // Markup or JSON kept as a node's own text, read back into the same node.
    Data d;
    d.setText("<r><b>7</b></r>");
    ASSERT_TRUE(d.parseMarkup(d.text()));
    EXPECT_EQ(d.child("b").intValue(), 7);
    d.child("c").setText("<r><x>3</x></r>");
    ASSERT_TRUE(d.parseMarkup(d.child("c").text()));
    EXPECT_EQ(d.child("x").intValue(), 3);
    d.child("j").setText(R"({"y":4})");
    ASSERT_TRUE(d.fromJson(d.child("j").text()));
    EXPECT_EQ(d.child("y").intValue(), 4);
    d.setText("<r>");
    EXPECT_FALSE(d.parseMarkup(d.text()));
    EXPECT_TRUE(d.empty());
    d.setText("[1,");
    EXPECT_FALSE(d.fromJson(d.text()));
    EXPECT_TRUE(d.empty());
}

TEST(Markup, DepthLimit) {
    auto nested = [](int depth) {
        std::string s;
        for (int k = 0; k < depth; ++k) s += "<e>";
        for (int k = 0; k < depth; ++k) s += "</e>";
        return s;
    };
    Data d;
    EXPECT_TRUE(d.parseMarkup(nested(keld::MarkupParser::kMaxDepth)));
    EXPECT_FALSE(d.parseMarkup(nested(keld::MarkupParser::kMaxDepth + 1)));
    EXPECT_FALSE(d.parseMarkup(std::string(100000, '<')));
}

TEST(Markup, WriterRoundTrips) {
    const char* documents[] = {
        "<r><b>1</b><b>2</b><b>3</b></r>",
        R"(<r v="2"><scenes name="s"><objects type="a"/><objects/><objects><x>1.5</x></objects></scenes></r>)",
        "<r><t>  spaced &amp; &lt;tagged&gt;  </t><u><![CDATA[ raw <x> ]]></u></r>",
        "<r><t>\xE4\xB8\xAD &#1;&#x9;tab\nline&#13;</t></r>",
        "<r><e/><e>second</e></r>",
        "<r>top<c>child</c></r>",
        R"(<r><objects .type="emitter"><.rate>30</.rate></objects></r>)",  // keys that begin with a point
    };
    for (const char* markup : documents) {
        Data first;
        ASSERT_TRUE(first.parseMarkup(markup)) << markup;
        std::string written = first.toMarkup("root");
        Data second;
        ASSERT_TRUE(second.parseMarkup(written)) << written;
        EXPECT_EQ(first, second) << markup << " -> " << written;
        EXPECT_EQ(second.toMarkup("root"), written);
    }
    Data bad;
    bad.child("not a name");
    EXPECT_EQ(bad.toMarkup("root"), "");
    EXPECT_EQ(Data().toMarkup(""), "");
    Data zero;
    zero.child("t").setText(std::string("a\0b", 3));
    EXPECT_EQ(zero.toMarkup("root"), "");
    Data list;  // a root cannot repeat
    list.element(1).setText("x");
    EXPECT_EQ(list.toMarkup("root"), "");
}

namespace {

std::string childNames(const Data& node) {
    std::string names;
    for (const auto& [name, child] : node.children()) names += name + ",";
    return names;
}

}  // namespace

TEST(Markup, ChildrenComeInByteOrderHoweverTheyArrive) {
    // Repeated elements whose attributes come in changing orders, names that
    // share their first eight bytes, and a list long enough to be indexed.
    std::string many = "<r>";
    for (int k = 599; k >= 0; --k) many += "<n" + std::to_string(k * 7 % 600) + " v=\"" + std::to_string(k) + "\"/>";
    many += "</r>";
    Data d;
    ASSERT_TRUE(d.parseMarkup(R"(<r><a x="1" y="2"/><a y="3" x="4"/><a z="5" y="6"/><a y="7" x="8"/>)"
                              R"(<b z="1" y="2" x="3"/><b y="4" z="5" x="6"/>)"
                              R"(<abcdefgh2/><abcdefgh10 q="1"/><abcdefgh/><abcdefgh1/>)"
                              R"(<p positionY="2" positionX="1" position="0"/></r>)"));
    const Data& a = d.child("a");
    ASSERT_EQ(a.count(), 4);
    const char* expected[] = {"x,y,", "x,y,", "y,z,", "x,y,"};
    const char* xs[] = {"1", "4", "", "8"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(childNames(a.element(k)), expected[k]) << k;
        EXPECT_EQ(a.element(k).child("x").text(), xs[k]) << k;
    }
    EXPECT_EQ(a.element(2).child("z").intValue(), 5);
    EXPECT_EQ(childNames(d.child("b").element(1)), "x,y,z,");
    EXPECT_EQ(d.child("b").element(1).child("z").intValue(), 5);
    EXPECT_EQ(childNames(d), "a,abcdefgh,abcdefgh1,abcdefgh10,abcdefgh2,b,p,");
    EXPECT_EQ(d.child("abcdefgh10").child("q").text(), "1");
    EXPECT_EQ(childNames(d.child("p")), "position,positionX,positionY,");
    EXPECT_EQ(d.child("p").child("positionY").intValue(), 2);

    ASSERT_TRUE(d.parseMarkup(many));
    ASSERT_EQ(d.children().size(), 600u);
    std::string previous;
    for (const auto& [name, child] : d.children()) {
        EXPECT_LT(previous, name);
        previous = name;
    }
    EXPECT_EQ(d.child("n7").child("v").intValue(), 1);
}

TEST(Markup, AttributesTheSameAsElementsOrEachOther) {
    // An element of an attribute's name is a further occurrence of it.
    Data d;
    ASSERT_TRUE(d.parseMarkup(R"(<r x="1"><x>2</x><x><y/></x></r>)"));
    ASSERT_EQ(d.child("x").count(), 3);
    EXPECT_EQ(d.child("x").element(1).text(), "2");
    EXPECT_TRUE(d.child("x").element(2).has("y"));

    std::string manyAttributes = "<a";
    for (int k = 0; k < 30; ++k) manyAttributes += " k" + std::to_string(k) + "=\"" + std::to_string(k) + "\"";
    const std::string cases[] = {
        R"(<a x="1" y="2" x="3"/>)",
        R"(<a abcdefghij="1" abcdefghik="2" abcdefghij="3"/>)",
        R"(<a x="&lt;" x="2"/>)",
        R"(<r><s><t x="1" x="1"></t></s></r>)",
        manyAttributes + " k17=\"again\"/>",
    };
    for (const std::string& markup : cases) {
        Data bad;
        EXPECT_FALSE(bad.parseMarkup(markup)) << markup;
        EXPECT_TRUE(bad.empty()) << markup;
    }
    ASSERT_TRUE(d.parseMarkup(manyAttributes + "/>"));
    EXPECT_EQ(d.children().size(), 30u);
    EXPECT_EQ(d.child("k29").intValue(), 29);
}

TEST(Markup, TextOnlyElements) {
    Data d;
    ASSERT_TRUE(d.parseMarkup("<r><v>1</v><v> 2 </v><v></v><v>a&amp;b</v><w>a<!--c-->b</w><u>x</u ><e/>"
                              "<l>\n  spaced out  \n</l><v>5</v></r>"));
    const Data& v = d.child("v");
    ASSERT_EQ(v.count(), 5);
    const char* texts[] = {"1", "2", "", "a&b", "5"};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(v.element(k).text(), texts[k]) << k;
    EXPECT_EQ(v.element(1).intValue(), 2);
    EXPECT_EQ(d.child("w").text(), "ab");
    EXPECT_EQ(d.child("u").text(), "x");
    EXPECT_EQ(d.child("l").text(), "spaced out");
    EXPECT_TRUE(d.has("e"));
    for (const char* bad : {"<r><v>1</vv></r>", "<r><v>1</r>", "<r><v>1</v</r>", "<r><v>1<</v></r>"}) {
        EXPECT_FALSE(d.parseMarkup(bad)) << bad;
    }
}

TEST(Markup, LongNamesAndTextsSurviveEditsCopiesAndMoves) {
    // Names and texts past what a string holds in place live on the heap;
    // the sanitizers watch them through copies, moves and removals.
    const std::string longName = "averyveryverylongelementname";
    const std::string longText = "a text longer than any string holds in place";
    Data d;
    ASSERT_TRUE(d.parseMarkup("<r><" + longName + " attributeWithALongName=\"" + longText + "\">" + longText + "</" +
                              longName + "><" + longName + ">second</" + longName +
                              "><s>short</s><anotherlongelementname>x</anotherlongelementname></r>"));
    const Data& node = d.child(longName);
    ASSERT_EQ(node.count(), 2);
    EXPECT_EQ(node.text(), longText);
    EXPECT_EQ(node.child("attributeWithALongName").text(), longText);
    EXPECT_EQ(node.element(1).text(), "second");

    Data copy(d);
    EXPECT_EQ(copy, d);
    Data other;
    other.child("holder").child("x").setText(longText);
    other.child("holder") = std::move(d);  // a whole tree into a node of another
    EXPECT_TRUE(d.empty());
    EXPECT_EQ(other.child("holder").child(longName).element(1).text(), "second");
    other.child("holder").remove(longName);
    other.child("holder").child("s").setText(longText + longText);
    EXPECT_EQ(other.child("holder").child("s").text(), longText + longText);
    copy.child(longName) = other.child("holder");  // a node of another tree
    EXPECT_EQ(copy.child(longName).child("s").text(), longText + longText);
    EXPECT_EQ(copy.child("anotherlongelementname").text(), "x");
}
