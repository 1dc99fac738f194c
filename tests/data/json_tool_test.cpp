/*
 * Pins down how JsonTool reads, writes and loads JSON, by comparing its answers with exact
 * expected values. Getter tests parse one text and read it with defaults that show whether a
 * member was really found. Text tests build documents in memory and compare the compact output
 * byte for byte, and the parse tests feed output back in or cross the size at which the reader
 * changes. Load tests go through the process-wide file search paths, so their fixture saves those
 * paths before a test and puts them back afterwards.
 */
#include "data/json_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/file_utils.h"

namespace quorvane {
namespace {

// The length comes from strlen, so a text given here cannot hold a raw NUL byte. A parse error is
// recorded as a failure but does not stop the caller, which still gets the document back.
rapidjson::Document parse(const char* text) {
    rapidjson::Document doc;
    JsonTool::parse(doc, text, std::strlen(text));
    EXPECT_FALSE(doc.HasParseError()) << text;
    return doc;
}

// One member of each JSON kind, read by every getter. The defaults are chosen so that a
// default answer can never be mistaken for a read value.
constexpr int kInt = -99;
constexpr int64_t kInt64 = -99;
constexpr double kDouble = -9.5;
constexpr float kFloat = 1.0f;
const char* const kText = "fallback";

// One row is one member name and the answer expected from each getter. Where a getter should
// refuse the member, the row holds that getter's default constant.
struct GetterCase {
    const char* member;
    int asInt;
    int64_t asInt64;
    int asBool;  // -1: the default (checked with both defaults)
    const char* asString;
    double asDouble;
    float asFloat;
};

// The spelling of a number decides its kind: 7 is an integer, while 7.0 and 1e2 are doubles
// although their values are whole. The nested "int" members and the 7 inside the array check that
// getters do not look inside a container.
const char* const kAllKinds = R"({
  "int": 7, "negative": -3, "fraction": 12.5, "integral_fraction": 7.0, "exponent": 1e2,
  "zero": 0, "zero_fraction": 0.0, "beyond_int": 4294967296, "beyond_int64": 18446744073709551615,
  "huge": 1e300, "beyond_float": 1e39, "beyond_64_bits": 18446744073709551616,
  "below_64_bits": -9223372036854775809, "beyond_64_bits_written_as_a_double": 18446744073709551616.0,
  "below_the_smallest_double": -1e-400, "beyond_double": 1.8e308, "far_beyond_double": -8e308,
  "text": "7", "true": true, "false": false, "null": null, "object": {"int": 7},
  "array": [7]
})";

