#pragma once

#include <functional>
#include <string>

namespace quorvane {

// The screens that the service bridges open with the host's answers: the waiting pop-up, the
// purchase message and the item pop-up, all through the screen manager. A test may listen to
// what the bridges asked for, without changing what they do.
class BridgeScreens {
public:
    enum class Kind { Request, IapMsg, GetItem };
    struct Shown {
        Kind kind = Kind::Request;
        std::string text;
        float seconds = 0.0f;  // the waiting pop-up: -1 stays, 0 closes at once, else closes after
        int z = 0;             // the item pop-up's z-order
    };
    using Listener = std::function<void(const Shown&)>;

    // SceneManager::showRequestUI.
    static void showRequest(const std::string& text, float seconds);
    // SceneManager::showIapMsgUI.
    static void showIapMsg(const std::string& text);
    // SceneManager::showGetItemUI.
    static void showGetItem(int z);

    // Hears every request before it goes to the screen manager; an empty listener stops it.
    static void setListener(Listener listener);
};

}  // namespace quorvane
