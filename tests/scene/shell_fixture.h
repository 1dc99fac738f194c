#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/host_call.h"
#include "scene/base_ui.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"
#include "tests/support/app_fixture.h"

namespace quorvane::test {

// A host that answers every bool method through a function of the method's name (false by
// default) and keeps the calls.
class AnsweringHost : public engine::HostReceiver {
public:
    bool onHostCall(const engine::HostCallInfo& call) override {
        calls.push_back(call);
        return call.result == engine::HostResult::Bool && answer && answer(call.method);
    }
    size_t count(const std::string& method) const {
        size_t n = 0;
        for (const auto& c : calls) n += c.method == method;
        return n;
    }
    std::function<bool(const std::string&)> answer;
    std::vector<engine::HostCallInfo> calls;
};

// The whole application on the game's own assets, booted through the real boot screen.
class ShellFixture : public testsupport::AppFixture {
protected:
    static constexpr int kFrameLimit = 1200;  // 20 s: far more than any boot or change takes

    void SetUp() override {
        AppFixture::SetUp();
        engine::HostCall::setHost(&host);
    }
    void TearDown() override {
        AppFixture::TearDown();
        engine::HostCall::reset();
    }

    template <class T>
    T* find() const {
        if (SingletonScene* s = scene()) {
            for (BaseUI* ui : s->getUIStack()) {
                if (auto* found = dynamic_cast<T*>(ui)) return found;
            }
        }
        return nullptr;
    }
    template <class T>
    T* topAs() const {
        return dynamic_cast<T*>(topUI());
    }
    // Steps frames until the condition holds; false when it never does.
    bool stepUntil(const std::function<bool()>& done, int limit = kFrameLimit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            stepFrames(1);
        }
        return done();
    }
    // Steps until the top screen has that code and takes touches.
    bool stepUntilReady(int flag) {
        return stepUntil([this, flag] {
            BaseUI* top = topUI();
            return top && top->getUIFlag() == flag && top->isTouchAvailable();
        });
    }
    // Boots and waits for the title screen.
    void bootToTitle() {
        boot();
        ASSERT_TRUE(stepUntilReady(MainFlag));
    }

    AnsweringHost host;
};

}  // namespace quorvane::test
