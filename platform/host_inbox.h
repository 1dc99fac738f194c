#pragma once

#include <functional>

// Where the host's answers arrive. The exported native callbacks post here from whatever
// thread the host calls them on; the task always runs on the main loop, at the next frame when
// posted from the main thread and at the frame after it is noticed when posted from another.
// Nothing of the game runs on the host's thread.
class HostInbox {
public:
    // Any thread.
    static void post(std::function<void()> task);
    // Main thread, at start-up (and again with each new director): names this thread the main
    // one and has every frame collect what other threads posted.
    static void attach();
    // Main thread: hands what other threads posted to the main loop. attach() has every frame
    // call it; tests may call it themselves.
    static void pump();
    // Tasks from other threads not yet handed over.
    static size_t waiting();
};
