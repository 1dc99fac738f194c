#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/root_object.h"
#include "data/json_tool.h"
#include "data/local_data.h"
#include "engine/audio_engine.h"
#include "engine/director.h"
#include "engine/skeletal_armature.h"
#include "engine/skeletal_factory.h"
#include "engine/sprite_frame.h"
#include "game/bubble.h"
#include "game/game_manager.h"
#include "scene/sound_manager.h"
#include "tests/support/storage_fixture.h"

namespace quorvane::test {

// Bubbles with their real look: the configuration tables and the save store loaded (so sounds
// play), the game group's skeletal data and bubble sprite frames in place, a fresh game
// manager. Time moves only when the test steps frames.
class BubbleFixture : public testsupport::StorageFixture {
protected:
    void SetUp() override {
        StorageFixture::SetUp();
        loadStorage();
        loadLooks();
        delete GameManager::_gInstance;
        gm_ = GameManager::getInstance();
        gm_->onInit();
        engine::AudioEngine::clearCallLog();
    }

    void TearDown() override {
        for (Bubble* b : owned_) b->returnToPool();
        owned_.clear();
        RootObject::clearPool(Bubble::getTypeIndex());
        delete GameManager::_gInstance;
        StorageFixture::TearDown();
    }

    static void loadLooks() {
        auto* factory = engine::skeletal::Factory::getInstance();
        ASSERT_NE(factory->loadSkeletonData("dragon/bubble/bubble_ske.json"), nullptr);
        ASSERT_NE(factory->loadTextureAtlasData("dragon/bubble/bubble_tex.json"), nullptr);
        ASSERT_TRUE(engine::Director::getInstance()->getSpriteFrameCache()->addSpriteFramesWithFile("ui/bubble.plist"));
    }

    // A pooled bubble of the kind, given back at the end of the test.
    Bubble* newBubble(int type, bool inScene = true) {
        Bubble* b = RootObject::borrowObject<Bubble>();
        b->init(type, false);
        if (inScene) scene->addChild(b);
        owned_.push_back(b);
        return b;
    }

    // Steps n frames of dt seconds.
    void frames(int n, float dt = testsupport::kFrame) {
        for (int i = 0; i < n; ++i) director->step(dt);
    }

    // The sound numbers played since the last call, in order.
    std::vector<int> sounds() {
        std::vector<int> numbers;
        const std::vector<std::string>& list = SoundManager::getInstance()->getSoundList();
        for (const engine::AudioEngine::Call& call : engine::AudioEngine::getCallLog()) {
            if (call.op != "play") continue;
            for (size_t i = 0; i < list.size(); ++i) {
                if (list[i] == call.path) numbers.push_back(static_cast<int>(i));
            }
        }
        engine::AudioEngine::clearCallLog();
        return numbers;
    }

    static std::string lastAnimation(Bubble* b) {
        return b->getArmature() ? b->getArmature()->getAnimation()->getLastAnimationName() : std::string();
    }

    GameManager* gm_ = nullptr;
    std::vector<Bubble*> owned_;
};

}  // namespace quorvane::test
