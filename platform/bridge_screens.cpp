/*
 * Sends each pop-up request first to an optional listener and then to the screen manager. With no
 * screen manager the listener still hears the request, but no screen opens.
 */
#include "platform/bridge_screens.h"

#include "scene/scene_manager.h"

namespace quorvane {

namespace {
// Built at its first use, so setting a listener does not depend on the order of static
// initialisation; the reference lets setListener() replace it in place.
BridgeScreens::Listener& listener() {
    static BridgeScreens::Listener hook;
    return hook;
}

void tell(BridgeScreens::Kind kind, const std::string& text, float seconds, int z) {
    // An empty std::function tests false; calling it would throw.
    if (const BridgeScreens::Listener& hook = listener()) {
        BridgeScreens::Shown shown;
        shown.kind = kind;
        shown.text = text;
        shown.seconds = seconds;
        shown.z = z;
        hook(shown);
    }
}
}  // namespace

void BridgeScreens::showRequest(const std::string& text, float seconds) {
    tell(Kind::Request, text, seconds, SceneManager::kTopZ);
    if (SceneManager* screens = SceneManager::getInstance()) screens->showRequestUI(text, seconds);
}

void BridgeScreens::showIapMsg(const std::string& text) {
    tell(Kind::IapMsg, text, 0.0f, SceneManager::kTopZ);
    if (SceneManager* screens = SceneManager::getInstance()) screens->showIapMsgUI(text);
}

void BridgeScreens::showGetItem(int z) {
    tell(Kind::GetItem, std::string(), 0.0f, z);
    if (SceneManager* screens = SceneManager::getInstance()) screens->showGetItemUI(z);
}

void BridgeScreens::setListener(Listener hook) { listener() = std::move(hook); }

}  // namespace quorvane
