#include "data/json_tool.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/file_utils.h"

namespace quorvane {

namespace {

// A text of known length as the reader's input. The library's own memory stream reads a NUL
// byte as the end of the text (so "123" NUL "junk" parses) and skips a partial byte-order
// mark; here the text ends only at its length, and a NUL byte inside it reads as a control
// character, which no JSON text holds outside a string nor unescaped inside one.
class TextStream {
public:
    using Ch = char;
    TextStream(const char* text, size_t length) : begin_(text), current_(text), end_(text + length) {}

    Ch Peek() const { return current_ == end_ ? '\0' : visible(*current_); }
    Ch Take() { return current_ == end_ ? '\0' : visible(*current_++); }
    size_t Tell() const { return static_cast<size_t>(current_ - begin_); }

    // The reader never writes into its input stream unless it parses in place.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    size_t PutEnd(Ch*) { return 0; }

private:
    static Ch visible(Ch c) { return c == '\0' ? '\x01' : c; }

    const char* begin_;
    const char* current_;
    const char* end_;
};

// Builds the document from the reader's events, converting each number from its literal: the
// library's own conversion either drifts in the last digit or, at full precision, answers a wrong
// finite value for literals beyond the largest double. A number that no getter can answer (an
// integer beyond 64 bits, a literal beyond the largest double) becomes null, so that every getter
// gives its default and the value can still be written back.
class NumberReadingHandler {
public:
    explicit NumberReadingHandler(rapidjson::Document& doc) : doc_(doc) {}

    bool Null() { return doc_.Null(); }
    bool Bool(bool b) { return doc_.Bool(b); }
    bool Int(int i) { return doc_.Int(i); }
    bool Uint(unsigned u) { return doc_.Uint(u); }
    bool Int64(int64_t i) { return doc_.Int64(i); }
    bool Uint64(uint64_t u) { return doc_.Uint64(u); }
    bool Double(double d) { return doc_.Double(d); }
    bool String(const char* text, rapidjson::SizeType length, bool copy) { return doc_.String(text, length, copy); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return doc_.Key(text, length, copy); }
    bool StartObject() { return doc_.StartObject(); }
    bool EndObject(rapidjson::SizeType members) { return doc_.EndObject(members); }
    bool StartArray() { return doc_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return doc_.EndArray(elements); }

    // The reader has checked the literal's grammar.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        const char* end = text + length;
        if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
            if (text[0] == '-') {
                int64_t number = 0;
                if (std::from_chars(text, end, number).ec == std::errc()) return doc_.Int64(number);
            } else {
                uint64_t number = 0;
                if (std::from_chars(text, end, number).ec == std::errc()) return doc_.Uint64(number);
            }
            return doc_.Null();
        }
        double number = 0;
        const std::from_chars_result read = std::from_chars(text, end, number);
        // Beyond the largest double; a literal below the smallest one reads as the nearest double.
        if (read.ec == std::errc::result_out_of_range) {
            if (!isTiny(text, end)) return doc_.Null();
            number = text[0] == '-' ? -0.0 : 0.0;
        }
        return doc_.Double(number);
    }

private:
    // Whether an out-of-range literal is one that underflows (its exponent is negative).
    static bool isTiny(const char* text, const char* end) {
        const char* e = std::find_if(text, end, [](char c) { return c == 'e' || c == 'E'; });
        return e != end && e + 1 != end && e[1] == '-';
    }

    rapidjson::Document& doc_;
};

template <class Writer>
bool writeScalar(Writer& writer, const rapidjson::Value& value) {
    switch (value.GetType()) {
        case rapidjson::kNullType:
            return writer.Null();
        case rapidjson::kFalseType:
            return writer.Bool(false);
        case rapidjson::kTrueType:
            return writer.Bool(true);
        case rapidjson::kStringType:
            return writer.String(value.GetString(), value.GetStringLength());
        case rapidjson::kNumberType:
            if (value.IsDouble()) return writer.Double(value.GetDouble());
            if (value.IsInt()) return writer.Int(value.GetInt());
            if (value.IsUint()) return writer.Uint(value.GetUint());
            if (value.IsInt64()) return writer.Int64(value.GetInt64());
            return writer.Uint64(value.GetUint64());
        default:
            return false;
    }
}

}  // namespace

const rapidjson::Value* JsonTool::findMember(const rapidjson::Value& value, std::string_view name) {
    if (!value.IsObject()) return nullptr;
    for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
        const rapidjson::Value& key = it->name;
        if (key.GetStringLength() == name.size() && std::memcmp(key.GetString(), name.data(), name.size()) == 0) {
            return &it->value;
        }
    }
    return nullptr;
}

int JsonTool::GetInt(const rapidjson::Value& value, std::string_view name, int fallback) {
    const rapidjson::Value* member = findMember(value, name);
    return member && member->IsInt() ? member->GetInt() : fallback;
}

int64_t JsonTool::GetInt64(const rapidjson::Value& value, std::string_view name, int64_t fallback) {
    const rapidjson::Value* member = findMember(value, name);
    return member && member->IsInt64() ? member->GetInt64() : fallback;
}

