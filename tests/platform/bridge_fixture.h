#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/local_data.h"
#include "data/storage_data.h"
#include "engine/host_call.h"
#include "platform/bridge_screens.h"
#include "tests/support/app_fixture.h"

namespace quorvane::test {

// A host that records every call and answers a bool method from a table.
class ScriptedHost : public engine::HostReceiver {
public:
    bool onHostCall(const engine::HostCallInfo& call) override {
        calls.push_back(call);
        if (onCall) onCall(call);
        return call.result == engine::HostResult::Bool && answer;
    }
    std::vector<engine::HostCallInfo> named(const std::string& method) const {
        std::vector<engine::HostCallInfo> out;
        for (const auto& c : calls) {
            if (c.method == method) out.push_back(c);
        }
        return out;
    }
    std::vector<engine::HostCallInfo> calls;
    std::function<void(const engine::HostCallInfo&)> onCall;
    bool answer = false;
};

// The booted application with its save loaded, a scripted host, and what the bridges showed.
class BridgeFixture : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        boot();
        if (loadSave) loadSaveState();
        stepFrames(1);
        engine::HostCall::setHost(&host);
        BridgeScreens::setListener([this](const BridgeScreens::Shown& s) { shown.push_back(s); });
    }

    StorageData* storage() { return StorageData::getInstance(); }
    static std::string text(const char* key) { return LocalData::getInstance()->getText(key); }
    std::vector<engine::HostCallInfo> statsCalls(const std::string& method) const { return host.named(method); }
    // The last thing shown in the waiting pop-up.
    const BridgeScreens::Shown* lastRequest() const {
        for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
            if (it->kind == BridgeScreens::Kind::Request) return &*it;
        }
        return nullptr;
    }
    // The waiting pop-up is up and told to stay.
    bool requestStaysUp() const {
        const BridgeScreens::Shown* last = lastRequest();
        return last && last->seconds < 0.0f;
    }

    ScriptedHost host;
    std::vector<BridgeScreens::Shown> shown;
    bool loadSave = true;  // set before SetUp to boot without loading the save
};

}  // namespace quorvane::test
