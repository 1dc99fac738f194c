#include "engine/texture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/plist.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "platform_fixture.h"

namespace enginetest {
namespace {

using engine::SpriteFrameCache;
using engine::Texture;
using engine::TextureCache;

class TextureTest : public PlatformTest {
protected:
    TextureCache* textures() { return director_->getTextureCache(); }
    SpriteFrameCache* frames_() { return director_->getSpriteFrameCache(); }
};

TEST_F(TextureTest, TextureKnowsItsPathAndPngSize) {
    Texture* texture = textures()->addImage("res/button.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPath(), "res/button.png");
    EXPECT_EQ(texture->getPixelSize(), engine::Size(120, 60));
    EXPECT_EQ(textures()->addImage("res/button.png"), texture) << "cached by path";

    Texture* unknown = textures()->addImage("res/not_a_png.png");
    ASSERT_NE(unknown, nullptr);
    EXPECT_FALSE(unknown->hasPixelSize());
    EXPECT_EQ(textures()->addImage("res/missing.png"), nullptr);
    EXPECT_EQ(textures()->getTextureForKey("res/missing.png"), nullptr);
}

TEST_F(TextureTest, AsyncLoadsCompleteOnLaterFramesInRequestOrderMissingIncluded) {
    std::vector<std::string> done;
    auto record = [&](const std::string& path) {
        return [&done, path](Texture* texture) { done.push_back(path + (texture ? " ok" : " none")); };
    };
    textures()->addImageAsync("res/bar.png", record("bar"));
    textures()->addImageAsync("res/missing.png", record("missing"));
    textures()->addImageAsync("res/button.png", record("button"));
    textures()->addImageAsync("res/bar.png", record("bar again"));
    EXPECT_TRUE(done.empty());
    frames(1);
    EXPECT_EQ(done, (std::vector<std::string>{"bar ok", "missing none", "button ok", "bar again ok"}));
    EXPECT_NE(textures()->getTextureForKey("res/bar.png"), nullptr);
    EXPECT_EQ(textures()->pendingCount(), 0u);
}

TEST_F(TextureTest, RequestsMadeInsideACompletionWaitForTheNextFrame) {
    // The boot screen asks for the next group from the last completion of a group.
    std::vector<std::string> done;
    textures()->addImageAsync("res/bar.png", [&](Texture*) {
        done.push_back("first");
        textures()->addImageAsync("res/button.png", [&](Texture*) { done.push_back("second"); });
    });
    frames(1);
    EXPECT_EQ(done, (std::vector<std::string>{"first"}));
    frames(1);
    EXPECT_EQ(done, (std::vector<std::string>{"first", "second"}));
}

TEST_F(TextureTest, RemovingTexturesKeepsThoseInUse) {
    Texture* used = textures()->addImage("res/button.png");
    engine::Sprite* sprite = engine::Sprite::create("res/button.png");
    sprite->retain();
    textures()->addImage("res/bar.png");
    frames(1);
    textures()->removeUnusedTextures();
    EXPECT_EQ(textures()->getTextureForKey("res/bar.png"), nullptr);
    EXPECT_EQ(textures()->getTextureForKey("res/button.png"), used);
    textures()->removeTextureForKey("res/button.png");
    EXPECT_EQ(textures()->getTextureForKey("res/button.png"), nullptr);
    EXPECT_EQ(sprite->getTexture()->getPath(), "res/button.png") << "the sprite keeps its own reference";
    sprite->release();
}

TEST_F(TextureTest, SheetFramesAreFoundByName) {
    ASSERT_TRUE(frames_()->addSpriteFramesWithFile("sheets/icons.plist"));
    engine::SpriteFrame* heart = frames_()->getSpriteFrameByName("Heart.png");
    ASSERT_NE(heart, nullptr);
    EXPECT_EQ(heart->getRect(), engine::Rect(0, 0, 32, 30));
    EXPECT_EQ(heart->getOriginalSize(), engine::Size(34, 32));
    EXPECT_EQ(heart->getTextureFile(), "sheets/icons.png");
    EXPECT_FALSE(heart->isRotated());
    engine::SpriteFrame* gold = frames_()->getSpriteFrameByName("Gold.png");
    ASSERT_NE(gold, nullptr) << "the other key layout of sheets";
    EXPECT_TRUE(gold->isRotated());
    EXPECT_EQ(gold->getOffset(), engine::Vec2(1, -1));
    EXPECT_EQ(frames_()->getSpriteFrameByName("Broken.png"), nullptr) << "a malformed entry is skipped";
    EXPECT_TRUE(logged("Broken.png"));
    EXPECT_EQ(frames_()->size(), 2u);
}

TEST_F(TextureTest, MissingOrBrokenSheetsAreReported) {
    EXPECT_FALSE(frames_()->addSpriteFramesWithFile("sheets/missing.plist"));
    EXPECT_FALSE(frames_()->addSpriteFramesWithFile("sheets/no_frames.plist"));
    EXPECT_FALSE(frames_()->addSpriteFramesWithFile("fx/spark.plist"));
    EXPECT_FALSE(frames_()->isSpriteFramesWithFileLoaded("sheets/missing.plist"));
    EXPECT_EQ(frames_()->size(), 0u);
}

TEST_F(TextureTest, FramesAreRemovedByFileAndWhenUnused) {
    ASSERT_TRUE(frames_()->addSpriteFramesWithFile("sheets/icons.plist"));
    ASSERT_TRUE(frames_()->addSpriteFramesWithFile("sheets/more.plist"));
    frames(1);  // the pool lets go of the new frames
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName("Heart.png");
    ASSERT_NE(sprite, nullptr);
    sprite->retain();

    frames_()->removeSpriteFramesFromFile("sheets/more.plist");
    EXPECT_EQ(frames_()->getSpriteFrameByName("Star.png"), nullptr);
    EXPECT_NE(frames_()->getSpriteFrameByName("Heart.png"), nullptr);
    EXPECT_FALSE(frames_()->isSpriteFramesWithFileLoaded("sheets/more.plist"));

    frames_()->removeUnusedSpriteFrames();
    EXPECT_NE(frames_()->getSpriteFrameByName("Heart.png"), nullptr) << "the sprite uses it";
    EXPECT_EQ(frames_()->getSpriteFrameByName("Gold.png"), nullptr);
    sprite->release();
    frames(1);  // the pool lets go of the sprite
    frames_()->removeUnusedSpriteFrames();
    EXPECT_EQ(frames_()->size(), 0u);
}

TEST(PlistReader, RepeatedKeyReplacesTheEarlierValue) {
    engine::PlistValue root;
    ASSERT_TRUE(engine::PlistReader::parse(R"(<plist><dict>
        <key>list</key><array><integer>1</integer><integer>2</integer></array>
        <key>list</key><array><integer>3</integer></array>
    </dict></plist>)",
                                           root));
    ASSERT_EQ(root["list"].items().size(), 1u);
    EXPECT_EQ(root["list"].items()[0].asNumber(), 3);
}

TEST(PlistReader, RefusesBrokenAndOverdeepFiles) {
    std::string deep = "<plist>";
    for (int i = 0; i < 500; ++i) deep += "<array>";
    for (int i = 0; i < 500; ++i) deep += "</array>";
    deep += "</plist>";
    const struct {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"nested too deep", deep, "deeper"},
        {"not xml", "<plist><dict>", ""},
        {"no plist element", "<dict/>", "no <plist>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>", "no value"},
        {"bad number", "<plist><integer>12x</integer></plist>", "not a number"},
        {"unknown element", "<plist><thing/></plist>", "unknown element"},
        {"number beyond the largest double", "<plist><real>1e999</real></plist>", "not a number"},
        {"infinity", "<plist><real>-inf</real></plist>", "not a number"},
        {"not a number", "<plist><integer>nan</integer></plist>", "not a number"},
        {"NUL byte after the list", std::string("<plist><true/></plist>") + '\0' + "<junk", "NUL"},
    };
    for (const auto& c : cases) {
        engine::PlistValue value;
        std::string error;
        EXPECT_FALSE(engine::PlistReader::parse(c.text, value, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(value.kind(), engine::PlistValue::Kind::None) << c.what;
    }
}

TEST(PlistReader, TextsOfNumbersThatAreNotFiniteReadAsTheFallback) {
    engine::PlistValue value;
    ASSERT_TRUE(engine::PlistReader::parse(
        "<plist><array><string>inf</string><string>nan</string><string>1e999</string><string>2.5</string>"
        "</array></plist>",
        value));
    ASSERT_EQ(value.items().size(), 4u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(value.items()[i].asNumber(-1.0), -1.0) << i;
    EXPECT_EQ(value.items()[3].asNumber(-1.0), 2.5);
    std::vector<float> numbers;
    EXPECT_FALSE(engine::parseBraceNumbers("{1,inf}", numbers));
    EXPECT_FALSE(engine::parseBraceNumbers("{{0,0},{1e39,4}}", numbers));
    EXPECT_FALSE(engine::parseBraceNumbers("{nan,2}", numbers));
    EXPECT_TRUE(engine::parseBraceNumbers("{{0,0},{3.5,4}}", numbers));
    EXPECT_EQ(numbers, (std::vector<float>{0, 0, 3.5f, 4}));
}

}  // namespace
}  // namespace enginetest
