/*
 * Turns JSON layout files into node trees and timelines. A file is read, checked in full by the
 * parser and cached as an immutable Document; the tree builder then walks its entries, makes a
 * node for each and applies the values that were set. Prefab entries load another Document and
 * build it in place. Nodes carry a timeline tag made of file id and entry index, the same tag the
 * Document lists for its animated entries, which ties a timeline to the nodes. A failure ends the
 * whole load and leaves its reason in the last error.
 */
#include "engine/layout_loader.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cmath>
#include <limits>
#include <unordered_map>

#include "engine/button.h"
#include "engine/check_box.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/image_view.h"
#include "engine/layout_data.h"
#include "engine/list_view.h"
#include "engine/loading_bar.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "engine/text.h"
#include "engine/timeline.h"
#include "engine/ui_layout.h"

namespace engine {
namespace layout {

namespace {

// Limits that keep a broken or hostile file from running away.
constexpr int kMaxDepth = 64;
// An entry's index has to fit in the low 16 bits of its timeline tag. With a higher limit two
// entries of one file could get the same tag.
constexpr int kMaxNodesPerFile = 0xFFFF;
// Prefabs multiply: the nodes of the whole built tree count against one limit.
constexpr int kMaxBuiltNodes = 0xFFFF;
// Counts prefabs inside prefabs; the file passed to load does not count.
constexpr int kMaxPrefabNesting = 8;
// Shifted up by 16 bits, the largest id still gives a positive int: 0x7FFF with index 0xFFFF makes
// 0x7FFFFFFF.
constexpr int kMaxFileId = 0x7FFF;

// Holds only files that parsed completely. Users hold shared pointers, so clearing the map does
// not pull a Document away from a build in progress.
std::unordered_map<std::string, std::shared_ptr<const Document>>& cache() {
    static std::unordered_map<std::string, std::shared_ptr<const Document>> documents;
    return documents;
}

// Gives each path a lasting number, starting from 1. The map is separate from the document cache
// and is not cleared with it, so a file parsed again after clearCache keeps its id, and nodes
// built earlier still match its tags.
int fileIdFor(const std::string& path) {
    static std::unordered_map<std::string, int> ids;
    auto it = ids.find(path);
    if (it != ids.end()) return it->second;
    if (static_cast<int>(ids.size()) >= kMaxFileId) return 0;  // out of ids: its timelines bind nothing
    const int id = static_cast<int>(ids.size()) + 1;
    ids.emplace(path, id);
    return id;
}

struct KindName {
    const char* name;
    Kind kind;
};

// The values accepted for "kind", matched exactly, including case. A new kind needs an entry here
// and a case in makeNode.
constexpr KindName kKinds[] = {
    {"Node", Kind::Node},         {"Layer", Kind::Layer},           {"Sprite", Kind::Sprite},
    {"Layout", Kind::Layout},     {"Button", Kind::Button},         {"ImageView", Kind::ImageView},
    {"Text", Kind::Text},         {"TextBMFont", Kind::TextBMFont}, {"TextField", Kind::TextField},
    {"CheckBox", Kind::CheckBox}, {"LoadingBar", Kind::LoadingBar}, {"ScrollView", Kind::ScrollView},
    {"ListView", Kind::ListView}, {"Particle", Kind::Particle},     {"Prefab", Kind::Prefab},
};

using Json = rapidjson::Value;

// A finite number that a float holds: the loader keeps floats, and a double beyond the float
// range (1e39) would become an infinity (or, converted plainly, undefined behaviour).
bool asFloat(const Json& v, float& out) {
    if (!v.IsNumber()) return false;
    const double wide = v.GetDouble();
    // Written as a negated comparison so that NaN, which fails every comparison, is refused too.
    if (!(std::fabs(wide) <= std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(wide);
    return true;
}

// Reads one file's JSON into a Document; every failure names where it happened.
class Parser {
public:
    // Keeps references only. The Document must already have its path, used in every error message,
    // and its file id, used in the timeline tags. After a successful parse, linkTracks has to be
    // called once.
    Parser(Document& doc, std::string& error) : doc_(doc), error_(error) {}

    bool parse(const Json& top) {
        if (!top.IsObject()) return fail("the file is no JSON object");
        if (top.HasMember("frameRate")) {
            // Checked as the float the timelines divide by: a rate that rounds to 0 or overflows
            // the float would make their frame infinite or NaN.
            float rate = 0;
            if (!asFloat(top["frameRate"], rate) || !(rate > 0)) return fail("frameRate must be a positive number");
            doc_.frameRate = rate;
        }
        if (top.HasMember("clips") && !parseClips(top["clips"])) return false;
        if (!top.HasMember("root")) return fail("no root node");
        // Depth 1 marks the root, both for the nesting limit and for the isRoot flag of an
        // animated entry.
        return parseNode(top["root"], doc_.root, "root", 1);
    }

private:
    // Returns false so that a caller can report and leave in one statement. Parsing stops at the
    // first failure, so the message is not overwritten by a later one.
    bool fail(const std::string& what) {
        error_ = doc_.path + ": " + what;
        return false;
    }

    bool parseClips(const Json& clips) {
        if (!clips.IsArray()) return fail("clips must be an array");
        for (const Json& clip : clips.GetArray()) {
            // Each HasMember test comes before the matching access, because rapidjson's operator[]
            // requires that the member exists.
            if (!clip.IsObject() || !clip.HasMember("name") || !clip["name"].IsString() || !clip.HasMember("start") ||
                !clip["start"].IsInt() || !clip.HasMember("end") || !clip["end"].IsInt())
                return fail("a clip needs a name and whole start and end frames");
            const std::string name = clip["name"].GetString();
            Clip c{clip["start"].GetInt(), clip["end"].GetInt()};
            // Start and end may be equal, which gives a clip of a single frame.
            if (name.empty() || c.start < 0 || c.end < c.start) return fail("clip '" + name + "' has a bad range");
            // The map's emplace leaves an existing clip alone and reports it, which is how a
            // repeated name is noticed.
            if (!doc_.clips.emplace(name, c).second) return fail("clip '" + name + "' appears twice");
        }
        return true;
    }

    // The pattern of the readers below: a missing key succeeds and leaves the Optional unset,
    // while a value of the wrong type fails. Unset values are skipped when nodes are built, so the
    // node keeps what it had.
    bool number(const Json& node, const char* key, const std::string& where, Optional<float>& out) {
        if (!node.HasMember(key)) return true;
        float value = 0;
        if (!asFloat(node[key], value)) return fail(where + "." + key + " must be a number");
        out.assign(value);
        return true;
    }

    bool integer(const Json& node, const char* key, const std::string& where, Optional<int>& out) {
        if (!node.HasMember(key)) return true;
        const Json& v = node[key];
        // IsInt also refuses numbers written as 3.0 and whole numbers beyond the range of int.
        if (!v.IsInt()) return fail(where + "." + key + " must be a whole number");
        out.assign(v.GetInt());
        return true;
    }

    bool flag(const Json& node, const char* key, const std::string& where, Optional<bool>& out) {
        if (!node.HasMember(key)) return true;
        const Json& v = node[key];
        if (!v.IsBool()) return fail(where + "." + key + " must be true or false");
        out.assign(v.GetBool());
        return true;
    }

    bool string(const Json& node, const char* key, const std::string& where, Optional<std::string>& out) {
        if (!node.HasMember(key)) return true;
        const Json& v = node[key];
        if (!v.IsString()) return fail(where + "." + key + " must be a string");
        // The length is passed along because a JSON string may contain an escaped NUL, at which a
        // plain C string would end.
        out.assign(std::string(v.GetString(), v.GetStringLength()));
        return true;
    }

    bool string(const Json& node, const char* key, const std::string& where, std::string& out) {
        Optional<std::string> value;
        if (!string(node, key, where, value)) return false;
        // A missing key leaves the caller's value standing; parseNode relies on this for its
        // default kind.
        if (value.set) out = value.value;
        return true;
    }

    // [a, b] of finite numbers.
    bool pair(const Json& node, const char* key, const std::string& where, bool& set, float& a, float& b) {
        // Tells a missing key, which is no error, from a pair that was read. The numbers in a and
        // b count only when this ends up true.
        set = false;
        if (!node.HasMember(key)) return true;
        const Json& v = node[key];
        if (!v.IsArray() || v.Size() != 2 || !asFloat(v[0], a) || !asFloat(v[1], b))
            return fail(where + "." + key + " must be two numbers");
        set = true;
        return true;
    }

    bool vec(const Json& node, const char* key, const std::string& where, Optional<Vec2>& out) {
        bool set = false;
        float a = 0, b = 0;
        if (!pair(node, key, where, set, a, b)) return false;
        if (set) out.assign(Vec2(a, b));
        return true;
    }

    bool size(const Json& node, const char* key, const std::string& where, Optional<Size>& out) {
        bool set = false;
        float a = 0, b = 0;
        if (!pair(node, key, where, set, a, b)) return false;
        if (!set) return true;
        if (a < 0 || b < 0) return fail(where + "." + key + " must not be negative");
        out.assign(Size(a, b));
        return true;
    }

    bool color(const Json& node, const std::string& where, Optional<Color4B>& out) {
        if (!node.HasMember("color")) return true;
        const Json& v = node["color"];
        if (!v.IsArray() || (v.Size() != 3 && v.Size() != 4)) return fail(where + ".color must be 3 or 4 numbers");
        // Alpha starts at 255, so a colour of three parts is opaque.
        int c[4] = {255, 255, 255, 255};
        for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
            if (!v[i].IsInt() || v[i].GetInt() < 0 || v[i].GetInt() > 255)
                return fail(where + ".color parts must be whole numbers from 0 to 255");
            c[i] = v[i].GetInt();
        }
        out.assign(Color4B(static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]),
                           static_cast<uint8_t>(c[3])));
        return true;
    }

