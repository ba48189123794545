// Reading saved results: the JSON reader rejects every damaged document, and the reader
// of a saved result (what --compare and merge read) refuses one it cannot compare with,
// naming the problem.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "json_reader.h"
#include "processor_model.h"
#include "result_file.h"
#include "saved_result_text.h"
#include "suite_run.h"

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
    // A key given twice is found however it is spelt and however many keys lie between.
    JsonParse("{\"a\": 1, \"\\u0061\": 2}", &ok);
    EXPECT_FALSE(ok) << "a key and its escaped spelling";
    for (int before : {3, 31, 32, 33, 63, 64, 65, 100}) {
        std::string many = "{\"k\": 0";
        for (int i = 0; i < before; ++i) many += ", \"k" + std::to_string(i) + "\": " + std::to_string(i);
        JsonParse(many + "}", &ok);
        EXPECT_TRUE(ok) << before << " distinct keys";
        JsonParse(many + ", \"k\": 1}", &ok);
        EXPECT_FALSE(ok) << "the first key again after " << before << " others";
        JsonParse(many + ", \"k" + std::to_string(before - 1) + "\": 1}", &ok);
        EXPECT_FALSE(ok) << "the last key again after " << before << " others";
    }
    std::string deep(40, '[');
    deep += std::string(40, ']');
    JsonParse(deep, &ok);
    EXPECT_FALSE(ok) << "nesting beyond the limit";
}

