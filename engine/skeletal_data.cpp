/*
 * Turns skeleton and texture-atlas JSON into plain data, and samples the keyframe timelines in
 * that data for playback. Parsing goes down from the root to armatures, then to bones, slots,
 * displays and last animations, since each stage looks up names or counts stored by the ones
 * before it. One Reader carries the caller's error string through all of this, and the first
 * failure unwinds as false with the result object left as it was. Timelines keep keyframes, values
 * and curve numbers in separate flat arrays tied together by index. Sampling finds the keyframe
 * for a time, eases the progress through it and blends its values with the next keyframe's.
 */
#include "engine/skeletal_data.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/math.h"

namespace engine {
namespace skeletal {

namespace {

using Json = rapidjson::Value;

constexpr double kPiD = 3.14159265358979323846;
// The files give angles in degrees; everything kept after parsing is in radians.
constexpr double kDegreesToRadians = kPiD / 180.0;
// Far above any real armature; a hostile file must not make us allocate without end.
constexpr size_t kMaxItems = 10000;
// What one value of a pose may be: far beyond any drawing, and inside a float.
constexpr double kMaxCoordinate = 1e7;
// Checked on the degrees as read, before they are converted, so it bounds rotations of either
// sign.
constexpr double kMaxDegrees = 1e6;
// Applies to both signs, so negative scales, which mirror, are accepted.
constexpr double kMaxScale = 1e4;
// Bounds the extra whole turns one rotation keyframe may ask for, in either direction.
constexpr int kMaxTurns = 100;
// A curve of more than this many pieces is not something an editor writes.
constexpr size_t kMaxCurveNumbers = 4 + 6 * 64;
// Caps the search for a curve's parameter, so a sample has a fixed worst cost even when float
// rounding keeps the error from getting small enough.
constexpr int kCurveSteps = 30;

// Brings an angle into (-pi, pi]. fmod keeps the sign and leaves less than one whole turn, so a
// single correction is enough: 270 degrees becomes -90, and -180 becomes 180, which gives a half
// turn one form only.
double normalizeRadians(double a) {
    a = std::fmod(a, 2 * kPiD);
    if (a > kPiD) a -= 2 * kPiD;
    if (a <= -kPiD) a += 2 * kPiD;
    return a;
}

// Reads members with their ranges; the first bad value refuses the file with a reason.
class Reader {
public:
    // Keeps a reference to the caller's string, which must therefore outlive the Reader.
    explicit Reader(std::string& error) : error_(error) {}

    // Returns false in every case, so a caller can store the reason and leave with one "return
    // r.fail(...)".
    bool fail(const std::string& where, const std::string& what) {
        error_ = where + ": " + what;
        return false;
    }

    // Absent: the fallback. Present: a finite number within [lo, hi].
    bool number(const Json& object, const char* key, double fallback, double lo, double hi, double& out,
                const std::string& where) {
        // The fallback is stored before any check, so out is set even when the member is refused.
        // The fallback itself is not compared with lo and hi.
        out = fallback;
        const Json* v = member(object, key);
        if (!v) return true;
        // A member present as JSON null ends up here too: null is not the same as absent and is
        // refused.
        if (!v->IsNumber()) return fail(where, std::string(key) + " is not a number");
        const double d = v->GetDouble();
        if (!std::isfinite(d) || d < lo || d > hi) return fail(where, std::string(key) + " is out of range");
        out = d;
        return true;
    }

    // The range is checked in double and only then narrowed, so a value just past a limit cannot
    // round back into it.
    bool number(const Json& object, const char* key, double fallback, double lo, double hi, float& out,
                const std::string& where) {
        double d = 0;
        if (!number(object, key, fallback, lo, hi, d, where)) return false;
        out = static_cast<float>(d);
        return true;
    }

    // A whole number within [lo, hi].
    bool integer(const Json& object, const char* key, int fallback, int lo, int hi, int& out, const std::string& where) {
        double d = 0;
        // The range check comes first, so the cast to int below cannot overflow. A double holds
        // every int exactly, so limits such as INT_MAX compare correctly.
        if (!number(object, key, fallback, lo, hi, d, where)) return false;
        // Accepts 3 and also 3.0, and refuses 3.5 instead of rounding it.
        if (d != std::floor(d)) return fail(where, std::string(key) + " is not a whole number");
        out = static_cast<int>(d);
        return true;
    }

    // Absent: empty. Present: a string.
    bool text(const Json& object, const char* key, std::string& out, const std::string& where) {
        out.clear();
        const Json* v = member(object, key);
        if (!v) return true;
        if (!v->IsString()) return fail(where, std::string(key) + " is not a string");
        // Copies by length, so a string with an embedded zero character is not cut short.
        out.assign(v->GetString(), v->GetStringLength());
        return true;
    }