    // Reads the animated properties of one node, each a list of keyframes such as "scale": [[0,
    // 1], [30, 2, 0.5]]. That example gives frame 0 with 1 and 1, and frame 30 with 2 and 0.5. An
    // unknown property name fails the file rather than being skipped, and a list must hold at
    // least one keyframe.
    bool parseTracks(const Json& frames, NodeEntry& entry, const std::string& where) {
        if (!frames.IsObject()) return fail(where + ".frames must be an object");
        for (auto it = frames.MemberBegin(); it != frames.MemberEnd(); ++it) {
            const std::string property = it->name.GetString();
            Track track;
            // How many values follow the frame number in each keyframe.
            size_t values = 1;
            if (property == "position") {
                track.property = Property::Position;
                values = 2;
            } else if (property == "scale") {
                track.property = Property::Scale;
                values = 2;  // one number means both
            } else if (property == "rotation") {
                track.property = Property::Rotation;
            } else if (property == "opacity") {
                track.property = Property::Opacity;
            } else if (property == "visible") {
                track.property = Property::Visible;
            } else {
                return fail(where + ".frames." + property + " is no animated property");
            }
            const std::string at = where + ".frames." + property;
            if (!it->value.IsArray() || it->value.Empty()) return fail(at + " must be a list of keyframes");
            // Starting below 0 lets the first keyframe stand at frame 0. Later ones must be
            // strictly greater, so a frame cannot appear twice in a track.
            int previous = -1;
            for (const Json& key : it->value.GetArray()) {
                if (!key.IsArray() || key.Size() < 2 || !key[0].IsInt() || key[0].GetInt() < 0)
                    return fail(at + ": a keyframe is [frame, value...] with a whole frame");
                Keyframe k;
                k.frame = key[0].GetInt();
                if (k.frame <= previous) return fail(at + ": keyframes must go up in frame");
                previous = k.frame;
                if (track.property == Property::Visible) {
                    if (key.Size() != 2 || !key[1].IsBool()) return fail(at + ": a keyframe holds true or false");
                    k.a = key[1].GetBool() ? 1.0f : 0.0f;
                } else {
                    const size_t given = key.Size() - 1;
                    const bool uniformScale = track.property == Property::Scale && given == 1;
                    // This also bounds the loop below: at most two values get through, which is
                    // the size of the read buffer.
                    if (given != values && !uniformScale) return fail(at + ": wrong number of values");
                    float read[2] = {0, 0};
                    for (rapidjson::SizeType i = 1; i < key.Size(); ++i) {
                        if (!asFloat(key[i], read[i - 1])) return fail(at + ": values must be numbers");
                    }
                    k.a = read[0];
                    // A single value is stored in both fields. For a uniform scale that means both
                    // axes; rotation and opacity have just the one value.
                    k.b = given >= 2 ? read[1] : k.a;
                    if (track.property == Property::Opacity && (k.a < 0 || k.a > 255))
                        return fail(at + ": opacity lies from 0 to 255");
                }
                track.keys.push_back(k);
            }
            entry.tracks.push_back(std::move(track));
        }
        return true;
    }