// Integer getters accept numbers without fraction or exponent that fit their type, and GetDouble
// accepts those written with one. GetFloat takes both kinds, but gives its default for zero and
// for values outside the float range. So 7 reads as 7, 7, kDouble and 7.0f, while 7.0 reads as
// kInt, kInt64, 7.0 and 7.0f. 4294967296 is 2 to the 32nd, too big for an int but fine for an
// int64_t.
const GetterCase kGetterCases[] = {
    {"int", 7, 7, -1, kText, kDouble, 7.0f},
    {"negative", -3, -3, -1, kText, kDouble, -3.0f},
    {"fraction", kInt, kInt64, -1, kText, 12.5, 12.5f},
    {"integral_fraction", kInt, kInt64, -1, kText, 7.0, 7.0f},
    {"exponent", kInt, kInt64, -1, kText, 100.0, 100.0f},
    {"zero", 0, 0, -1, kText, kDouble, kFloat},
    {"zero_fraction", kInt, kInt64, -1, kText, 0.0, kFloat},
    {"beyond_int", kInt, 4294967296LL, -1, kText, kDouble, 4294967296.0f},
    {"beyond_int64", kInt, kInt64, -1, kText, kDouble, 18446744073709551615.0f},
    {"huge", kInt, kInt64, -1, kText, 1e300, kFloat},
    {"beyond_float", kInt, kInt64, -1, kText, 1e39, kFloat},
    {"beyond_64_bits_written_as_a_double", kInt, kInt64, -1, kText, 18446744073709551616.0, 18446744073709551616.0f},
    {"below_the_smallest_double", kInt, kInt64, -1, kText, -0.0, kFloat},
    {"beyond_64_bits", kInt, kInt64, -1, kText, kDouble, kFloat},
    {"below_64_bits", kInt, kInt64, -1, kText, kDouble, kFloat},
    {"beyond_double", kInt, kInt64, -1, kText, kDouble, kFloat},
    {"far_beyond_double", kInt, kInt64, -1, kText, kDouble, kFloat},
    {"text", kInt, kInt64, -1, "7", kDouble, kFloat},
    {"true", kInt, kInt64, 1, kText, kDouble, kFloat},
    {"false", kInt, kInt64, 0, kText, kDouble, kFloat},
    {"null", kInt, kInt64, -1, kText, kDouble, kFloat},
    {"object", kInt, kInt64, -1, kText, kDouble, kFloat},
    {"array", kInt, kInt64, -1, kText, kDouble, kFloat},
    {"missing", kInt, kInt64, -1, kText, kDouble, kFloat},
    {"in", kInt, kInt64, -1, kText, kDouble, kFloat},  // a prefix of a name is not the name
};

// Runs every row against one parsed document, so a new JSON kind needs a member in kAllKinds and a
// row in kGetterCases, not new test code.
TEST(JsonGetters, EachGetterAgainstEachJsonKind) {
    const rapidjson::Document doc = parse(kAllKinds);
    for (const GetterCase& c : kGetterCases) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(JsonTool::GetInt(doc, c.member, kInt), c.asInt);
        EXPECT_EQ(JsonTool::GetInt64(doc, c.member, kInt64), c.asInt64);
        // A bool has no third value to use as a telltale default. Reading with both defaults and
        // getting each one back shows that the member was refused.
        if (c.asBool < 0) {
            EXPECT_FALSE(JsonTool::GetBool(doc, c.member, false));
            EXPECT_TRUE(JsonTool::GetBool(doc, c.member, true));
        } else {
            // A real true or false must win over either default, so both reads have to agree.
            EXPECT_EQ(JsonTool::GetBool(doc, c.member, false), c.asBool == 1);
            EXPECT_EQ(JsonTool::GetBool(doc, c.member, true), c.asBool == 1);
        }
        EXPECT_EQ(JsonTool::GetString(doc, c.member, kText), c.asString);
        // The comparison is exact, with no tolerance, so 1e300 must parse to the same double the
        // compiler makes of it. The sign of the -0.0 row is not checked here, because -0.0 equals
        // 0.0.
        EXPECT_EQ(JsonTool::GetDouble(doc, c.member, kDouble), c.asDouble);
        EXPECT_EQ(JsonTool::GetFloat(doc, c.member, kFloat), c.asFloat);
    }
}

// RapidJSON's member lookup asserts that its value is an object, so a getter has to check the
// host's kind before searching it. The string host even equals the name being looked for and must
// still give the default.
TEST(JsonGetters, HostThatIsNotAnObjectHasNoMembers) {
    for (const char* text : {"[7]", "7", "null", "\"int\"", "true"}) {
        SCOPED_TRACE(text);
        const rapidjson::Document doc = parse(text);
        EXPECT_EQ(JsonTool::GetInt(doc, "int", kInt), kInt);
        EXPECT_EQ(JsonTool::GetInt64(doc, "int", kInt64), kInt64);
        EXPECT_TRUE(JsonTool::GetBool(doc, "int", true));
        EXPECT_EQ(JsonTool::GetString(doc, "int", kText), kText);
        EXPECT_EQ(JsonTool::GetDouble(doc, "int", kDouble), kDouble);
        EXPECT_EQ(JsonTool::GetFloat(doc, "int", kFloat), kFloat);
    }
    // What a document holds after a failed parse.
    rapidjson::Document failed;
    // RapidJSON's own Parse is used because the helper above would record a test failure for this
    // unfinished text.
    failed.Parse("{\"int\": 7,");
    ASSERT_TRUE(failed.HasParseError());
    EXPECT_EQ(JsonTool::GetInt(failed, "int", kInt), kInt);
}

