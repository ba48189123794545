// Reading saved results: the JSON reader rejects every damaged document.
#include <gtest/gtest.h>

#include <string>

#include "json_reader.h"

namespace {

// The reader takes files from the user (--compare): every cut-short or damaged form of a
// well-formed document is rejected without reading past the end.
TEST(SuiteJson, DamagedDocumentsAreRejected) {
    const std::string good =
        "{\"machine\": {\"processor\": \"K6 \\\"3D\\\"\\u0041\", \"tsc_hz\": null},"
        " \"results\": [{\"program\": \"p\", \"available\": true, \"iterations\": 12,"
        " \"seconds\": {\"median\": 1.5e-1, \"min\": -0.25, \"max\": 3}, \"x\": [false, []]}]}";
    bool ok = false;
    const Json doc = JsonParse(good, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(doc["machine"]["processor"].text, "K6 \"3D\"A");
    EXPECT_EQ(doc["results"].items[0]["seconds"]["median"].number, 0.15);
    EXPECT_EQ(doc["results"].items[0]["seconds"]["min"].number, -0.25);
    EXPECT_EQ(doc["results"].items[0]["x"].items.size(), 2u);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        JsonParse(good.substr(0, cut), &ok);
        EXPECT_FALSE(ok) << "accepted the first " << cut << " bytes";
    }
    for (const char* bad : {"{\"a\": 1, \"a\": 2}", "{\"a\" 1}", "[1, 2,]", "{,}", "[1 2]",
                            "\"tab\there\"", "\"\\x\"", "inf", "nan", "+1", "tru", "nul",
                            "{\"a\": 1}}", "\"\\u12\"", "\"\\u12g4\"", "\"\\u-123\""}) {
        JsonParse(bad, &ok);
        EXPECT_FALSE(ok) << bad;
    }
    std::string deep(40, '[');
    deep += std::string(40, ']');
    JsonParse(deep, &ok);
    EXPECT_FALSE(ok) << "nesting beyond the limit";
}

// A \u escape reads as its character in UTF-8: a label written by another program keeps its
// dashes and accents, and a code point never shrinks to a control byte.
TEST(SuiteJson, UnicodeEscapesReadAsUtf8) {
    const struct {
        const char* json;
        const char* text;
    } cases[] = {
        {"\"K6\\u20132\"", "K6\xe2\x80\x93" "2"},                  // U+2013, not the byte 0x13
        {"\"\\u00e9\\u00E9\"", "\xc3\xa9\xc3\xa9"},                 // either case of hex digits
        {"\"\\u001b[31m\"", "\x1b[31m"},                             // a control stays itself (shown later)
        {"\"\\u009b\"", "\xc2\x9b"},                                 // C1 as its two bytes
        {"\"\\ud83d\\ude00\"", "\xf0\x9f\x98\x80"},                 // a surrogate pair joined
        {"\"\\ud83d.\"", "\xef\xbf\xbd."},                           // a lone high surrogate
        {"\"\\ude00\"", "\xef\xbf\xbd"},                             // a lone low surrogate
        {"\"\\ud83d\\u0041\"", "\xef\xbf\xbd" "A"},                  // a high one and no low one
    };
    for (const auto& c : cases) {
        bool ok = false;
        const Json doc = JsonParse(c.json, &ok);
        EXPECT_TRUE(ok) << c.json;
        EXPECT_EQ(doc.text, c.text) << c.json;
    }
}

}  // namespace