    // Fills one entry and then its children, depth first. The where text grows into a path such as
    // root(menu)/0(ok), so that an error names the node it came from.
    bool parseNode(const Json& node, NodeEntry& entry, const std::string& where, int depth) {
        // Checked on entry, before anything recurses, so the call depth stays bounded. The root is
        // level 1 and level 64 is still accepted.
        if (depth > kMaxDepth) return fail(where + ": nodes nested deeper than " + std::to_string(kMaxDepth));
        if (!node.IsObject()) return fail(where + " must be an object");
        // Counting on the way in numbers the entries in pre-order: the root is 1, its first child
        // 2, that child's own children come next.
        if (++count_ > kMaxNodesPerFile) return fail("more than " + std::to_string(kMaxNodesPerFile) + " nodes");
        entry.index = count_;

        std::string kind = "Node";
        if (!string(node, "kind", where, kind)) return false;
        bool known = false;
        for (const KindName& k : kKinds) {
            if (kind == k.name) {
                entry.kind = k.kind;
                known = true;
            }
        }
        if (!known) return fail(where + ": unknown kind '" + kind + "'");
        if (!string(node, "name", where, entry.name)) return false;
        const std::string here = entry.name.empty() ? where : where + "(" + entry.name + ")";

        Optional<std::string> pictureType, direction;
        bool scaleSet = false;
        float sx = 1, sy = 1;
        // The chain stops at the first reader that fails. Keys are checked for type whatever the
        // kind of the node, so a malformed "percent" on a Text also refuses the file.
        if (!integer(node, "tag", here, entry.tag) || !vec(node, "position", here, entry.position) ||
            !size(node, "size", here, entry.size) || !vec(node, "anchor", here, entry.anchor) ||
            !number(node, "rotation", here, entry.rotation) || !flag(node, "visible", here, entry.visible) ||
            !integer(node, "opacity", here, entry.opacity) || !integer(node, "z", here, entry.z) ||
            !flag(node, "touch", here, entry.touch) || !flag(node, "enabled", here, entry.enabled) ||
            !flag(node, "bright", here, entry.bright) || !flag(node, "unifySize", here, entry.unifySize) ||
            !string(node, "text", here, entry.text) || !number(node, "fontSize", here, entry.fontSize) ||
            !string(node, "font", here, entry.font) || !color(node, here, entry.color) ||
            !string(node, "placeholder", here, entry.placeholder) || !string(node, "title", here, entry.title) ||
            !string(node, "image", here, entry.image) || !string(node, "normal", here, entry.normal) ||
            !string(node, "pressed", here, entry.pressed) || !string(node, "disabled", here, entry.disabled) ||
            !string(node, "pictureType", here, pictureType) || !number(node, "percent", here, entry.percent) ||
            !string(node, "direction", here, direction) || !flag(node, "clip", here, entry.clip) ||
            !size(node, "innerSize", here, entry.innerSize) || !number(node, "margin", here, entry.margin) ||
            !flag(node, "selected", here, entry.selected) || !string(node, "file", here, entry.file) ||
            !integer(node, "maxLength", here, entry.maxLength))
            return false;
        if (entry.maxLength.set && entry.maxLength.value < 0) return fail(here + ".maxLength must not be negative");

        if (node.HasMember("scale")) {
            const Json& s = node["scale"];
            // One number scales both axes alike; anything else must be a pair.
            if (s.IsNumber()) {
                if (!asFloat(s, sx)) return fail(here + ".scale must be a number or two numbers");
                sy = sx;
                scaleSet = true;
            } else if (!pair(node, "scale", here, scaleSet, sx, sy)) {
                return false;
            }
            entry.scale.assign(Vec2(sx, sy));
        }
        // The value is later narrowed to 8 bits, where 256 would turn into 0.
        if (entry.opacity.set && (entry.opacity.value < 0 || entry.opacity.value > 255))
            return fail(here + ".opacity lies from 0 to 255");
        if (pictureType.set) {
            if (pictureType.value == "file") {
                entry.pictureSource = 0;
            } else if (pictureType.value == "frame") {
                entry.pictureSource = 1;
            } else {
                return fail(here + ".pictureType is \"file\" or \"frame\"");
            }
        }
        if (direction.set) {
            const std::string& d = direction.value;
            if (entry.kind == Kind::LoadingBar) {
                if (d != "left" && d != "right") return fail(here + ".direction is \"left\" or \"right\"");
                // These numbers are cast straight to the widget's Direction enum when the node is
                // built, so they must agree with its values. The same holds for the four scroll
                // directions below.
                entry.direction.assign(d == "left" ? 0 : 1);
            } else if (d == "none" || d == "vertical" || d == "horizontal" || d == "both") {
                entry.direction.assign(d == "none" ? 0 : d == "vertical" ? 1 : d == "horizontal" ? 2 : 3);
            } else {
                return fail(here + ".direction is \"none\", \"vertical\", \"horizontal\" or \"both\"");
            }
        }
        if ((entry.kind == Kind::Prefab || entry.kind == Kind::Particle) && entry.file.empty())
            return fail(here + ": a " + kind + " needs a file");

        if (node.HasMember("frames")) {
            if (!parseTracks(node["frames"], entry, here)) return false;
            // The tracks pointer stays null until linkTracks. The two lists are filled together,
            // so the same position in both refers to the same entry; adding to one alone would
            // link the wrong tracks.
            doc_.animated.push_back({timelineTagFor(doc_.fileId, entry.index), depth == 1, nullptr});
            animatedEntries_.push_back(&entry);
        }

        if (node.HasMember("children")) {
            const Json& children = node["children"];
            if (!children.IsArray()) return fail(here + ".children must be an array");
            if (entry.kind == Kind::Prefab || entry.kind == Kind::Particle)
                return fail(here + ": a " + kind + " holds no children of its own");
            // Needed for correctness, not only speed: the parser keeps pointers to animated
            // entries, and a vector that grew while children were added would move them and leave
            // those pointers dangling.
            entry.children.reserve(children.Size());
            for (rapidjson::SizeType i = 0; i < children.Size(); ++i) {
                entry.children.emplace_back();
                if (!parseNode(children[i], entry.children.back(), here + "/" + std::to_string(i), depth + 1))
                    return false;
            }
        }
        return true;
    }

public:
    // The entries do not move once the tree is complete; point the animated list at them.
    void linkTracks() {
        // The pointers lead into this Document's own tree. Copying a Document would leave the
        // copy's list pointing into the first one, which is why it is passed around by shared
        // pointer.
        for (size_t i = 0; i < animatedEntries_.size(); ++i) doc_.animated[i].tracks = &animatedEntries_[i]->tracks;
    }

private:
    Document& doc_;
    std::string& error_;
    int count_ = 0;
    std::vector<const NodeEntry*> animatedEntries_;
};

}  // namespace

// File id 3 and index 5 give 0x30005, or 196613. A file without an id gives tag 0 for all its
// entries.
int timelineTagFor(int fileId, int index) { return fileId <= 0 ? 0 : (fileId << 16) | (index & 0xFFFF); }

// Returns the cached Document or reads, checks and parses the file. Failures are not cached, so a
// file that was missing or broken is tried again on the next call. The error text is written only
// on failure.
std::shared_ptr<const Document> loadDocument(const std::string& path, std::string& error) {
    auto cached = cache().find(path);
    if (cached != cache().end()) return cached->second;

    std::string text;
    if (!FileUtils::getInstance().readText(path, text)) {
        error = path + ": no such layout file";
        return nullptr;
    }
    // The whole file is the layout: the library's reader stops at a NUL byte and skips a
    // partial byte-order mark, so both are refused here.
    if (text.find('\0') != std::string::npos) {
        error = path + ": not JSON (a NUL byte at byte " + std::to_string(text.find('\0')) + ")";
        return nullptr;
    }
    size_t skip = 0;
    // Skips a complete UTF-8 byte-order mark. On a text shorter than three bytes, compare simply
    // finds a difference.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        skip = 3;
    } else if (!text.empty() && static_cast<unsigned char>(text[0]) == 0xEF) {
        error = path + ": not JSON (a partial byte-order mark)";
        return nullptr;
    }
    rapidjson::Document json;
    // The iterative parser keeps its state on the heap instead of recursing, so deeply nested
    // input cannot exhaust the call stack before parseNode applies its own depth limit.
    json.Parse<rapidjson::kParseIterativeFlag>(text.c_str() + skip, text.size() - skip);
    if (json.HasParseError()) {
        error = path + ": not JSON (" + rapidjson::GetParseError_En(json.GetParseError()) + " at byte " +
                std::to_string(json.GetErrorOffset()) + ")";
        return nullptr;
    }
    auto doc = std::make_shared<Document>();
    doc->path = path;
    // Set before parsing, since parseNode already puts the id into timeline tags. A file that then
    // fails to parse keeps its id.
    doc->fileId = fileIdFor(path);
    Parser parser(*doc, error);
    if (!parser.parse(json)) return nullptr;
    parser.linkTracks();
    // Reached only when the tree is complete and linked, so a cache hit needs no further checks.
    cache().emplace(path, doc);
    return doc;
}

}  // namespace layout

