#pragma once

// The parsed form of a layout file, shared by the loader and the timelines it makes.
// Engine-internal: game code uses layout_loader.h and timeline.h.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {
namespace layout {

enum class Kind {
    Node,
    Layer,
    Sprite,
    Layout,
    Button,
    ImageView,
    Text,
    TextBMFont,
    TextField,
    CheckBox,
    LoadingBar,
    ScrollView,
    ListView,
    Particle,
    Prefab,
};

enum class Property { Position, Scale, Rotation, Opacity, Visible };

struct Keyframe {
    int frame = 0;
    float a = 0.0f;  // x, scale x, degrees, opacity, or visible (1 / 0)
    float b = 0.0f;  // y, scale y
};

struct Track {
    Property property = Property::Position;
    std::vector<Keyframe> keys;  // ascending frames
};

template <class T>
struct Optional {
    bool set = false;
    T value{};
    void assign(const T& v) {
        set = true;
        value = v;
    }
};

struct NodeEntry {
    Kind kind = Kind::Node;
    int index = 0;  // 1-based pre-order position in its file
    std::string name;
    Optional<int> tag;
    Optional<Vec2> position;
    Optional<Size> size;
    Optional<Vec2> anchor;
    Optional<Vec2> scale;
    Optional<float> rotation;
    Optional<bool> visible;
    Optional<int> opacity;
    Optional<int> z;
    Optional<bool> touch;
    Optional<bool> enabled;
    Optional<bool> bright;
    Optional<bool> unifySize;
    Optional<std::string> text;
    Optional<float> fontSize;
    Optional<std::string> font;
    Optional<Color4B> color;
    Optional<std::string> placeholder;
    Optional<int> maxLength;  // TextField; 0 keeps it off
    Optional<std::string> title;
    std::string image;      // Sprite, ImageView, LoadingBar
    std::string normal;     // Button
    std::string pressed;    // Button
    std::string disabled;   // Button
    int pictureSource = 0;  // 0 file, 1 sprite frame
    Optional<float> percent;
    Optional<int> direction;  // LoadingBar 0 left / 1 right; scroll and list views 0 none .. 3 both
    Optional<bool> clip;
    Optional<Size> innerSize;
    Optional<float> margin;
    Optional<bool> selected;
    std::string file;  // Prefab, Particle
    std::vector<Track> tracks;
    std::vector<NodeEntry> children;
};

struct Clip {
    int start = 0;
    int end = 0;
};

// Animated entries of a file, found again by their timeline tag when a timeline runs.
struct AnimatedEntry {
    int timelineTag = 0;
    bool isRoot = false;
    const std::vector<Track>* tracks = nullptr;
};

struct Document {
    std::string path;
    int fileId = 0;
    float frameRate = 60.0f;
    std::map<std::string, Clip> clips;
    NodeEntry root;
    std::vector<AnimatedEntry> animated;
};

// A node's timeline tag: the file's id in the high bits, the entry's index in the low 16.
int timelineTagFor(int fileId, int index);

// The parsed file through the cache; null when it is missing or broken (see lastError).
std::shared_ptr<const Document> loadDocument(const std::string& path, std::string& error);

}  // namespace layout
}  // namespace engine