bool JsonTool::GetBool(const rapidjson::Value& value, std::string_view name, bool fallback) {
    const rapidjson::Value* member = findMember(value, name);
    return member && member->IsBool() ? member->GetBool() : fallback;
}

std::string JsonTool::GetString(const rapidjson::Value& value, std::string_view name, const std::string& fallback) {
    const rapidjson::Value* member = findMember(value, name);
    return member && member->IsString() ? std::string(member->GetString()) : fallback;
}

double JsonTool::GetDouble(const rapidjson::Value& value, std::string_view name, double fallback) {
    const rapidjson::Value* member = findMember(value, name);
    return member && member->IsDouble() ? member->GetDouble() : fallback;
}

float JsonTool::GetFloat(const rapidjson::Value& value, std::string_view name, float fallback) {
    const rapidjson::Value* member = findMember(value, name);
    if (!member || !member->IsNumber()) return fallback;
    // Beyond the float range there is no float to answer (and the conversion would be undefined).
    const double wide = member->GetDouble();
    if (!(std::fabs(wide) <= std::numeric_limits<float>::max())) return fallback;
    const float number = static_cast<float>(wide);
    return number != 0.0f ? number : fallback;
}

void JsonTool::parse(rapidjson::Document& doc, const char* text, size_t length) {
    // A whole byte-order mark is no part of the text; a partial one is a bad text.
    if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
        text += 3;
        length -= 3;
    }
    // The recursive reader nests one call per level, so its depth is bounded by the length.
    // Short texts (every save record) take it; longer ones the iterative reader, which accepts
    // the same texts but keeps its stack on the heap.
    constexpr size_t kRecursiveLimit = 2048;
    const bool iterative = length > kRecursiveLimit;
    // Clears the error of an earlier parse, which building from events would leave in place.
    TextStream null("null", 4);
    doc.ParseStream<0, rapidjson::UTF8<>>(null);
    bool parsed = false;
    auto build = [&](rapidjson::Document& target) {
        TextStream stream(text, length);
        rapidjson::Reader reader;
        NumberReadingHandler handler(target);
        constexpr unsigned kFlags = rapidjson::kParseNumbersAsStringsFlag;
        const rapidjson::ParseResult result =
            iterative ? reader.Parse<kFlags | rapidjson::kParseIterativeFlag>(stream, handler)
                      : reader.Parse<kFlags>(stream, handler);
        parsed = !result.IsError();
        return parsed;
    };
    doc.Populate(build);
    if (parsed) return;
    // A bad text: the document's own parse of it records the same error and leaves the
    // document as a failed parse does. Numbers do not change the grammar, so it fails too.
    TextStream stream(text, length);
    if (iterative) {
        doc.ParseStream<rapidjson::kParseIterativeFlag, rapidjson::UTF8<>>(stream);
    } else {
        doc.ParseStream<0, rapidjson::UTF8<>>(stream);
    }
    if (!doc.HasParseError()) {
        TextStream nothing("", 0);
        doc.ParseStream<0, rapidjson::UTF8<>>(nothing);
    }
}

bool JsonTool::loadJson(const std::string& path, rapidjson::Document& doc) {
    const engine::FileUtils& files = engine::FileUtils::getInstance();
    if (!files.isFileExist(path)) return false;
    std::string text;
    if (!files.readText(path, text)) return false;
    parse(doc, text.data(), text.size());
    if (doc.HasParseError()) {
        // The reader leaves the old root in place on an error; a failed load must not look loaded.
        doc.SetNull();
        return false;
    }
    return true;
}

std::string JsonTool::valueToString(const rapidjson::Value& value) {
    // Written with a stack of open containers on the heap: a value as deep as the iterative
    // reader accepts must not exhaust the call stack on the way out.
    struct Open {
        const rapidjson::Value* container;
        rapidjson::SizeType next;
    };
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    std::vector<Open> open;
    const rapidjson::Value* pending = &value;
    while (true) {
        if (pending) {
            if (pending->IsObject()) {
                writer.StartObject();
                open.push_back({pending, 0});
            } else if (pending->IsArray()) {
                writer.StartArray();
                open.push_back({pending, 0});
            } else if (!writeScalar(writer, *pending)) {
                return std::string();
            }
            pending = nullptr;
        }
        if (open.empty()) break;
        Open& top = open.back();
        if (top.container->IsObject()) {
            if (top.next == top.container->MemberCount()) {
                writer.EndObject(top.next);
                open.pop_back();
                continue;
            }
            const auto& member = top.container->MemberBegin()[top.next++];
            writer.Key(member.name.GetString(), member.name.GetStringLength());
            pending = &member.value;
        } else {
            if (top.next == top.container->Size()) {
                writer.EndArray(top.next);
                open.pop_back();
                continue;
            }
            pending = &(*top.container)[top.next++];
        }
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string JsonTool::docToString(const rapidjson::Document& doc) { return valueToString(doc); }

}  // namespace quorvane
