#pragma once

#include <string>

#include "engine/math.h"

namespace engine {

class Node;

class Event {
public:
    enum class Type { Touch, Keyboard, Custom };

    explicit Event(Type type) : type_(type) {}
    virtual ~Event() = default;

    Type getType() const { return type_; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    // The node of the listener being called, when it is tied to one.
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* node) { currentTarget_ = node; }

private:
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

// One finger. Locations are in world (design) coordinates.
class Touch {
public:
    Touch() = default;
    Touch(int id, const Vec2& location) : id_(id), location_(location), previous_(location), start_(location) {}

    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    void moveTo(const Vec2& location) {
        previous_ = location_;
        location_ = location;
    }

private:
    int id_ = 0;
    Vec2 location_;
    Vec2 previous_;
    Vec2 start_;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class TouchEvent : public Event {
public:
    TouchEvent(TouchPhase phase, Touch* touch) : Event(Type::Touch), phase_(phase), touch_(touch) {}
    TouchPhase getPhase() const { return phase_; }
    Touch* getTouch() const { return touch_; }

private:
    TouchPhase phase_;
    Touch* touch_;
};

// Key codes the game reacts to. The Android back key arrives as Back.
enum class KeyCode : int {
    None = 0,
    Back = 6,
    Backspace = 7,
    Menu = 15,
    Enter = 35,
    Space = 59,
};

class KeyboardEvent : public Event {
public:
    KeyboardEvent(KeyCode code, bool pressed) : Event(Type::Keyboard), code_(code), pressed_(pressed) {}
    KeyCode getKeyCode() const { return code_; }
    bool isPressed() const { return pressed_; }

private:
    KeyCode code_;
    bool pressed_;
};

class CustomEvent : public Event {
public:
    explicit CustomEvent(std::string name, void* userData = nullptr)
        : Event(Type::Custom), name_(std::move(name)), userData_(userData) {}
    const std::string& getEventName() const { return name_; }
    void* getUserData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }

private:
    std::string name_;
    void* userData_;
};

// Names of the application events sent as custom events.
inline constexpr const char* kEventComeToBackground = "engine_come_to_background";
inline constexpr const char* kEventComeToForeground = "engine_come_to_foreground";
// Sent when the renderer has been made again (on a phone, after its GL context was lost):
// whatever keeps programs or uniforms of its own builds them again.
inline constexpr const char* kEventRendererRecreated = "event_renderer_recreated";

}  // namespace engine
