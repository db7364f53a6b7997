#include "engine/core/string/PathNames.h"

#include <gtest/gtest.h>

#include <string>

using namespace keld;

TEST(PathNames, FileNameParts) {
    struct Case {
        const char* path;
        const char* extension;
        const char* fileName;
        const char* withoutExtension;
    };
    const Case cases[] = {
        {"textures/Hero.PNG", "png", "Hero.PNG", "Hero"},
        {"a/b/sky.pvr.gz", "gz", "sky.pvr.gz", "sky.pvr"},
        {"model", "", "model", "model"},
        {"dir.v2/model", "", "model", "model"},
        {"dir/", "", "", ""},
        {"", "", "", ""},
        {".hidden", "hidden", ".hidden", ""},
        {"name.", "", "name.", "name"},
        {"/abs/file.TXT", "txt", "file.TXT", "file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fileExtensionLowerCase(c.path), c.extension) << c.path;
        EXPECT_EQ(fileNameOfPath(c.path), c.fileName) << c.path;
        EXPECT_EQ(fileNameWithoutExtension(c.path), c.withoutExtension) << c.path;
    }
}

TEST(PathNames, Directories) {
    EXPECT_EQ(ensureTrailingSlash(""), "/");
    EXPECT_EQ(ensureTrailingSlash("docs"), "docs/");
    EXPECT_EQ(ensureTrailingSlash("docs/"), "docs/");

    struct Case {
        const char* path;
        bool absolute;
    };
    const Case cases[] = {
        {"/a", true},     {"/", true},      {"C:/x", true},  {"C:\\x", true}, {"C:", false},
        {"", false},      {"a/b", false},   {"C:x/y", false}, {"C:/", false}, {"\\x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isAbsolutePath(c.path), c.absolute) << c.path;
}

TEST(PathNames, StripVariantTags) {
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"hero@2x.png", "hero.png"},
        {"hero@2x@lq.png", "hero.png"},
        {"sky@ctu.pvr.gz", "sky.pvr.gz"},
        {"tex.pvr", "tex.pvr"},
        {"hero@2x", "hero"},
        {"@4x.png", ".png"},
        {"dir.v1/hero@2x.png", "dir.v1/hero.png"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(stripVariantTags(c.name), c.expected) << c.name;
}

TEST(PathNames, UrlEncode) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"plain-text_1.0~", "plain-text_1.0~"},
        {"a b", "a%20b"},
        {"100%", "100%25"},
        {"%20", "%2520"},
        {"!*'();:@&=+$,/?#[]", "%21%2a%27%28%29%3b%3a%40%26%3d%2b%24%2c%2f%3f%23%5b%5d"},
        {"\xC3\xA4", "\xC3\xA4"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(urlEncode(c.text), c.expected) << c.text;
}

TEST(PathNames, NormaliseUrl) {
    struct Case {
        const char* url;
        bool addScheme;
        bool addWww;
        bool keepQuery;
        const char* expected;
    };
    const Case cases[] = {
        {"example.com/a?b=1", true, false, true, "http://example.com/a?b=1"},
        {"  \thttps://example.com/\r\n", true, false, true, "https://example.com/"},
        {"HTTP://Example.com", true, false, true, "HTTP://Example.com"},
        {"Https://x.org", true, false, true, "Https://x.org"},
        {" ftp.example.com ", true, false, true, "http://ftp.example.com"},
        {"example.com", false, false, true, "example.com"},
        {"http://example.com", true, true, true, "http://www.example.com"},
        {"http://www.example.com", true, true, true, "http://www.example.com"},
        {"example.com/a?b=1", true, false, false, "http://example.com/a"},
        {"", true, false, true, "http://"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normaliseUrl(c.url, c.addScheme, c.addWww, c.keepQuery), c.expected) << c.url;
}

TEST(PathNames, IsValidUrl) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"http://example.com", true},
        {"https://www.example.co.uk/path/page.html?x=1&y=2#top", true},
        {"www.example.com", true},
        {"example.com:8080/x", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"http://192.168.0.1/", true},
        {"http://my-site.example.org", true},
        {"", false},
        {"http://", false},
        {"example", false},
        {"http://example.c", false},
        {"http://exa mple.com", false},
        {"http://example.com/a b", false},
        {"http://-bad.com", false},
        {"http://bad..com", false},
        {"http://example.com:", false},
        {"http://example.com:99999", false},
        {"http://300.1.1.1", false},
        {"javascript:alert(1)", false},
        {"not a url", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isValidURL(c.text), c.valid) << c.text;
}
