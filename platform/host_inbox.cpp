/*
 * Brings tasks from other threads to the main loop: post() queues them under a lock, and a pump
 * run each frame hands the batch on in arrival order. Tasks posted on the main thread, or before
 * attach(), skip the queue.
 */
#include "platform/host_inbox.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/director.h"
#include "engine/host_call.h"
#include "engine/scheduler.h"

namespace {

struct Inbox {
    std::mutex lock;
    std::vector<std::function<void()>> tasks;  // from other threads, in arrival order
    std::vector<std::function<void()>> spare;  // swapped in by the pump, so it does not allocate
    std::atomic<bool> any{false};
    std::atomic<bool> attached{false};
    std::thread::id main;
};

Inbox& inbox() {
    static Inbox box;
    return box;
}

const char* const kPumpKey = "host.inbox";

}  // namespace

void HostInbox::attach() {
    Inbox& box = inbox();
    {
        std::lock_guard<std::mutex> hold(box.lock);
        box.main = std::this_thread::get_id();
    }
    box.attached = true;
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // The key and the box's address name the entry, so a repeated attach() on the same scheduler
    // adds no second pump.
    if (!scheduler->isScheduled(kPumpKey, &box)) {
        scheduler->schedule([](float) { HostInbox::pump(); }, &box, 0.0f, false, kPumpKey);
    }
}

void HostInbox::post(std::function<void()> task) {
    Inbox& box = inbox();
    if (box.attached) {
        std::lock_guard<std::mutex> hold(box.lock);
        if (std::this_thread::get_id() != box.main) {
            box.tasks.push_back(std::move(task));
            box.any = true;
            return;
        }
    }
    engine::HostCall::postToMainLoop(std::move(task));
}

void HostInbox::pump() {
    Inbox& box = inbox();
    // Read without the lock, so an idle frame never waits; a task flagged just after this is taken
    // by a later pump.
    if (!box.any) return;
    {
        std::lock_guard<std::mutex> hold(box.lock);
        // The last pump left spare empty, so the swap empties tasks. The handover then runs
        // outside the lock and does not hold up threads that post.
        box.spare.swap(box.tasks);
        box.any = false;
    }
    for (std::function<void()>& task : box.spare) engine::HostCall::postToMainLoop(std::move(task));
    box.spare.clear();
}

size_t HostInbox::waiting() {
    Inbox& box = inbox();
    std::lock_guard<std::mutex> hold(box.lock);
    return box.tasks.size();
}