// --- building nodes -------------------------------------------------------------------------

namespace {

using layout::Kind;
using layout::NodeEntry;

// One text per thread: a load on one thread does not change the error seen on another.
thread_local std::string lastLoadError;

// State shared by the whole recursion of one load, across the files it pulls in. The options are
// held by reference and must outlive the build.
struct Build {
    const LayoutOptions& options;
    std::vector<std::string> prefabChain;  // files being built, to catch a prefab that holds itself
    std::string error;
    int nodes = 0;  // made so far, prefab instances' subtrees included
};

Node* makeNode(Kind kind) {
    switch (kind) {
        case Kind::Node:
        case Kind::Prefab:
        case Kind::Particle:
            return Node::create();
        case Kind::Layer:
            return Layer::create();
        case Kind::Sprite:
            return Sprite::create();
        case Kind::Layout:
            return ui::Layout::create();
        case Kind::Button:
            return ui::Button::create();
        case Kind::ImageView:
            return ui::ImageView::create();
        case Kind::Text:
            return ui::Text::create();
        case Kind::TextBMFont:
            return ui::TextBMFont::create();
        case Kind::TextField:
            return ui::TextField::create();
        case Kind::CheckBox:
            return ui::CheckBox::create();
        case Kind::LoadingBar:
            return ui::LoadingBar::create();
        case Kind::ScrollView:
            return ui::ScrollView::create();
        case Kind::ListView:
            return ui::ListView::create();
    }
    return nullptr;
}

ui::PictureSource source(const NodeEntry& e) {
    return e.pictureSource == 1 ? ui::PictureSource::SpriteFrame : ui::PictureSource::File;
}

// Pictures first, so that a size given in the file wins over the picture's own.
void applyPictures(Node* node, const NodeEntry& e, const std::string& file) {
    // A missing picture is logged and the node stays in the tree without it; the load goes on.
    auto missing = [&](const std::string& name) {
        log("layout %s: node %s: picture %s is missing", file.c_str(), e.name.c_str(), name.c_str());
    };
    if (auto* button = dynamic_cast<ui::Button*>(node)) {
        if (!e.normal.empty() && !button->loadNormalPicture(e.normal, source(e))) missing(e.normal);
        if (!e.pressed.empty() && !button->loadPressedPicture(e.pressed, source(e))) missing(e.pressed);
        if (!e.disabled.empty() && !button->loadDisabledPicture(e.disabled, source(e))) missing(e.disabled);
    } else if (!e.image.empty()) {
        // Stays true for a node with no place for a picture, so an "image" given there is ignored
        // without a message.
        bool loaded = true;
        if (auto* image = dynamic_cast<ui::ImageView*>(node)) {
            loaded = image->loadPicture(e.image, source(e));
        } else if (auto* bar = dynamic_cast<ui::LoadingBar*>(node)) {
            loaded = bar->loadPicture(e.image, source(e));
        } else if (auto* sprite = dynamic_cast<Sprite*>(node)) {
            loaded = e.pictureSource == 1 ? sprite->setSpriteFrame(e.image) : sprite->setTexture(e.image);
        }
        if (!loaded) missing(e.image);
    }
}

// Copies the values that were set onto a node. The root of a prefab instance goes through here
// twice, first with the prefab's entry and then with the entry that uses it. If the prefab sets
// position (10, 20) and scale 2 and the user sets only position (100, 0), the position is replaced
// and the scale stays 2.
void applyProperties(Node* node, const NodeEntry& e, const std::string& file) {
    if (!e.name.empty()) node->setName(e.name);
    if (e.tag.set) node->setTag(e.tag.value);
    if (e.z.set) node->setLocalZOrder(e.z.value);
    if (e.anchor.set) node->setAnchorPoint(e.anchor.value);
    auto* widget = dynamic_cast<ui::Widget*>(node);
    // Set ahead of the pictures because loading one can adapt the widget to it, as ImageView does.
    if (widget && e.unifySize.set) widget->setUnifiedSize(e.unifySize.value);
    applyPictures(node, e, file);
    if (e.size.set) node->setContentSize(e.size.value);
    if (e.position.set) node->setPosition(e.position.value);
    if (e.scale.set) node->setScale(e.scale.value.x, e.scale.value.y);
    if (e.rotation.set) node->setRotation(e.rotation.value);
    if (e.visible.set) node->setVisible(e.visible.value);
    // The parser has already limited the value to 0 to 255, so the cast loses nothing.
    if (e.opacity.set) node->setOpacity(static_cast<uint8_t>(e.opacity.value));
    if (widget) {
        if (e.touch.set) widget->setTouchEnabled(e.touch.value);
        if (e.enabled.set) widget->setEnabled(e.enabled.value);
        if (e.bright.set) widget->setBright(e.bright.value);
    }
    // The first cast that succeeds takes the node, and the branches after it are not tried.
    if (auto* text = dynamic_cast<ui::Text*>(node)) {
        if (e.text.set) text->setString(e.text.value);
        if (e.fontSize.set) text->setFontSize(e.fontSize.value);
        if (e.font.set) text->setFontName(e.font.value);
        if (e.color.set) text->setTextColor(e.color.value);
    } else if (auto* bm = dynamic_cast<ui::TextBMFont*>(node)) {
        if (e.font.set && !bm->setFontFile(e.font.value))
            log("layout %s: node %s: font %s is missing", file.c_str(), e.name.c_str(), e.font.value.c_str());
        if (e.text.set) bm->setString(e.text.value);
    } else if (auto* field = dynamic_cast<ui::TextField*>(node)) {
        if (e.text.set) field->setString(e.text.value);
        if (e.placeholder.set) field->setPlaceholder(e.placeholder.value);
        if (e.maxLength.set) {
            // A maxLength of 12 turns the limit on with 12 characters; 0 turns it off.
            field->setMaxLengthEnabled(e.maxLength.value > 0);
            field->setMaxLength(static_cast<size_t>(e.maxLength.value));
        }
        if (e.fontSize.set) field->setFontSize(e.fontSize.value);
    } else if (auto* button = dynamic_cast<ui::Button*>(node)) {
        if (e.title.set) button->setTitle(e.title.value);
        if (e.fontSize.set) button->setTitleFontSize(e.fontSize.value);
    } else if (auto* box = dynamic_cast<ui::CheckBox*>(node)) {
        if (e.selected.set) box->setSelected(e.selected.value);
    } else if (auto* bar = dynamic_cast<ui::LoadingBar*>(node)) {
        if (e.percent.set) bar->setPercent(e.percent.value);
        if (e.direction.set) bar->setDirection(static_cast<ui::LoadingBar::Direction>(e.direction.value));
    }
    // Stands apart from the chain above, as does the Layout test below, so a node can match both.
    if (auto* scroll = dynamic_cast<ui::ScrollView*>(node)) {
        if (e.direction.set) scroll->setDirection(static_cast<ui::ScrollView::Direction>(e.direction.value));
        if (e.innerSize.set) scroll->setInnerContainerSize(e.innerSize.value);
        if (auto* list = dynamic_cast<ui::ListView*>(node)) {
            if (e.margin.set) list->setItemMargin(e.margin.value);
        }
    }
    if (auto* layout = dynamic_cast<ui::Layout*>(node)) {
        if (e.clip.set) layout->setClippingEnabled(e.clip.value);
    }
}

// Declared ahead because buildTree and buildPrefab call each other.
Node* buildTree(const NodeEntry& e, const layout::Document& doc, Build& build);

// Builds the prefab's tree from its own file, then lays the using entry's values over its root.
// The chain holds the files currently open, so a file that reaches itself again is refused: with a
// and b open, b asking for a fails. Paths are compared as written; a loop that spells a path
// differently is ended by the nesting limit.
Node* buildPrefab(const NodeEntry& e, const layout::Document& doc, Build& build) {
    for (const std::string& open : build.prefabChain) {
        if (open == e.file) {
            build.error = doc.path + ": prefab " + e.file + " holds itself";
            return nullptr;
        }
    }
    // The chain also holds the top file, hence the one added: nine open files mean eight nested
    // prefabs.
    if (static_cast<int>(build.prefabChain.size()) >= layout::kMaxPrefabNesting + 1) {
        build.error = doc.path + ": prefabs nested deeper than " + std::to_string(layout::kMaxPrefabNesting);
        return nullptr;
    }
    // The local shared pointer keeps the Document alive during the build, even if the node
    // callback clears the cache.
    std::shared_ptr<const layout::Document> prefab = layout::loadDocument(e.file, build.error);
    if (!prefab) return nullptr;
    build.prefabChain.push_back(e.file);
    Node* node = buildTree(prefab->root, *prefab, build);
    // Taken off again once the subtree is done, so the same prefab can be used several times side
    // by side.
    build.prefabChain.pop_back();
    if (!node) return nullptr;
    // The instance is the prefab's root, placed and named by the file that uses it; it
    // answers that file's timelines, the prefab's own clips bind to it as their root.
    applyProperties(node, e, doc.path);
    // Replaces the tag that buildTree gave this node as the root of the prefab's own file.
    node->setTimelineTag(layout::timelineTagFor(doc.fileId, e.index));
    return node;
}

// Makes the node for an entry, sets it up, reports it and then adds the children in file order,
// which recurse the same way. Null means that the whole load fails, with the reason in
// build.error.
Node* buildTree(const NodeEntry& e, const layout::Document& doc, Build& build) {
    // A prefab entry and the prefab's root each count, although they end up as one node: an
    // instance of a 10-node prefab adds 11.
    if (++build.nodes > layout::kMaxBuiltNodes) {
        build.error = doc.path + ": builds more than " + std::to_string(layout::kMaxBuiltNodes) + " nodes";
        return nullptr;
    }
    Node* node = nullptr;
    if (e.kind == Kind::Prefab) {
        node = buildPrefab(e, doc, build);
        if (!node) return nullptr;
    } else {
        // Unlike a missing prefab, a missing particle file does not fail the load; a plain node
        // takes its place and still gets the entry's properties and tag.
        if (e.kind == Kind::Particle) {
            node = ParticleSystem::create(e.file);
            if (!node)
                log("layout %s: node %s: particle file %s is missing", doc.path.c_str(), e.name.c_str(),
                    e.file.c_str());
        }
        if (!node) node = makeNode(e.kind);
        if (!node) {
            build.error = doc.path + ": cannot make node " + e.name;
            return nullptr;
        }
        applyProperties(node, e, doc.path);
        node->setTimelineTag(layout::timelineTagFor(doc.fileId, e.index));
    }
    // Called after the properties are set but before this entry's children are added and before
    // the node has a parent. A prefab instance is reported twice: as the prefab's root, then again
    // with the values of the entry that uses it.
    if (build.options.onNodeCreated) build.options.onNodeCreated(node);
    // Empty for a prefab entry, as the parser refuses children there; the instance's children came
    // from its own file.
    for (const NodeEntry& child : e.children) {
        Node* built = buildTree(child, doc, build);
        if (!built) return nullptr;  // the autorelease pool takes what was made so far
        node->addChild(built);
    }
    return node;
}

}  // namespace

