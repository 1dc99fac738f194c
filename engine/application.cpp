/*
 * Holds the current application and the context attributes in file-level state, and turns the
 * host's calls into delegate hooks and events. A repeated call to enter the same state does
 * nothing.
 */
#include "engine/application.h"

#include "engine/director.h"
#include "engine/event.h"
#include "engine/event_dispatcher.h"

namespace engine {

namespace {
Application* current = nullptr;
GLContextAttrs contextAttrs;
}  // namespace

Application::Application() { current = this; }

Application::~Application() {
    // An older application that is destroyed late must not clear the pointer to a newer one.
    if (current == this) current = nullptr;
}

Application* Application::getInstance() { return current; }

void Application::setGLContextAttrs(const GLContextAttrs& attrs) { contextAttrs = attrs; }

GLContextAttrs Application::getGLContextAttrs() { return contextAttrs; }

bool Application::openURL(const std::string& url) {
    openedUrls_.push_back(url);
    return false;
}

bool Application::run() {
    initGLContextAttrs();
    return applicationDidFinishLaunching();
}

void Application::enterBackground() {
    if (background_) return;
    // Set before the hook, so a nested call returns at once.
    background_ = true;
    applicationDidEnterBackground();
    // Peeking avoids relying on a director; without one the event is skipped.
    if (Director* director = Director::peekInstance()) {
        director->getEventDispatcher()->dispatchCustomEvent(kEventComeToBackground);
    }
}

void Application::enterForeground() {
    if (!background_) return;
    background_ = false;
    applicationWillEnterForeground();
    if (Director* director = Director::peekInstance()) {
        director->getEventDispatcher()->dispatchCustomEvent(kEventComeToForeground);
    }
}

}  // namespace engine
