#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

namespace engine {

// A value of an XML property list: dictionary, array, string, number or boolean.
class PlistValue {
public:
    enum class Kind { None, Dict, Array, String, Integer, Real, Bool };

    Kind kind() const { return kind_; }
    bool isDict() const { return kind_ == Kind::Dict; }
    bool isArray() const { return kind_ == Kind::Array; }

    // Member of a dictionary; a shared empty value when absent.
    const PlistValue& operator[](const std::string& key) const;
    bool has(const std::string& key) const { return dict_.count(key) != 0; }
    const std::map<std::string, PlistValue>& members() const { return dict_; }
    const std::vector<PlistValue>& items() const { return array_; }

    // Conversions answer the fallback when the value has another kind;
    // numbers are also read from strings.
    std::string asString(const std::string& fallback = std::string()) const;
    double asNumber(double fallback = 0.0) const;
    bool asBool(bool fallback = false) const;

private:
    friend class PlistReader;
    Kind kind_ = Kind::None;
    std::map<std::string, PlistValue> dict_;
    std::vector<PlistValue> array_;
    std::string text_;
    double number_ = 0.0;
    bool flag_ = false;
};

class PlistReader {
public:
    // Parses the text of a property list. False (and `error` set) when it is not one.
    static bool parse(const std::string& text, PlistValue& out, std::string* error = nullptr);
    // Reads a file through FileUtils' search paths.
    static bool readFile(const std::string& path, PlistValue& out, std::string* error = nullptr);

private:
    // Deeper nesting than this is refused rather than walked: no sheet or particle file
    // comes close, and a hostile file must not exhaust the stack.
    static constexpr int kMaxDepth = 64;
    static bool build(const pugi::xml_node& node, PlistValue& out, std::string& error, int depth);
};

// "{1,2}" -> (1, 2) and "{{1,2},{3,4}}" -> (1, 2, 3, 4); false when the text has another shape.
bool parseBraceNumbers(const std::string& text, std::vector<float>& numbers);

}  // namespace engine