// RapidJSON keeps both members when a name is repeated, so which one counts depends on the lookup.
// The first match settles the answer even when its kind is wrong.
TEST(JsonGetters, FirstOfTwoMembersWithOneNameCounts) {
    const rapidjson::Document doc = parse(R"({"a": 1, "a": 2, "b": "x", "b": 3})");
    EXPECT_EQ(JsonTool::GetInt(doc, "a", kInt), 1);
    // The first "b" is a text, so an integer read gives the default rather than the later 3.
    EXPECT_EQ(JsonTool::GetInt(doc, "b", kInt), kInt);
}

// In the raw literal the NUL is a six-character escape, so strlen in the helper still sees the
// whole text. Only the decoded value holds the NUL: five characters, of which GetString returns
// the first two.
TEST(JsonGetters, StringEndsAtItsFirstNul) {
    const rapidjson::Document doc = parse(R"({"name": "ab\u0000cd", "empty": ""})");
    EXPECT_EQ(JsonTool::GetString(doc, "name", kText), "ab");
    EXPECT_EQ(JsonTool::GetString(doc, "empty", kText), "");
}

TEST(JsonGetters, NameIsComparedByLengthAndBytes) {
    rapidjson::Document doc;
    doc.SetObject();
    // A member name holding a NUL is not the name cut at the NUL.
    rapidjson::Value key("a\0b", 3, doc.GetAllocator());
    rapidjson::Value five(5);
    doc.AddMember(key, five, doc.GetAllocator());
    // The plain "a" is added second on purpose. A lookup that stopped comparing at a NUL would
    // match the three-byte key first and answer 5 instead of 6.
    doc.AddMember("a", 6, doc.GetAllocator());
    EXPECT_EQ(JsonTool::GetInt(doc, std::string_view("a\0b", 3), kInt), 5);
    EXPECT_EQ(JsonTool::GetInt(doc, "a", kInt), 6);
}

// --- compact text ----------------------------------------------------------------------------

TEST(JsonText, CompactTextKeepsMemberOrderAndWritesNoWhiteSpace) {
    rapidjson::Document doc;
    doc.SetObject();
    auto& alloc = doc.GetAllocator();
    doc.AddMember("state", 1, alloc);
    doc.AddMember("index", -2, alloc);
    doc.AddMember("whole", 12.0, alloc);
    doc.AddMember("zero", 0.0, alloc);
    doc.AddMember("half", 160.5, alloc);
    doc.AddMember("tiny", 1e-7, alloc);
    doc.AddMember("big", 1e21, alloc);
    doc.AddMember("flag", true, alloc);
    doc.AddMember("none", rapidjson::Value(), alloc);
    rapidjson::Value list(rapidjson::kArrayType);
    list.PushBack(3, alloc).PushBack(false, alloc).PushBack(rapidjson::Value(rapidjson::kObjectType), alloc);
    // AddMember and PushBack move the values they are given, so list is null after this call and
    // must not be reused.
    doc.AddMember("list", list, alloc);
    // Doubles stay recognisable as doubles: 12.0 is written with its ".0", and very small or large
    // values use an exponent. Dropping the ".0" would turn the member into an integer on the next
    // read, and GetDouble would then give its default.
    EXPECT_EQ(JsonTool::valueToString(doc),
              R"({"state":1,"index":-2,"whole":12.0,"zero":0.0,"half":160.5,"tiny":1e-7,"big":1e21,)"
              R"("flag":true,"none":null,"list":[3,false,{}]})");
    EXPECT_EQ(JsonTool::docToString(doc), JsonTool::valueToString(doc));
}