    // Absent: null. Present: an array of at most kMaxItems.
    bool list(const Json& object, const char* key, const Json*& out, const std::string& where) {
        // The pointer leads into the parsed document and is valid only as long as that document
        // is. Callers must test it for null, as an absent list is a success.
        out = member(object, key);
        if (!out) return true;
        if (!out->IsArray()) return fail(where, std::string(key) + " is not a list");
        if (out->Size() > kMaxItems) return fail(where, std::string("too many entries in ") + key);
        return true;
    }

    // Gives null for a value that is not an object as well as for a missing key. Callers can
    // therefore probe any value, and a stray number in a list simply reads as an entry with no
    // members.
    static const Json* member(const Json& object, const char* key) {
        if (!object.IsObject()) return nullptr;
        auto it = object.FindMember(key);
        return it == object.MemberEnd() ? nullptr : &it->value;
    }

private:
    std::string& error_;
};

bool parseJson(const std::string& json, rapidjson::Document& doc, std::string& error) {
    // The iterative parser keeps its own stack on the heap, so deeply nested input cannot exhaust
    // the call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (doc.HasParseError()) {
        error = std::string("not JSON (") + rapidjson::GetParseError_En(doc.GetParseError()) + ")";
        return false;
    }
    if (!doc.IsObject()) {
        error = "not a JSON object";
        return false;
    }
    return true;
}

// "frameRate": above 0 and at most kMaxFrameRate. Rates beyond make loops shorter than any
// frame can resolve; they are refused rather than clamped so the fault shows in the data.
bool frameRate(const Json& object, double fallback, double& out, Reader& r, const std::string& where) {
    if (!r.number(object, "frameRate", fallback, 0.0, kMaxFrameRate, out, where)) return false;
    // The range check above includes its lower limit, so a rate of exactly 0 gets through it and
    // has to be refused here.
    if (!(out > 0)) return r.fail(where, "frameRate is out of range");
    return true;
}

// Multipliers come as percentages and are stored as 0 to 1, so 50 becomes 0.5, while offsets stay
// in -255 to 255. Absent members mean no change: 100 and 0. The result is written only once all
// eight numbers have passed.
bool color(const Json& raw, ColorTransform& out, Reader& r, const std::string& where) {
    if (!raw.IsObject()) return r.fail(where, "a colour is not an object");
    float m[4];
    float o[4];
    const char* multipliers[] = {"aM", "rM", "gM", "bM"};
    const char* offsets[] = {"aO", "rO", "gO", "bO"};
    for (int i = 0; i < 4; ++i) {
        if (!r.number(raw, multipliers[i], 100, 0, 100, m[i], where)) return false;
        if (!r.number(raw, offsets[i], 0, -255, 255, o[i], where)) return false;
    }
    out = {m[0] / 100, m[1] / 100, m[2] / 100, m[3] / 100, o[0], o[1], o[2], o[3]};
    return true;
}

// Decides how a keyframe moves towards the next one. A "curve" wins over "tweenEasing"; with
// neither, the keyframe holds its value. Curve numbers are appended to the timeline's shared array
// and the keyframe records where they start and how many there are.
bool tween(const Json& raw, KeyFrame& frame, Timeline& timeline, Reader& r, const std::string& where) {
    if (const Json* curve = Reader::member(raw, "curve")) {
        // The size test for less than 4 must come before the subtraction, because Size() is
        // unsigned and would wrap. Four numbers are the two handles of a single piece; each
        // further six add a point and two more handles, so 10 numbers make two pieces.
        if (!curve->IsArray() || curve->Size() < 4 || curve->Size() > kMaxCurveNumbers || (curve->Size() - 4) % 6 != 0) {
            return r.fail(where, "curve is not 4 + 6k numbers");
        }
        std::vector<double> c;
        for (const Json& n : curve->GetArray()) {
            if (!n.IsNumber() || !std::isfinite(n.GetDouble()) || std::fabs(n.GetDouble()) > 100) {
                return r.fail(where, "curve holds a number out of range");
            }
            c.push_back(n.GetDouble());
        }
        // Each piece runs from a point to the next with both handles between them in x, so
        // x only grows along the curve and every progress has one value.
        double fromX = 0;
        for (size_t i = 0; i < c.size(); i += 6) {
            // The last piece has no stored end point; it ends at x = 1. With 10 numbers, i = 0
            // ends at c[4] and i = 6 ends at 1.
            const double toX = i + 4 < c.size() ? c[i + 4] : 1.0;
            if (toX < fromX || toX > 1 || c[i] < fromX || c[i] > toX || c[i + 2] < fromX || c[i + 2] > toX) {
                return r.fail(where, "curve does not go forward in time");
            }
            fromX = toX;
        }
        frame.tween = TweenType::Curve;
        // An index and not a pointer, because the array grows and may move as later keyframes add
        // their curves.
        frame.curve = static_cast<uint32_t>(timeline.curves.size());
        frame.curveCount = static_cast<uint32_t>(c.size());
        for (double n : c) timeline.curves.push_back(static_cast<float>(n));
        return true;
    }
    const Json* easing = Reader::member(raw, "tweenEasing");
    // Null is tested here, before r.number would refuse it, because for this key null is a valid
    // way to say "no tween".
    if (!easing || easing->IsNull()) {
        frame.tween = TweenType::None;
        return true;
    }
    double e = 0;
    // The range packs a kind and a strength into one number: -0.3 is EaseIn at 0.3, 0.3 is EaseOut
    // at 0.3, 1.4 is EaseInOut at 0.4, and 0 is plain linear.
    if (!r.number(raw, "tweenEasing", 0, -1, 2, e, where)) return false;
    if (e == 0) {
        frame.tween = TweenType::Linear;
    } else if (e < 0) {
        frame.tween = TweenType::EaseIn;
        frame.easing = static_cast<float>(-e);
    } else if (e <= 1) {
        frame.tween = TweenType::EaseOut;
        frame.easing = static_cast<float>(e);
    } else {
        frame.tween = TweenType::EaseInOut;
        frame.easing = static_cast<float>(e - 1);
    }
    return true;
}

// Reads the values of one keyframe into out (the timeline's stride of them).
using ValueReader = bool (*)(const Json& frame, float scale, float* out, Reader& r, const std::string& where);

bool translateValues(const Json& f, float scale, float* out, Reader& r, const std::string& where) {
    if (!r.number(f, "x", 0, -kMaxCoordinate, kMaxCoordinate, out[0], where)) return false;
    if (!r.number(f, "y", 0, -kMaxCoordinate, kMaxCoordinate, out[1], where)) return false;
    out[0] *= scale;
    out[1] *= scale;
    // The limits apply before scaling, so a very large scale can still push the product out of a
    // float; this catches the resulting infinity.
    if (!std::isfinite(out[0]) || !std::isfinite(out[1])) return r.fail(where, "a translation is out of range");
    return true;
}

// The import scale is ignored because these are ratios, not lengths.
bool scaleValues(const Json& f, float, float* out, Reader& r, const std::string& where) {
    return r.number(f, "x", 1, -kMaxScale, kMaxScale, out[0], where) &&
           r.number(f, "y", 1, -kMaxScale, kMaxScale, out[1], where);
}

bool displayValues(const Json& f, float, float* out, Reader& r, const std::string& where) {
    int index = 0;
    if (!r.integer(f, "value", 0, -1, static_cast<int>(kMaxItems), index, where)) return false;
    // Stored as a float to share the timeline's value array. The range ends at kMaxItems, far
    // below where floats stop holding whole numbers exactly.
    out[0] = static_cast<float>(index);
    return true;
}

bool colorValues(const Json& f, float, float* out, Reader& r, const std::string& where) {
    // When the keyframe has no "value", the default colour is what gets stored.
    ColorTransform c;
    if (const Json* value = Reader::member(f, "value")) {
        if (!color(*value, c, r, where)) return false;
    }
    // This order is the layout of a colour timeline's eight values; code that reads the samples
    // back must use the same one.
    const float values[] = {c.alphaMultiplier, c.redMultiplier, c.greenMultiplier, c.blueMultiplier,
                            c.alphaOffset,     c.redOffset,     c.greenOffset,     c.blueOffset};
    std::copy(std::begin(values), std::end(values), out);
    return true;
}

// Rotation keyframes: "rotate" (clockwise degrees) and "clockwise", the way to turn to the
// next keyframe: 0 the shorter way, n > 0 clockwise and n - 1 more whole turns, n < 0 the
// same anticlockwise. Angles are kept unwound so that a tween between them turns that way.
bool rotateTimeline(const Json& list, int animationDuration, Timeline& timeline, Reader& r, const std::string& where);

// Builds every timeline except rotation; the ValueReader supplies what differs. Start times are
// running sums of the durations, so keyframes come out sorted, which frameAt relies on. Values of
// keyframe i begin at i * stride. On failure the timeline is left half filled and must be dropped.
bool keyFrames(const Json& list, int animationDuration, int stride, bool tweened, float scale, ValueReader read,
               Timeline& timeline, Reader& r, const std::string& where) {
    timeline.stride = stride;
    long long at = 0;
    for (const Json& f : list.GetArray()) {
        if (!f.IsObject()) return r.fail(where, "a keyframe is not an object");
        // A keyframe starting exactly at the end is still kept, with duration 0. Those after it
        // are skipped without being checked.
        if (at > animationDuration) break;  // never reached
        int duration = 1;
        if (!r.integer(f, "duration", 1, 0, kMaxFrames, duration, where)) return false;
        KeyFrame frame;
        frame.start = static_cast<int>(at);
        // Cuts the keyframe at the animation's end. In an animation of 6 frames, durations 5 and 3
        // give starts 0 and 5, and the second lasts 1 frame.
        frame.duration = static_cast<int>(std::min<long long>(duration, animationDuration - at));
        if (tweened && !tween(f, frame, timeline, r, where)) return false;
        // Readers write up to eight floats here whatever the stride, so this must be as large as
        // the widest timeline, colour.
        float values[8] = {};
        if (!read(f, scale, values, r, where)) return false;
        timeline.frames.push_back(frame);
        timeline.values.insert(timeline.values.end(), values, values + stride);
        at += duration;
    }
    return true;
}

// Has its own loop because each angle depends on the one before it and on that keyframe's
// "clockwise". From 10 to 350 degrees the plain step is -20: turn 0 stores -10, turn 1 stores 350,
// turn 2 stores 710, and turn -2 stores -370.
bool rotateTimeline(const Json& list, int animationDuration, Timeline& timeline, Reader& r, const std::string& where) {
    timeline.stride = 1;
    timeline.angular = true;
    long long at = 0;
    double previous = 0;
    int turn = 0;
    for (const Json& f : list.GetArray()) {
        if (!f.IsObject()) return r.fail(where, "a keyframe is not an object");
        if (at > animationDuration) break;
        int duration = 1;
        if (!r.integer(f, "duration", 1, 0, kMaxFrames, duration, where)) return false;
        KeyFrame frame;
        frame.start = static_cast<int>(at);
        frame.duration = static_cast<int>(std::min<long long>(duration, animationDuration - at));
        if (!tween(f, frame, timeline, r, where)) return false;
        double degrees = 0;
        if (!r.number(f, "rotate", 0, -kMaxDegrees, kMaxDegrees, degrees, where)) return false;
        double angle = degrees * kDegreesToRadians;
        if (!timeline.frames.empty()) {
            // The file's angle may lie any number of turns away from the unwound previous one, so
            // it is first reduced to the shorter step and the wanted direction is applied to that.
            double step = normalizeRadians(angle - previous);
            if (turn > 0) {
                if (step < 0) step += 2 * kPiD;
                step += 2 * kPiD * (turn - 1);
            } else if (turn < 0) {
                if (step > 0) step -= 2 * kPiD;
                step -= 2 * kPiD * (-turn - 1);
            }
            angle = previous + step;
        }
        // Read only after the angle is settled: this value directs the move to the next keyframe,
        // while the code above still needed the previous keyframe's.
        if (!r.integer(f, "clockwise", 0, -kMaxTurns, kMaxTurns, turn, where)) return false;
        // Turns add up from keyframe to keyframe, so single values within their limits can still
        // run far away together. Twice the limit for one angle is allowed.
        if (!std::isfinite(angle) || std::fabs(angle) > 2 * kMaxDegrees * kDegreesToRadians) {
            return r.fail(where, "rotations wind up out of range");
        }
        previous = angle;
        timeline.frames.push_back(frame);
        timeline.values.push_back(static_cast<float>(angle));
        at += duration;
    }
    return true;
}

// Adds the list's key to the place named in an error, so the message tells which of an object's
// timelines is at fault.
bool timelineList(const Json& raw, const char* key, const std::string& where, Reader& r, const Json*& out) {
    return r.list(raw, key, out, where + " " + key);
}

// The armature must already hold its bones, slots and displays, because timelines refer to them by
// name and are stored with their indices. It must also hold the animations read so far, for the
// check on repeated names.
bool parseAnimation(const Json& a, const ArmatureData& armature, float scale, AnimationData& animation, Reader& r) {
    const std::string& owner = armature.name;
    if (!a.IsObject()) return r.fail(owner, "an animation is not an object");
    if (!r.text(a, "name", animation.name, owner)) return false;
    if (animation.name.empty() || armature.findAnimation(animation.name)) {
        return r.fail(owner, "an animation without a name or with a name used twice");
    }
    const std::string where = owner + " animation " + animation.name;
    if (!r.integer(a, "duration", 1, 0, kMaxFrames, animation.duration, where)) return false;
    if (!r.integer(a, "playTimes", 1, 0, INT_MAX, animation.playTimes, where)) return false;
    if (!r.number(a, "fadeInTime", 0, 0, kMaxFadeSeconds, animation.fadeInTime, where)) return false;

    // Action frames: each lasts "duration" frames; its events fire where it starts.
    const Json* frames = nullptr;
    if (!r.list(a, "frame", frames, where)) return false;
    if (frames) {
        // Wider than int because one length may be INT_MAX, and adding it to a start above 0 would
        // overflow.
        long long at = 0;
        for (const Json& f : frames->GetArray()) {
            if (!f.IsObject()) return r.fail(where, "a frame is not an object");
            if (at > animation.duration) break;  // past the end: never reached
            const Json* events = nullptr;
            if (!r.list(f, "events", events, where)) return false;
            if (events) {
                for (const Json& e : events->GetArray()) {
                    std::string name;
                    if (!r.text(e, "name", name, where)) return false;
                    if (!name.empty()) animation.events.push_back({static_cast<int>(at), name});
                }
            }
            std::string single;
            if (!r.text(f, "event", single, where)) return false;
            if (!single.empty()) animation.events.push_back({static_cast<int>(at), single});
            // The limit on each list is not enough: many frames with many events each would
            // multiply. Checking after every frame keeps the total bounded.
            if (animation.events.size() > kMaxItems) return r.fail(where, "too many frame events");
            int length = 1;
            if (!r.integer(f, "duration", 1, 0, INT_MAX, length, where)) return false;
            at += length;
        }
    }

    const Json* bones = nullptr;
    if (!r.list(a, "bone", bones, where)) return false;
    if (bones) {
        for (const Json& b : bones->GetArray()) {
            std::string name;
            if (!r.text(b, "name", name, where)) return false;
            BoneTimeline timeline;
            timeline.bone = armature.findBone(name);
            // Also catches entries with no name or that are not objects: their name reads as
            // empty, and no bone has an empty name.
            if (timeline.bone < 0) return r.fail(where, "a timeline of an unknown bone '" + name + "'");
            const std::string at = where + " bone " + name;
            const Json* translate = nullptr;
            const Json* rotate = nullptr;
            const Json* scales = nullptr;
            if (!timelineList(b, "translateFrame", at, r, translate) || !timelineList(b, "rotateFrame", at, r, rotate) ||
                !timelineList(b, "scaleFrame", at, r, scales)) {
                return false;
            }
            if (translate && !keyFrames(*translate, animation.duration, 2, true, scale, translateValues,
                                        timeline.translate, r, at + " translateFrame")) {
                return false;
            }
            if (rotate && !rotateTimeline(*rotate, animation.duration, timeline.rotate, r, at + " rotateFrame")) {
                return false;
            }
            if (scales &&
                !keyFrames(*scales, animation.duration, 2, true, scale, scaleValues, timeline.scale, r, at + " scaleFrame")) {
                return false;
            }
            animation.boneTimelines.push_back(std::move(timeline));
        }
    }

    const Json* slots = nullptr;
    if (!r.list(a, "slot", slots, where)) return false;
    if (slots) {
        for (const Json& s : slots->GetArray()) {
            std::string name;
            if (!r.text(s, "name", name, where)) return false;
            SlotTimeline timeline;
            timeline.slot = armature.findSlot(name);
            if (timeline.slot < 0) return r.fail(where, "a timeline of an unknown slot '" + name + "'");
            const std::string at = where + " slot " + name;
            const Json* display = nullptr;
            const Json* colors = nullptr;
            if (!timelineList(s, "displayFrame", at, r, display) || !timelineList(s, "colorFrame", at, r, colors)) {
                return false;
            }
            // Not tweened, since an index halfway between two displays means nothing; each
            // keyframe holds its value until the next.
            if (display && !keyFrames(*display, animation.duration, 1, false, scale, displayValues, timeline.display, r,
                                      at + " displayFrame")) {
                return false;
            }
            const size_t count = armature.slots[static_cast<size_t>(timeline.slot)].displays.size();
            for (float index : timeline.display.values) {
                // Negative indices pass, as they point at no display. With 3 displays, 2 is
                // accepted and 3 is refused, so playback can index the list directly.
                if (index >= 0 && static_cast<size_t>(index) >= count) {
                    return r.fail(at + " displayFrame", "a display index past the slot's displays");
                }
            }
            if (colors &&
                !keyFrames(*colors, animation.duration, 8, true, scale, colorValues, timeline.color, r, at + " colorFrame")) {
                return false;
            }
            animation.slotTimelines.push_back(std::move(timeline));
        }
    }
    return true;
}

// The order of the sections matters: slots look up bones, the skin looks up slots, and animations
// look up both and check against the display counts.
bool parseArmature(const Json& raw, double rootFrameRate, float scale, ArmatureData& armature, Reader& r) {
    if (!raw.IsObject()) return r.fail("armature", "not an object");
    if (!r.text(raw, "name", armature.name, "armature")) return false;
    if (armature.name.empty()) return r.fail("armature", "an armature without a name");
    const std::string& where = armature.name;
    double rate = 0;
    // An armature without a rate of its own takes the root's.
    if (!frameRate(raw, rootFrameRate, rate, r, where)) return false;
    armature.frameRate = static_cast<float>(rate);

    const Json* bones = nullptr;
    if (!r.list(raw, "bone", bones, where)) return false;
    if (bones) {
        for (const Json& b : bones->GetArray()) {
            if (!b.IsObject()) return r.fail(where, "a bone is not an object");
            BoneData bone;
            if (!r.text(b, "name", bone.name, where)) return false;
            if (bone.name.empty() || armature.findBone(bone.name) >= 0) {
                return r.fail(where, "a bone without a name or with a name used twice");
            }
            const std::string at = where + " bone " + bone.name;
            std::string parent;
            if (!r.text(b, "parent", parent, at)) return false;
            if (!parent.empty()) {
                // Parents come first, so the bones hold no cycle and a pose is one pass.
                bone.parent = armature.findBone(parent);
                // The bone is not in the list yet when its parent is looked up, so one that names
                // itself as parent is refused here too.
                if (bone.parent < 0) return r.fail(where, "bone " + bone.name + " comes before its parent " + parent);
            }
            if (const Json* t = Reader::member(b, "transform")) {
                if (!t->IsObject()) return r.fail(at, "transform is not an object");
                float skY = 0;
                if (!r.number(*t, "x", 0, -kMaxCoordinate, kMaxCoordinate, bone.transform.x, at) ||
                    !r.number(*t, "y", 0, -kMaxCoordinate, kMaxCoordinate, bone.transform.y, at) ||
                    !r.number(*t, "skY", 0, -kMaxDegrees, kMaxDegrees, skY, at) ||
                    !r.number(*t, "skX", skY, -kMaxDegrees, kMaxDegrees, bone.transform.rotation, at) ||
                    !r.number(*t, "scX", 1, -kMaxScale, kMaxScale, bone.transform.scaleX, at) ||
                    !r.number(*t, "scY", 1, -kMaxScale, kMaxScale, bone.transform.scaleY, at)) {
                    return false;
                }
                bone.transform.x *= scale;
                bone.transform.y *= scale;
                bone.transform.rotation = static_cast<float>(bone.transform.rotation * kDegreesToRadians);
                if (!std::isfinite(bone.transform.x) || !std::isfinite(bone.transform.y)) {
                    return r.fail(at, "a position is out of range");
                }
            }
            armature.bones.push_back(bone);
        }
    }

    const Json* slots = nullptr;
    if (!r.list(raw, "slot", slots, where)) return false;
    // Runs parallel to armature.slots, one entry per slot. It tells a displayIndex written in the
    // file from the default 0, which must not be refused on a slot without displays.
    std::vector<bool> indexGiven;
    if (slots) {
        for (const Json& s : slots->GetArray()) {
            if (!s.IsObject()) return r.fail(where, "a slot is not an object");
            SlotData slot;
            std::string bone;
            if (!r.text(s, "name", slot.name, where) || !r.text(s, "parent", bone, where)) return false;
            slot.bone = armature.findBone(bone);
            if (slot.name.empty() || slot.bone < 0 || armature.findSlot(slot.name) >= 0) {
                return r.fail(where, "a slot needs a name of its own and a bone");
            }
            const std::string at = where + " slot " + slot.name;
            if (!r.integer(s, "displayIndex", 0, -1, static_cast<int>(kMaxItems), slot.displayIndex, at)) return false;
            indexGiven.push_back(Reader::member(s, "displayIndex") != nullptr);
            if (const Json* c = Reader::member(s, "color")) {
                if (!color(*c, slot.color, r, at)) return false;
            }
            armature.slots.push_back(slot);
        }
    }

    // Displays come from the first skin (the default one).
    const Json* skins = nullptr;
    if (!r.list(raw, "skin", skins, where)) return false;
    if (skins && !skins->Empty()) {
        const Json* skinSlots = nullptr;
        // A first skin that is not an object yields no list, and so no displays, instead of an
        // error.
        if (!r.list((*skins)[0], "slot", skinSlots, where + " skin")) return false;
        if (skinSlots) {
            for (const Json& s : skinSlots->GetArray()) {
                std::string name;
                if (!r.text(s, "name", name, where + " skin")) return false;
                const int index = armature.findSlot(name);
                if (index < 0) continue;  // a display of a slot the armature does not have: never shown
                // The reference stays valid because no slot is added while the skin is read.
                SlotData& slot = armature.slots[static_cast<size_t>(index)];
                const Json* displays = nullptr;
                if (!r.list(s, "display", displays, where + " skin slot " + name)) return false;
                if (!displays) continue;
                for (const Json& d : displays->GetArray()) {
                    // Counts what the slot already holds, not just this list: a slot named twice
                    // in the skin collects the displays of both entries.
                    if (slot.displays.size() >= kMaxItems) break;
                    DisplayData display;
                    if (!r.text(d, "name", display.name, where + " skin slot " + name) ||
                        !r.text(d, "type", display.type, where + " skin slot " + name)) {
                        return false;
                    }
                    // Only an absent type becomes "image"; one given as an empty string stays
                    // empty.
                    if (!Reader::member(d, "type")) display.type = "image";
                    slot.displays.push_back(display);
                }
            }
        }
    }
    // Has to wait until the skin is read, since before that every slot's display list is empty.
    for (size_t i = 0; i < armature.slots.size(); ++i) {
        const SlotData& slot = armature.slots[i];
        if (indexGiven[i] && slot.displayIndex >= 0 && static_cast<size_t>(slot.displayIndex) >= slot.displays.size()) {
            return r.fail(where + " slot " + slot.name, "displayIndex is past the slot's displays");
        }
    }

    const Json* animations = nullptr;
    if (!r.list(raw, "animation", animations, where)) return false;
    if (animations) {
        for (const Json& a : animations->GetArray()) {
            AnimationData animation;
            if (!parseAnimation(a, armature, scale, animation, r)) return false;
            armature.animations.push_back(std::move(animation));
        }
    }
    return true;
}

}  // namespace

// With starts 0, 5 and 8, a time of 7.9 gives 1 and exactly 5 also gives 1. Times before the first
// keyframe give 0, and among keyframes with the same start the last one wins. An empty timeline
// gives 0 too, so callers must check for that themselves.
size_t Timeline::frameAt(double f) const {
    // The last keyframe whose start is at or before f.
    auto it = std::upper_bound(frames.begin(), frames.end(), f,
                               [](double value, const KeyFrame& frame) { return value < frame.start; });
    return it == frames.begin() ? 0 : static_cast<size_t>(it - frames.begin()) - 1;
}

// Writes stride floats to out for time f, in frames. The timeline must hold at least one keyframe.
// With wrap, the last keyframe moves towards the first, so a loop closes smoothly; without it, the
// last value is held.
void Timeline::sample(double f, bool wrap, float* out) const {
    const size_t count = frames.size();
    const size_t i = frameAt(f);
    const KeyFrame& frame = frames[i];
    const float* from = &values[i * static_cast<size_t>(stride)];
    const bool last = i + 1 == count;
    // The test on duration also guards the division below.
    if (frame.tween == TweenType::None || frame.duration <= 0 || (last && (!wrap || count < 2))) {
        std::copy(from, from + stride, out);
        return;
    }
    const float* to = last ? &values[0] : &values[(i + 1) * static_cast<size_t>(stride)];
    // Start 5 and duration 4 at time 6 give 0.25. Clamping keeps times outside the keyframe at one
    // of its ends.
    const double linear = std::min(1.0, std::max(0.0, (f - frame.start) / frame.duration));
    const float p = easedProgress(*this, frame, static_cast<float>(linear));
    for (int k = 0; k < stride; ++k) {
        float target = to[k];
        // Stored angles are unwound, so the last may be 710 degrees and the first 0. Blending
        // straight to 0 would spin back nearly two turns; the shorter way goes to 720, which looks
        // the same as 0.
        if (angular && last) target = from[k] + static_cast<float>(normalizeRadians(static_cast<double>(to[k]) - from[k]));
        out[k] = from[k] + (target - from[k]) * p;
    }
}

// Maps linear progress 0 to 1 to eased progress. The easing is a strength that blends from the
// straight line to the full shape: EaseIn at 0.5 turns 0.5 into 0.375, and EaseOut turns it into
// 0.625. A curve is solved for x = p and answers with its y.
float easedProgress(const Timeline& timeline, const KeyFrame& frame, float p) {
    switch (frame.tween) {
        case TweenType::None:
            return 0.0f;
        case TweenType::Linear:
            return p;
        case TweenType::EaseIn:
            return p + (p * p - p) * frame.easing;
        case TweenType::EaseOut:
            return p + ((1 - (1 - p) * (1 - p)) - p) * frame.easing;
        case TweenType::EaseInOut:
            return p + (0.5f * (1 - std::cos(p * kPi)) - p) * frame.easing;
        case TweenType::Curve:
            break;
    }
    // The piece of the curve whose x range holds p, then its parameter for x = p by
    // halving (x only grows along a piece), and the y there.
    const float* c = &timeline.curves[frame.curve];
    const uint32_t n = frame.curveCount;
    float x0 = 0, y0 = 0;
    uint32_t piece = 0;
    // With 10 numbers, a point at x = 0.4 and p = 0.6, this moves on once: piece becomes 6, the
    // start is that point, and the end is the implied (1, 1).
    while (piece + 4 < n && c[piece + 4] < p) {
        x0 = c[piece + 4];
        y0 = c[piece + 5];
        piece += 6;
    }
    const float x1 = c[piece], y1 = c[piece + 1], x2 = c[piece + 2], y2 = c[piece + 3];
    const float x3 = piece + 4 < n ? c[piece + 4] : 1.0f;
    const float y3 = piece + 4 < n ? c[piece + 5] : 1.0f;
    auto bezier = [](float a, float b, float cc, float d, float s) {
        const float u = 1 - s;
        return u * u * u * a + 3 * u * u * s * b + 3 * u * s * s * cc + s * s * s * d;
    };
    auto slope = [](float a, float b, float cc, float d, float s) {
        const float u = 1 - s;
        return 3 * u * u * (b - a) + 6 * u * s * (cc - b) + 3 * s * s * (d - cc);
    };
    // Newton's steps from the straight-line guess, kept inside a shrinking bracket (halving
    // when a step would leave it), so a flat stretch of the curve cannot throw it off.
    float lo = 0, hi = 1;
    // A piece may have no width, when two points share an x. The middle is then the guess, which
    // avoids dividing by zero.
    float s = x3 > x0 ? std::min(1.0f, std::max(0.0f, (p - x0) / (x3 - x0))) : 0.5f;
    for (int step = 0; step < kCurveSteps; ++step) {
        const float error = bezier(x0, x1, x2, x3, s) - p;
        if (std::fabs(error) < 1e-6f) break;
        if (error < 0) {
            lo = s;
        } else {
            hi = s;
        }
        const float d = slope(x0, x1, x2, x3, s);
        // Where the curve is almost flat in x the division would explode; -1 lies outside any
        // bracket and so forces the halving below.
        const float next = d > 1e-6f ? s - error / d : -1.0f;
        s = next > lo && next < hi ? next : 0.5f * (lo + hi);
    }
    // Can go below 0 or above 1, because only the x of the handles is held to that range; curves
    // may overshoot the target value.
    return bezier(y0, y1, y2, y3, s);
}

// The pointer leads into the animations vector, so adding or removing animations can invalidate
// it.
const AnimationData* ArmatureData::findAnimation(const std::string& name) const {
    for (const AnimationData& animation : animations) {
        if (animation.name == name) return &animation;
    }
    return nullptr;
}

// The returned index is what bones, slots and timelines store, so the order of bones must not
// change after parsing. A linear search, meant for load time or for a result that is kept.
int ArmatureData::findBone(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int ArmatureData::findSlot(const std::string& name) const {
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// Shares ownership, so an armature in use stays alive after the SkeletonData it came from is gone.
std::shared_ptr<const ArmatureData> SkeletonData::findArmature(const std::string& name) const {
    for (const auto& armature : armatures) {
        if (armature->name == name) return armature;
    }
    return nullptr;
}

// Everything is built in a local object and moved to out at the very end, so a failed load leaves
// the old data in place. On success error is not cleared; go by the return value.
bool parseSkeletonData(const std::string& json, float scale, SkeletonData& out, std::string& error) {
    rapidjson::Document doc;
    if (!parseJson(json, doc, error)) return false;
    Reader r(error);
    const Json* armatures = nullptr;
    if (!r.list(doc, "armature", armatures, "root")) return false;
    if (!armatures) {
        error = "no armature list";
        return false;
    }
    SkeletonData data;
    if (!r.text(doc, "name", data.name, "root")) return false;
    double rate = 0;
    if (!frameRate(doc, 24, rate, r, "root")) return false;
    data.frameRate = static_cast<float>(rate);
    // Written as a negation so that NaN is caught as well as zero and negative scales; all of
    // them, and infinity, fall back to 1.
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    for (const Json& raw : armatures->GetArray()) {
        auto armature = std::make_shared<ArmatureData>();
        // Passes the root rate as a double, before narrowing, as the fallback for armatures
        // without their own.
        if (!parseArmature(raw, rate, scale, *armature, r)) return false;
        if (data.findArmature(armature->name)) {
            error = "armature " + armature->name + " appears twice";
            return false;
        }
        data.armatures.push_back(armature);
    }
    out = std::move(data);
    return true;
}

// Works like parseSkeletonData, with out replaced only on success. The scale is stored for later
// use and not applied: width and height stay as the file gives them, or 0 when absent.
bool parseTextureAtlasData(const std::string& json, float scale, TextureAtlasData& out, std::string& error) {
    rapidjson::Document doc;
    if (!parseJson(json, doc, error)) return false;
    Reader r(error);
    const Json* subTextures = nullptr;
    if (!r.list(doc, "SubTexture", subTextures, "atlas")) return false;
    if (!subTextures) {
        error = "no SubTexture list";
        return false;
    }
    TextureAtlasData atlas;
    if (!r.text(doc, "name", atlas.name, "atlas") || !r.text(doc, "imagePath", atlas.imagePath, "atlas") ||
        !r.number(doc, "width", 0, 0, 1e6, atlas.width, "atlas") ||
        !r.number(doc, "height", 0, 0, 1e6, atlas.height, "atlas")) {
        return false;
    }
    atlas.scale = scale > 0 && std::isfinite(scale) ? scale : 1;
    for (const Json& sub : subTextures->GetArray()) {
        std::string name;
        if (!r.text(sub, "name", name, "atlas")) return false;
        // Every entry is kept in file order, even one without a name, which becomes an empty
        // string, so positions here match those in the file.
        atlas.subTextures.push_back(name);
    }
    out = std::move(atlas);
    return true;
}

}  // namespace skeletal
}  // namespace engine