// A reader finds every member whatever order it asks in, with nested objects asked between
// and a member asked twice; a missing one reads as null.
TEST(SuiteJson, MembersFoundInAnyOrder) {
    std::string text = "{";
    for (int i = 0; i < 40; ++i) text += "\"k" + std::to_string(i) + "\": {\"v\": " + std::to_string(i) + "}, ";
    text += "\"\\u006Bx\": 99}";  // "kx", escaped
    JsonTape tape;
    ASSERT_TRUE(JsonParseTape(text, &tape));
    const JsonValue doc{&tape, 0};
    const std::vector<int> orders[] = {{0, 1, 2, 39}, {39, 38, 0, 20, 20, 19, 21}, {7, 3, 7, 33, 1}};
    for (const std::vector<int>& order : orders) {
        for (int i : order) {
            const JsonValue member = doc[("k" + std::to_string(i)).c_str()];
            ASSERT_EQ(member.type(), Json::kObject) << "k" << i;
            EXPECT_EQ(member["v"].number(), i);
            EXPECT_EQ(member["w"].type(), Json::kNull);
            EXPECT_EQ(doc["v"].type(), Json::kNull) << "a member of k" << i << " asked of the document";
        }
    }
    EXPECT_EQ(doc["kx"].number(), 99);
    EXPECT_EQ(doc["k40"].type(), Json::kNull);
    EXPECT_EQ(doc["k5"]["v"].number(), 5);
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

// Every number reads as strtod reads it, bit for bit, whether the short path takes it (up
// to 15 digits, a power of ten up to 22) or strtod does: samples, sums of ticks, figures
// at the edges of that path and past them, and numbers followed by what ends them.
TEST(SuiteJson, NumbersReadAsStrtodReadsThem) {
    const char* const numbers[] = {
        "0", "-0", "7", "3.604", "1500066400", "4.4694764701612355", "0.1", "0.3", "2.2250738585072014e-308",
        "123456789012345", "1234567890123456", "999999999999999", "9007199254740993", "1e22", "1e23",
        "1.5e-22", "1.5e-23", "8.5e-1", "3E+2", "6.02214076e23", "0.000000000000000000001", "1e-400",
        "1e400", "12345.678901234", "2600000150.0", "4.832184", "0.0029999998666725685", "123456789012345678901234",
    };
    for (const char* n : numbers) {
        for (const std::string& text : {std::string(n), "[" + std::string(n) + "]", "{\"a\": " + std::string(n) + "}"}) {
            bool ok = false;
            const Json doc = JsonParse(text, &ok);
            ASSERT_TRUE(ok) << text;
            const Json& value = doc.type == Json::kNumber ? doc : doc.type == Json::kArray ? doc.items[0] : doc["a"];
            const double expected = std::strtod(n, nullptr);
            EXPECT_EQ(std::memcmp(&value.number, &expected, sizeof expected), 0)
                << text << ": " << value.number << " against " << expected;
        }
    }
    // Long decimals, as a clock's seconds are written (up to 17 significant digits, and
    // beyond), read as strtod reads them: random digits from a fixed seed, and ties of
    // the last bit made on purpose (an odd 54-bit integer over a power of two, written
    // out in full).
    uint64_t state = 2026;
    auto next = [&state]() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 33;
    };
    std::vector<std::string> decimals;
    for (int i = 0; i < 20000; ++i) {
        std::string digits;
        const int count = 16 + static_cast<int>(next() % 5);  // 16 to 20 digits
        for (int k = 0; k < count; ++k) digits += static_cast<char>('0' + next() % 10);
        const size_t point = 1 + next() % (digits.size() - 1);
        decimals.push_back(digits.substr(0, point) + "." + digits.substr(point));
        decimals.push_back("0." + std::string(next() % 6, '0') + digits);
    }
    for (int k = 1; k <= 20; ++k) {
        // (2^53 + 2j + 1) / 2^k = (2^53 + 2j + 1) * 5^k / 10^k: exactly halfway between two
        // doubles, k decimals long, its digits made by multiplying by 5 by hand.
        std::string digits = std::to_string((1ULL << 53) + 2 * (next() % 1000) + 1);
        for (int i = 0; i < k; ++i) {
            int carry = 0;
            for (size_t at = digits.size(); at-- > 0;) {
                const int d = (digits[at] - '0') * 5 + carry;
                digits[at] = static_cast<char>('0' + d % 10);
                carry = d / 10;
            }
            if (carry) digits.insert(digits.begin(), static_cast<char>('0' + carry));
        }
        decimals.push_back(digits.substr(0, digits.size() - k) + "." + digits.substr(digits.size() - k));
    }
    for (const std::string& n : decimals) {
        bool ok = false;
        const Json doc = JsonParse(n, &ok);
        ASSERT_TRUE(ok) << n;
        const double expected = std::strtod(n.c_str(), nullptr);
        EXPECT_EQ(std::memcmp(&doc.number, &expected, sizeof expected), 0) << n << ": " << doc.number;
    }
    // What is not a JSON number stays refused.
    for (const char* bad : {"01x", ".5", "1e", "1e+", "-", "1.5.2", "- 1"}) {
        bool ok = true;
        JsonParse(bad, &ok);
        EXPECT_FALSE(ok) << bad;
    }
}

