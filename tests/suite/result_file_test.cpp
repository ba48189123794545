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
                            "{\"a\": 1}}", "\"\\u12\""}) {
        JsonParse(bad, &ok);
        EXPECT_FALSE(ok) << bad;
    }
    std::string deep(40, '[');
    deep += std::string(40, ']');
    JsonParse(deep, &ok);
    EXPECT_FALSE(ok) << "nesting beyond the limit";
}

}  // namespace