TEST(JsonText, StringsEscapeQuotesBackslashesAndControlsOnly) {
    rapidjson::Document doc;
    doc.SetObject();
    const std::string text = "q\"b\\s/\n\t\r\b\f\x01\x1f\xc3\xa9";
    doc.AddMember("t", rapidjson::Value(text.c_str(), doc.GetAllocator()), doc.GetAllocator());
    EXPECT_EQ(JsonTool::valueToString(doc), "{\"t\":\"q\\\"b\\\\s/\\n\\t\\r\\b\\f\\u0001\\u001F\xc3\xa9\"}");
}

TEST(JsonText, NumberThatCannotBeWrittenGivesNoTextRatherThanATruncatedOne) {
    // JSON has no spelling for NaN or infinity. The good "state" member comes first, so a writer
    // that merely stopped at the bad number would leave a beginning such as {"state":1 behind; the
    // empty result shows that it is dropped.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        rapidjson::Document doc;
        doc.SetObject();
        doc.AddMember("state", 1, doc.GetAllocator());
        doc.AddMember("end", bad, doc.GetAllocator());
        EXPECT_EQ(JsonTool::valueToString(doc), "");
    }
}

TEST(JsonParse, ShortAndLongTextsAcceptTheSameGrammar) {
    // 1024 levels make 2048 bytes (the recursive reader); one level more makes 2050 (the other).
    for (size_t depth : {1024u, 1025u, 100000u}) {
        SCOPED_TRACE(depth);
        const std::string nested = std::string(depth, '[') + std::string(depth, ']');
        rapidjson::Document doc;
        JsonTool::parse(doc, nested.data(), nested.size());
        EXPECT_FALSE(doc.HasParseError());
        EXPECT_TRUE(doc.IsArray());
        // Doubling the openers gives the same byte count as the balanced text, so for each depth
        // the unclosed text is as long as the one just accepted, for example 2048 bytes at depth
        // 1024.
        const std::string open = std::string(depth * 2, '[');
        JsonTool::parse(doc, open.data(), open.size());
        EXPECT_TRUE(doc.HasParseError());
        const std::string trailing = nested + ",";
        JsonTool::parse(doc, trailing.data(), trailing.size());
        EXPECT_TRUE(doc.HasParseError());
    }
}

// The whole text is the value: bytes after it that are not white space, a NUL byte anywhere,
// and a byte-order mark cut short all make a bad text, for short texts and for long ones.
TEST(JsonParse, WholeTextIsReadAndANulByteIsNoEnd) {
    using namespace std::string_literals;
    const std::string padding(3000, ' ');  // takes the text past the short reader's limit
    struct TextCase {
        std::string text;
        bool good;
    };
    // The s suffix keeps embedded NUL bytes in the string. A plain literal converted to
    // std::string would be cut at the first one, turning the bad "123\0" into the good "123".
    const TextCase cases[] = {
        {"123"s, true},
        {"123\0"s, false},
        {"123\0junk"s, false},
        {"{}\0{}"s, false},
        {"[\"a\0b\"]"s, false},
        {"\0"s, false},
        {"\xEF\xBB\xBF{}"s, true},
        {"\xEF\xBB{}"s, false},
        {"\xEF{}"s, false},
        {"{} \t\r\n"s, true},
        {"{}\x01"s, false},
    };
    for (const TextCase& c : cases) {
        // The bare text stays within the short reader's limit, while 3000 spaces before or after
        // it push it to the long one. White space around a value is allowed, so padding should not
        // change the verdict, apart from the byte-order mark handled below.
        for (const std::string& text : {c.text, c.text + padding, padding + c.text}) {
            SCOPED_TRACE(::testing::PrintToString(text.substr(0, 12)) + " of " + std::to_string(text.size()));
            rapidjson::Document doc;
            JsonTool::parse(doc, text.data(), text.size());
            // A leading mark followed by padding is still a whole mark; padding before it is not.
            const bool markAfterPadding = text.size() > c.text.size() && text.compare(0, 3, "   ") == 0 &&
                                          c.text.compare(0, 1, "\xEF") == 0;
            EXPECT_EQ(!doc.HasParseError(), c.good && !markAfterPadding);
        }
    }
}