// A saved result for a run of bench-x87a-whole: read with its figures, or refused with a
// message naming the problem. (That --compare then ends with exit code 2 before any work
// and writes nothing is in run_command_test.cpp and program_test.cpp.)
TEST(SuiteResultFile, BaseForARunIsReadOrRefusedWithItsProblem) {
    const std::filesystem::path folder = MakeTempFolder();
    const std::string base = (folder / "base.json").string();
    const std::string entry = BaseEntry("bench-x87a-whole", 0.4, 0.5);

    // A good one: every figure as written.
    std::ofstream(base) << BaseJson("K6", BaseEntry("bench-x87a-whole", 0.4, 0.5, "250.5", 3));
    Result good;
    ASSERT_EQ(LoadSavedResult(base, {"bench-x87a-whole"}, &good), "");
    EXPECT_EQ(good.file, base);
    EXPECT_EQ(good.processor, "K6");
    ASSERT_EQ(good.programs.size(), 1u);
    const ProgramResult& p = good.programs[0];
    EXPECT_EQ(p.program, "bench-x87a-whole");
    EXPECT_EQ(p.iterations, 124746207);
    EXPECT_EQ(MeasureSummary(p, kWallTime).median, 0.45);
    EXPECT_EQ(MeasureSummary(p, kWallTime).min, 0.4);
    EXPECT_EQ(MeasureSummary(p, kWallTime).max, 0.5);
    EXPECT_EQ(p.samples[kWallTime], (std::vector<double>{0.4, 0.45, 0.5}));
    // The counter's median per iteration as the file states it: it holds no ticks per run.
    EXPECT_EQ(PerIteration(p, kCounterTicks), 250.5);

    const struct {
        const char* what;
        std::string contents;  // "" leaves the file missing
        const char* message;
    } cases[] = {
        {"missing", "", "cannot read"},
        {"empty", " ", "is not JSON"},
        {"text", "results: fast", "is not JSON"},
        {"cut short", BaseJson("K6", entry).substr(0, 60), "is not JSON"},
        {"trailing garbage", BaseJson("K6", entry) + "x", "is not JSON"},
        {"a list", "[" + entry + "]", "not an object"},
        {"no machine", "{\"results\": [" + entry + "]}", "no \"machine\""},
        {"no results", "{\"machine\": {\"processor\": \"K6\"}}", "no \"results\""},
        {"results not a list", "{\"machine\": {\"processor\": \"K6\"}, \"results\": {}}",
         "no \"results\""},
        {"entry without a name", BaseJson("K6", "{\"available\": true}"), "no \"program\""},
        {"available not a bool", BaseJson("K6", "{\"program\": \"p\", \"available\": 1}"),
         "\"available\""},
        {"seconds as text",
         BaseJson("K6", "{\"program\": \"bench-x87a-whole\", \"available\": true, \"iterations\": 5, "
                        "\"seconds\": \"fast\"}"),
         "\"seconds\" of bench-x87a-whole"},
        {"min above max", BaseJson("K6", BaseEntry("bench-x87a-whole", 0.5, 0.4)), "\"seconds\""},
        {"max beyond the largest double",
         BaseJson("K6", "{\"program\": \"bench-x87a-whole\", \"available\": true, \"iterations\": "
                        "5, \"seconds\": {\"median\": 1, \"min\": 1, \"max\": 1e999}}"),
         "\"seconds\" of bench-x87a-whole"},
        {"iterations beyond 64 bits",
         BaseJson("K6", "{\"program\": \"bench-x87a-whole\", \"available\": true, \"iterations\": "
                        "3e21, \"seconds\": {\"median\": 1, \"min\": 1, \"max\": 1}}"),
         "\"iterations\" of bench-x87a-whole is not a positive number below 2^53"},
        {"ticks as text", BaseJson("K6", BaseEntry("bench-x87a-whole", 0.4, 0.5, "\"many\"")),
         "\"tsc_ticks_per_iteration\""},
        {"samples as text",
         BaseJson("K6", "{\"program\": \"bench-x87a-whole\", \"available\": true, \"iterations\": 5, "
                        "\"seconds\": {\"median\": 1, \"min\": 1, \"max\": 1, \"samples\": \"1\"}}"),
         "\"seconds\" of bench-x87a-whole is not a list"},
        {"a negative sample", BaseJson("K6", BaseEntry("bench-x87a-whole", -0.1, 0.5, "null", 3)),
         "\"seconds\" of bench-x87a-whole"},
        {"a sample of zero",
         BaseJson("K6", "{\"program\": \"bench-x87a-whole\", \"available\": true, \"iterations\": 5, "
                        "\"seconds\": {\"median\": 1, \"min\": 1, \"max\": 1, \"samples\": [1, 0]}}"),
         "\"seconds\" of bench-x87a-whole holds a value that is not a positive number"},
        {"cycles for other runs than the seconds",
         BaseJson("K6", "{\"program\": \"bench-x87a-whole\", \"available\": true, \"iterations\": 5, "
                        "\"seconds\": {\"median\": 1, \"min\": 1, \"max\": 1, \"samples\": [1, 1]}, "
                        "\"cycles\": {\"samples\": [4e8]}, \"cycles_per_iteration\": 8e7}"),
         "\"cycles\" of bench-x87a-whole holds another number of runs than \"seconds\""},
        {"cycles per iteration as text",
         BaseJson("K6", "{\"program\": \"bench-x87a-whole\", \"available\": true, \"iterations\": 5, "
                        "\"seconds\": {\"median\": 1, \"min\": 1, \"max\": 1}, \"cycles_per_iteration\": \"4\"}"),
         "\"cycles_per_iteration\" of bench-x87a-whole is neither a positive number nor null"},
        {"no shared program", BaseJson("K6", BaseEntry("bench-x87a-detail", 1, 2)),
         "shares no program with this run (base: bench-x87a-detail; this run: bench-x87a-whole)"},
        {"nothing timed",
         BaseJson("K6", "{\"program\": \"bench-x87a-whole\", \"available\": false}"),
         "shares no program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(base);
        if (!c.contents.empty()) std::ofstream(base) << c.contents;
        Result saved;
        const std::string error = LoadSavedResult(base, {"bench-x87a-whole"}, &saved);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // The message names the file.
        EXPECT_NE(error.find("'" + base + "'"), std::string::npos) << error;
    }
    std::filesystem::remove_all(folder);
}

// The processor's identity from the file's "cpuid": the cache size and the brand index,
// which files of earlier versions lack, are read only as small whole numbers; anything else
// (another person's file) leaves them unknown, and the model is then named ambiguously.
TEST(SuiteResultFile, CpuidCacheSizeAndBrandIndexReadOnlyAsSmallWholeNumbers) {
    const std::filesystem::path folder = MakeTempFolder();
    const std::string path = (folder / "k6.json").string();
    const struct {
        const char* what;
        const char* extra;  // after "brand" in "cpuid"
        int l2_kb, brand_index;
        const char* model;
    } cases[] = {
        {"both", ", \"l2_kb\": 128, \"brand_index\": 0", 128, 0, "K6-2+"},
        {"a file of an earlier version", "", -1, -1, "K6-2+ or K6-III+"},
        {"nulls", ", \"l2_kb\": null, \"brand_index\": null", -1, -1, "K6-2+ or K6-III+"},
        {"text", ", \"l2_kb\": \"256\", \"brand_index\": \"4\"", -1, -1, "K6-2+ or K6-III+"},
        {"negative", ", \"l2_kb\": -256, \"brand_index\": -1", -1, -1, "K6-2+ or K6-III+"},
        {"fractions", ", \"l2_kb\": 255.5, \"brand_index\": 0.5", -1, -1, "K6-2+ or K6-III+"},
        {"huge", ", \"l2_kb\": 1e300, \"brand_index\": 1e300", -1, -1, "K6-2+ or K6-III+"},
        {"brand index beyond a byte", ", \"l2_kb\": 256, \"brand_index\": 256", 256, -1, "K6-III+"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path) << "{\"machine\": {\"processor\": \"AMD-K6(tm)-III Processor\", "
                               "\"cpuid\": {\"vendor\": \"AuthenticAMD\", \"family\": 5, "
                               "\"model\": 13, \"stepping\": 4, \"brand\": "
                               "\"AMD-K6(tm)-III Processor\""
                            << c.extra << "}}, \"results\": ["
                            << BaseEntry("bench-x87a-whole", 0.4, 0.5) << "]}";
        Result read;
        ASSERT_EQ(LoadResultFile(path, &read), "");
        EXPECT_EQ(read.cpu.family, 5);
        EXPECT_EQ(read.cpu.model, 13);
        EXPECT_EQ(read.cpu.l2_kb, c.l2_kb);
        EXPECT_EQ(read.cpu.brand_index, c.brand_index);
        EXPECT_EQ(ProcessorModelName(read.cpu), c.model);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
