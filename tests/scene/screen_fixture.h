#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/timeline.h"
#include "scene/base_ui.h"
#include "scene/scene_manager.h"
#include "scene/singleton_scene.h"
#include "tests/support/app_fixture.h"

namespace quorvane::test {

using Log = std::vector<std::string>;

// A screen that writes what happens to it into a shared log, entries prefixed with its code
// ("6.show(show)", "8.tickA", "6.end(OkBtn)").
class TestScreen : public BaseUI {
public:
    static TestScreen* create(const std::string& layout, Log* log) {
        TestScreen* ui = createScreen<TestScreen>(layout);
        if (ui) ui->log_ = log;
        return ui;
    }

    using BaseUI::onShowUI;
    void onShowUI(const UiIntent& intent) override {
        shownWith.push_back(intent);
        write("show(" + intent.showClip + ")");
        BaseUI::onShowUI(intent);
    }
    void onUpdate(float dt) override {
        if (logTicks) write("tick");
        if (auto call = onTick) call(this, dt);  // a copy: the hook may replace itself
    }
    void onUpdateA(float dt) override {
        if (logTicks) write("tickA");
        if (auto call = onTickA) call(this, dt);
    }
    void onUpdateB(float) override {
        if (logTicks) write("tickB");
    }
    void onTBegin(engine::ui::Widget* widget) override {
        write("begin(" + widget->getName() + ")");
        BaseUI::onTBegin(widget);
    }
    void onTEnd(engine::ui::Widget* widget) override {
        write("end(" + widget->getName() + ")");
        if (auto call = onEnd) call(this, widget);
    }
    void onTCancle(engine::ui::Widget* widget) override { write("cancel(" + widget->getName() + ")"); }

    // Hands a result back to the opener through the intent it was opened with.
    void setResult(const std::string& param) { fromIntent.param = param; }
    // The clip the cached timeline plays (or played last); empty when none ran.
    std::string clip() const { return timeline ? timeline->getCurrentClip() : std::string(); }
    bool clipPlaying() const { return timeline && timeline->isPlaying(); }

    std::function<void(TestScreen*, float)> onTick;
    std::function<void(TestScreen*, float)> onTickA;
    std::function<void(TestScreen*, engine::ui::Widget*)> onEnd;
    std::vector<UiIntent> shownWith;
    bool logTicks = false;

private:
    void write(const std::string& what) {
        if (log_) log_->push_back(std::to_string(getUIFlag()) + "." + what);
    }
    Log* log_ = nullptr;
};

// The application booted with the test layouts found first and a maker that builds test
// screens for the codes in `layouts`.
class ScreenFixture : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        addAssetFolder(std::string(GLIMWICK_TEST_DIR) + "/scene/fixtures");
        SceneManager::setScreenMaker([this](UIFlag flag) -> BaseUI* {
            auto it = layouts.find(flag);
            return it == layouts.end() ? nullptr : TestScreen::create(it->second, &log);
        });
        // The boot screen would load the game and hand over to the title: a plain screen
        // stands in its place, and leaves before the test begins.
        layouts[LogoFlag] = "Plain";
        boot();
        stepFrames(1);  // the scene enters
        manager = SceneManager::getInstance();
        manager->removeAllUI(nullptr);
        layouts.erase(LogoFlag);
        log.clear();
        clearRecords();
    }

    void onStackChange(const StackEvent& event) override {
        log.push_back((event.pushed ? "push(" : "pop(") + std::to_string(event.flag) + ")");
    }

    // Opens a test screen on the stack without an opener.
    TestScreen* open(int flag, int z = UiIntent::kDefaultZ) {
        UiIntent intent;
        intent.flag = static_cast<UIFlag>(flag);
        intent.z = z;
        return dynamic_cast<TestScreen*>(manager->pushUI(intent, nullptr));
    }
    TestScreen* top() const { return dynamic_cast<TestScreen*>(topUI()); }
    TestScreen* onStack(int flag) const {
        for (BaseUI* ui : scene()->getUIStack()) {
            if (ui->getUIFlag() == flag) return dynamic_cast<TestScreen*>(ui);
        }
        return nullptr;
    }
    size_t count(const std::string& entry) const {
        size_t n = 0;
        for (const std::string& e : log) n += e == entry;
        return n;
    }

    std::map<int, std::string> layouts;
    Log log;
    SceneManager* manager = nullptr;
};

}  // namespace quorvane::test