// Every finite double written by the writer reads back as the very same double.
TEST(JsonParse, NumbersReadBackAsExactlyTheDoublesWritten) {
    // The fixed list covers the edges of the format: the smallest subnormal, the smallest normal
    // and the largest double, negative zero, and values whose shortest decimal form is hard to
    // round correctly.
    std::vector<double> numbers = {0.30000000000000004, 0.1 + 0.2,  0.1 * 3, 1.0 / 3.0,  5e-324,
                                   2.2250738585072014e-308,         1.7976931348623157e308, -0.0, 1e23,
                                   9007199254740993.0,              1700000000.123456789};
    uint64_t bits = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 20000; ++i) {
        // Three xorshift steps make the next bit pattern. The start value is fixed, so a failing
        // number turns up again on every run, and it must not be zero, because zero would only
        // ever produce zero.
        bits ^= bits << 13;
        bits ^= bits >> 7;
        bits ^= bits << 17;
        double number = 0;
        std::memcpy(&number, &bits, sizeof(number));
        // Random bits can also form NaN or infinity, which valueToString answers with no text, so
        // those patterns are left out.
        if (std::isfinite(number)) numbers.push_back(number);
    }
    for (double number : numbers) {
        rapidjson::Document written;
        written.SetArray();
        written.PushBack(number, written.GetAllocator());
        const std::string text = JsonTool::valueToString(written);
        rapidjson::Document read;
        JsonTool::parse(read, text.data(), text.size());
        ASSERT_FALSE(read.HasParseError()) << text;
        // A whole value such as 1e23 must come back as a double and not as an integer kind, or
        // GetDouble on it would refuse it.
        ASSERT_TRUE(read[0].IsDouble()) << text;
        const double back = read[0].GetDouble();
        // Comparing bytes also catches a lost sign, since -0.0 and 0.0 are equal under == but
        // differ in one bit.
        ASSERT_EQ(std::memcmp(&back, &number, sizeof(back)), 0) << text;
    }
}

// Writing has no depth limit of its own: what the reader accepts is written back.
TEST(JsonText, DeeplyNestedValueIsWrittenWithoutExhaustingTheStack) {
    const size_t depth = 100000;
    // The text is already in compact form, so the written result can be compared with it directly.
    // The object in the middle puts every JSON kind at the deepest level.
    const std::string text = std::string(depth, '[') + "{\"a\":[1,2.5,\"x\",null,true,false,{}]}" + std::string(depth, ']');
    rapidjson::Document doc;
    JsonTool::parse(doc, text.data(), text.size());
    ASSERT_FALSE(doc.HasParseError());
    EXPECT_EQ(JsonTool::valueToString(doc), text);
    // A number that cannot be written deep down still gives no text at all.
    rapidjson::Value* innermost = &doc;
    while (innermost->IsArray()) innermost = &(*innermost)[0];
    (*innermost)["a"][1].SetDouble(std::numeric_limits<double>::infinity());
    EXPECT_EQ(JsonTool::valueToString(doc), "");
}

// --- loading assets --------------------------------------------------------------------------

class JsonLoad : public ::testing::Test {
protected:
    // The file utilities are one shared instance, so a test that replaces the search paths would
    // otherwise change how later tests find their files.
    void SetUp() override { saved_ = engine::FileUtils::getInstance().getSearchPaths(); }
    void TearDown() override { engine::FileUtils::getInstance().setSearchPaths(saved_); }

