#include "engine/localisation/CsvTable.h"

#include <gtest/gtest.h>

namespace keld {
namespace {

using Rows = std::map<std::string, std::string>;

TEST(CsvTableTest, Dialect) {
    struct Case {
        const char* name;
        std::string data;
        Rows rows;
    };
    const Case cases[] = {
        {"header only", "key,note,text\n", {}},
        {"header without line end", "key,note,text", {}},
        {"plain row", "k,n,t\nlabel_ok,x,D'accord\n", {{"label_ok", "D'accord"}}},
        {"quoted comma", "k,n,t\na,x,\"one, two\"\n", {{"a", "one, two"}}},
        {"doubled quotes in quotes", "k,n,t\na,x,\"say \"\"hi\"\"\"\n", {{"a", "say \"hi\""}}},
        {"doubled quotes unquoted", "k,n,t\na,x,say \"\"hi\"\"\n", {{"a", "say \"hi\""}}},
        {"single quote unquoted", "k,n,t\na,x,5\" screen\n", {{"a", "5\" screen"}}},
        {"backslash n and t", "k,n,t\na,x,one\\ntwo\\tthree\n", {{"a", "one\ntwo\tthree"}}},
        {"escaped comma", "k,n,t\na,x,one\\, two\n", {{"a", "one, two"}}},
        {"escaped quote in quotes", "k,n,t\na,x,\"a\\\"b\"\n", {{"a", "a\"b"}}},
        {"double backslash keeps the escape", "k,n,t\na,x,a\\\\nb\n", {{"a", "a\nb"}}},
        {"line end inside quotes", "k,n,t\na,x,\"one\ntwo\"\n", {{"a", "one\ntwo"}}},
        {"empty third field", "k,n,t\na,x,\nb,y,B\n", {{"a", ""}, {"b", "B"}}},
        {"empty third field at the end", "k,n,t\na,x,", {{"a", ""}}},
        {"key runs into the next line", "k,n,t\nbroken\nkey,x,T\n", {{"broken\nkey", "T"}}},
        {"four fields", "k,n,t\na,x,A,b,y,B\n", {{"a", "A"}, {"b", "B"}}},
        {"duplicate key", "k,n,t\na,x,first\na,x,second\n", {{"a", "second"}}},
        {"comment rows", "k,n,t\n// a, comment, row\na,x,A\n  // another\n", {{"a", "A"}}},
        {"byte-order mark", "\xEF\xBB\xBFk,n,t\na,x,A\n", {{"a", "A"}}},
        {"carriage returns", "k,n,t\r\na,x,A\r\nb,y,B\rc,z,C", {{"a", "A"}, {"b", "B"}, {"c", "C"}}},
        {"blank lines and indentation", "k,n,t\n\n\n   a,  x,  A\n", {{"a", "A"}}},
        {"quoted header", "\"k,1\",\"n\",\"t\"\na,x,A\n", {{"a", "A"}}},
        {"quoted key", "k,n,t\n\"a\",\"x\",\"A\"\n", {{"a", "A"}}},
        {"utf-8 text", "k,n,t\na,x,Été\n", {{"a", "Été"}}},
        {"backslash at the end", "k,n,t\na,x,A\\", {{"a", "A"}}},
        {"unclosed quote", "k,n,t\na,x,\"open, to the end\n", {{"a", "open, to the end\n"}}},
        {"zero byte", std::string("k,n,t\n//\0x\na,x,A\n", 17), {{std::string("\0x\na", 4), "A"}}},
    };
    for (const Case& c : cases) {
        Rows rows;
        EXPECT_TRUE(readCsvTable(c.data, rows)) << c.name;
        EXPECT_EQ(rows, c.rows) << c.name;
    }
}

TEST(CsvTableTest, DamagedByteOrderMarkRefusesTheTable) {
    for (const char* data : {"\xEF", "\xEFk,n,t\na,x,A\n", "\xEF\xBBk,n,t\na,x,A\n"}) {
        Rows rows;
        EXPECT_FALSE(readCsvTable(data, rows));
        EXPECT_TRUE(rows.empty());
    }
}

}  // namespace
}  // namespace keld
