/*
 * Reads XML property lists into a tree of PlistValue and answers typed questions about it.
 * readFile fetches the text, parse checks it and finds the first element inside the plist root,
 * and build walks down from there, calling itself for each nested value. Problems travel back up
 * as a text, and parse then empties the half-built result. Lookups and conversions never fail
 * outright but give an empty value or a fallback, so callers can chain them. parseBraceNumbers
 * stands apart and splits brace-style number text.
 */
#include "engine/plist.h"

#include <cmath>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>

#include "engine/file_utils.h"

namespace engine {

const PlistValue& PlistValue::operator[](const std::string& key) const {
    // Static, so the returned reference stays valid. A value of another kind has no members and
    // lands here too, which lets lookups be chained without checks.
    static const PlistValue empty;
    auto it = dict_.find(key);
    return it == dict_.end() ? empty : it->second;
}

std::string PlistValue::asString(const std::string& fallback) const { return kind_ == Kind::String ? text_ : fallback; }

double PlistValue::asNumber(double fallback) const {
    switch (kind_) {
        case Kind::Integer:
        case Kind::Real:
            return number_;
        case Kind::String: {
            char* end = nullptr;
            const double v = std::strtod(text_.c_str(), &end);
            // Leading digits are enough here: "12px" gives 12, while text with no number at its
            // start, or one too large for a double, gives the fallback.
            return end && end != text_.c_str() && std::isfinite(v) ? v : fallback;
        }
        case Kind::Bool:
            return flag_ ? 1.0 : 0.0;
        default:
            return fallback;
    }
}

bool PlistValue::asBool(bool fallback) const {
    if (kind_ == Kind::Bool) return flag_;
    if (kind_ == Kind::Integer || kind_ == Kind::Real) return number_ != 0.0;
    // Strings are not interpreted, so the text "true" also gives the fallback.
    return fallback;
}

// Expects a fresh `out`, since only the fields of the kind found are written. The top value has
// depth 1, so 64 levels are accepted and the 65th is refused.
bool PlistReader::build(const pugi::xml_node& node, PlistValue& out, std::string& error, int depth) {
    if (depth > kMaxDepth) {
        error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    const std::string name = node.name();
    if (name == "dict") {
        out.kind_ = PlistValue::Kind::Dict;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            if (std::string(child.name()) != "key") {
                error = "dictionary entry without a key";
                return false;
            }
            const std::string key = child.text().as_string();
            pugi::xml_node value = child.next_sibling();
            while (value && value.type() != pugi::node_element) value = value.next_sibling();
            if (!value) {
                error = "key '" + key + "' has no value";
                return false;
            }
            // A repeated key replaces the earlier value instead of merging into it.
            PlistValue& slot = out.dict_[key];
            slot = PlistValue();
            if (!build(value, slot, error, depth + 1)) return false;
            // Jumps to the value just read, so that the loop's own step lands on the next key.
            child = value;
        }
        return true;
    }
    if (name == "array") {
        out.kind_ = PlistValue::Kind::Array;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            out.array_.emplace_back();
            // The reference to the last element stays good during the call, because the nested
            // build appends to that element's own array and not to this one.
            if (!build(child, out.array_.back(), error, depth + 1)) return false;
        }
        return true;
    }
    if (name == "string" || name == "date" || name == "data") {
        out.kind_ = PlistValue::Kind::String;
        // Dates and data are kept as their raw text, with no decoding.
        out.text_ = node.text().as_string();
        return true;
    }
    if (name == "integer" || name == "real") {
        out.kind_ = name == "integer" ? PlistValue::Kind::Integer : PlistValue::Kind::Real;
        const std::string text = node.text().as_string();
        char* end = nullptr;
        out.number_ = std::strtod(text.c_str(), &end);
        // "nan", "inf" and numbers beyond the largest double are no numbers of a property list.
        if (text.empty() || !end || *end != '\0' || !std::isfinite(out.number_)) {
            error = "'" + text + "' is not a number";
            return false;
        }
        return true;
    }
    if (name == "true" || name == "false") {
        out.kind_ = PlistValue::Kind::Bool;
        out.flag_ = name == "true";
        return true;
    }
    error = "unknown element <" + name + ">";
    return false;
}

bool PlistReader::parse(const std::string& text, PlistValue& out, std::string* error) {
    std::string problem;
    pugi::xml_document doc;
    // The XML reader would end the text at a NUL byte and ignore whatever follows it.
    const size_t nul = text.find('\0');
    const pugi::xml_parse_result parsed =
        nul == std::string::npos ? doc.load_buffer(text.data(), text.size()) : pugi::xml_parse_result();
    // Cleared before building, so nothing of an earlier value is mixed in.
    out = PlistValue();
    if (nul != std::string::npos) {
        problem = "a NUL byte at byte " + std::to_string(nul);
    } else if (!parsed) {
        problem = parsed.description();
    } else {
        pugi::xml_node root = doc.child("plist");
        pugi::xml_node top = root ? root.first_child() : pugi::xml_node();
        while (top && top.type() != pugi::node_element) top = top.next_sibling();
        if (!top) {
            problem = "no <plist> element with a value";
        } else if (build(top, out, problem, 1)) {
            return true;
        }
    }
    out = PlistValue();
    if (error) *error = problem;
    return false;
}

bool PlistReader::readFile(const std::string& path, PlistValue& out, std::string* error) {
    std::string text;
    if (!FileUtils::getInstance().readText(path, text)) {
        if (error) *error = "missing file " + path;
        // `out` keeps its old content on this path, unlike after a failed parse, which empties it.
        return false;
    }
    return parse(text, out, error);
}

bool parseBraceNumbers(const std::string& text, std::vector<float>& numbers) {
    numbers.clear();
    std::string cleaned;
    for (char c : text) {
        // Braces only separate, so nesting is lost: "{{1,2},{3,4}}" becomes "  1,2 , 3,4  " and
        // yields four numbers in a row.
        if (c == '{' || c == '}' || c == ' ') {
            cleaned += ' ';
        } else {
            cleaned += c;
        }
    }
    const char* p = cleaned.c_str();
    while (*p) {
        while (*p == ' ' || *p == ',') ++p;
        if (!*p) break;
        char* end = nullptr;
        const float v = std::strtof(p, &end);
        // Without the check for no progress, the loop would stay on the same character forever.
        // Numbers read before the bad piece remain in the vector: "{1,x}" answers false but leaves
        // 1.
        if (end == p || !std::isfinite(v)) return false;
        numbers.push_back(v);
        p = end;
    }
    return !numbers.empty();
}

}  // namespace engine