Node* LayoutLoader::load(const std::string& path, const LayoutOptions& options) {
    lastLoadError.clear();
    // The chain starts with the top file, so a prefab that leads back to it is caught as well.
    Build build{options, {path}, {}};
    std::shared_ptr<const layout::Document> doc = layout::loadDocument(path, build.error);
    Node* root = doc ? buildTree(doc->root, *doc, build) : nullptr;
    if (!root) {
        lastLoadError = build.error;
        log("layout: %s", build.error.c_str());
        return nullptr;
    }
    // Done last, so it overrides a size given in the file. Only the root is resized, after its
    // children were built.
    if (options.fitVisibleSize) root->setContentSize(Director::getInstance()->getVisibleSize());
    return root;
}

// Shares the cached Document with load. File ids belong to paths, so the timeline's tags match
// nodes built from the same path, whichever of the two is called first.
Timeline* LayoutLoader::loadTimeline(const std::string& path) {
    lastLoadError.clear();
    std::string error;
    std::shared_ptr<const layout::Document> doc = layout::loadDocument(path, error);
    if (!doc) {
        lastLoadError = error;
        log("layout: %s", error.c_str());
        return nullptr;
    }
    auto* timeline = new Timeline(doc);
    timeline->autorelease();
    return timeline;
}

// Describes this thread's latest load or loadTimeline and is empty when that succeeded. The
// reference stays the same while its text changes, so copy it to keep it.
const std::string& LayoutLoader::lastError() { return lastLoadError; }

// Makes later loads read the files again. File ids are kept.
void LayoutLoader::clearCache() { layout::cache().clear(); }

}  // namespace engine