    static std::string fixture(const char* name) { return std::string(GLIMWICK_TEST_DIR "/data/fixtures/") + name; }

    std::vector<std::string> saved_;
};

// A file that cannot be found leaves the document alone, both when it is fresh and when it already
// holds content. The malformed case below behaves differently.
TEST_F(JsonLoad, MissingFileAnswersFalseAndLeavesTheDocument) {
    rapidjson::Document doc;
    EXPECT_FALSE(JsonTool::loadJson(fixture("no_such_file.json"), doc));
    EXPECT_TRUE(doc.IsNull());
    EXPECT_FALSE(doc.HasParseError());

    doc.Parse(R"({"kept": 1})");
    EXPECT_FALSE(JsonTool::loadJson("data/no_such_file.json", doc));
    EXPECT_EQ(JsonTool::GetInt(doc, "kept", 0), 1);
}

TEST_F(JsonLoad, MalformedFileAnswersFalseAndLeavesANullDocument) {
    for (const char* name : {"trailing_comma.json", "two_values.json", "comment.json", "truncated.json"}) {
        SCOPED_TRACE(name);
        rapidjson::Document doc;
        // Old content is put in first to show that a failed parse discards it. Unlike after a
        // missing file, the document ends up null with its parse error set, so a caller cannot go
        // on using the previous data.
        doc.Parse(R"({"name": "stale"})");
        EXPECT_FALSE(JsonTool::loadJson(fixture(name), doc));
        EXPECT_TRUE(doc.HasParseError());
        EXPECT_TRUE(doc.IsNull());
        EXPECT_EQ(JsonTool::GetString(doc, "name", "none"), "none");
    }
}

TEST_F(JsonLoad, GoodFileLoadsThroughTheSearchPaths) {
    engine::FileUtils::getInstance().setSearchPaths({GLIMWICK_TEST_DIR "/data/fixtures"});
    rapidjson::Document doc;
    // The bare file name resolves only through the search path set above. The assertion is fatal
    // because the reads below mean nothing without a loaded document.
    ASSERT_TRUE(JsonTool::loadJson("good.json", doc));
    EXPECT_EQ(JsonTool::GetString(doc, "name", ""), "daisy");
    EXPECT_EQ(JsonTool::GetInt(doc, "count", 0), 3);
    EXPECT_EQ(JsonTool::GetFloat(doc, "price", 0.0f), 2.5f);
    EXPECT_TRUE(JsonTool::GetBool(doc, "on", false));
    EXPECT_EQ(JsonTool::valueToString(doc), R"({"name":"daisy","count":3,"price":2.5,"on":true})");
}

TEST_F(JsonLoad, FileWithBytesAfterItsValueOrAPartialMarkDoesNotLoad) {
    using namespace std::string_literals;
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "json_load_whole";
    std::filesystem::create_directories(dir);
    for (const std::string& bytes : {"123\0"s, "{}\0{\"a\":1}"s, "\xEF\xBB{}"s}) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        const std::string path = (dir / "whole.json").string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before loadJson opens it. Binary mode keeps the bytes exact, and truncation
        // clears what the previous round wrote.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        rapidjson::Document doc;
        EXPECT_FALSE(JsonTool::loadJson(path, doc));
        EXPECT_TRUE(doc.IsNull());
    }
    const std::string good = (dir / "marked.json").string();
    // The counterpart that must load: a complete three-byte mark in front and a newline, which is
    // white space, after the value.
    std::ofstream(good, std::ios::binary | std::ios::trunc) << "\xEF\xBB\xBF{\"a\":1}\n";
    rapidjson::Document doc;
    EXPECT_TRUE(JsonTool::loadJson(good, doc));
    EXPECT_EQ(JsonTool::GetInt(doc, "a", 0), 1);
}

}  // namespace
}  // namespace quorvane
