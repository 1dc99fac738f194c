/*
 * Checks loading textures, reading picture sizes from file headers, sprite frames from sheets, and
 * the property list reader underneath the sheets. JPEG headers are put together in memory from
 * segments and handed to the size reader directly, or written to temporary files where the path
 * through the texture cache matters. Asynchronous loads are requested first and complete when a
 * test steps frames. Stepping frames also lets the pool drop its references, which the tests of
 * unused textures and frames depend on. The reader tests at the end need no director and so use no
 * fixture.
 */
#include "engine/texture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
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
    // The underscore keeps this apart from frames(), which steps the director; a member called
    // frames here would hide that one.
    SpriteFrameCache* frames_() { return director_->getSpriteFrameCache(); }
};

TEST_F(TextureTest, TextureKnowsItsPathAndPngSize) {
    Texture* texture = textures()->addImage("res/button.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPath(), "res/button.png");
    EXPECT_EQ(texture->getPixelSize(), engine::Size(120, 60));
    EXPECT_EQ(textures()->addImage("res/button.png"), texture) << "cached by path";

    // A file that exists but is no PNG still gives a texture, one without a known size. A missing
    // file gives null and leaves no entry in the cache.
    Texture* unknown = textures()->addImage("res/not_a_png.png");
    ASSERT_NE(unknown, nullptr);
    EXPECT_FALSE(unknown->hasPixelSize());
    EXPECT_EQ(textures()->addImage("res/missing.png"), nullptr);
    EXPECT_EQ(textures()->getTextureForKey("res/missing.png"), nullptr);
}

// JPEG header bytes: SOI, then the given segments.
std::vector<unsigned char> jpeg(std::initializer_list<std::vector<unsigned char>> segments) {
    std::vector<unsigned char> bytes = {0xFF, 0xD8};
    for (const auto& segment : segments) bytes.insert(bytes.end(), segment.begin(), segment.end());
    return bytes;
}

// A segment with its length field; the payload as given.
std::vector<unsigned char> segment(unsigned char marker, const std::vector<unsigned char>& payload) {
    // The length field counts its own two bytes but not the two of the marker, and is stored high
    // byte first: a payload of 9 bytes gives 00 0B.
    const size_t length = payload.size() + 2;
    std::vector<unsigned char> bytes = {0xFF, marker, static_cast<unsigned char>(length >> 8),
                                        static_cast<unsigned char>(length & 0xFF)};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// The payload holds the sample precision, the height, the width and one colour component. Height
// comes before width, so 1080 x 1920 is written as 07 80 04 38; a reader that swaps them fails on
// each case whose sides differ.
std::vector<unsigned char> frameHeader(unsigned char marker, int width, int height) {
    return segment(marker,
                   {8, static_cast<unsigned char>(height >> 8), static_cast<unsigned char>(height & 0xFF),
                    static_cast<unsigned char>(width >> 8), static_cast<unsigned char>(width & 0xFF), 1, 1, 0x11, 0});
}

TEST_F(TextureTest, JpegSizesComeFromTheFrameHeader) {
    Texture* background = textures()->addImage("res/background.jpg");
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getPixelSize(), engine::Size(64, 48));

    const std::vector<unsigned char> app0 = segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    // The markers C4 and CC lie between those of the frame headers but carry coding tables. A
    // reader that took the whole range from C0 to CF as frame headers would read a size out of
    // these.
    const std::vector<unsigned char> huffman = segment(0xC4, std::vector<unsigned char>(17, 0));
    const std::vector<unsigned char> arithmetic = segment(0xCC, {0, 0});
    // Compressed picture data follows a scan header and cannot be walked segment by segment, so
    // the search has to end here.
    const std::vector<unsigned char> scan = segment(0xDA, {1, 1, 0, 0, 0x3F, 0});
    std::vector<unsigned char> filled = jpeg({app0});
    filled.insert(filled.end(), {0xFF, 0xFF, 0xFF});  // fill bytes before a marker
    const std::vector<unsigned char> sof = frameHeader(0xC0, 1080, 1920);
    filled.insert(filled.end(), sof.begin(), sof.end());
    std::vector<unsigned char> restart = jpeg({app0});
    // A reader that expected a length here would take the next two bytes, FF C1, as 65473 and jump
    // far past the frame header.
    restart.insert(restart.end(), {0xFF, 0xD3});  // a marker without a length
    // 65535 is the largest side that two bytes can hold; it catches a reader that treats them as
    // signed.
    const std::vector<unsigned char> wide = frameHeader(0xC1, 65535, 1);
    restart.insert(restart.end(), wide.begin(), wide.end());
    std::vector<unsigned char> cut = jpeg({app0, frameHeader(0xC0, 640, 480)});
    // The frame header segment is 13 bytes long, so 7 are left: marker, length, precision and
    // height. The width is missing, and the height alone must not count as a size.
    cut.resize(cut.size() - 6);  // ends inside the frame header

    // An empty size stands for "unknown". Many of the broken cases carry a well-formed 5 x 5 frame
    // header behind the fault, so a reader that skips over the fault and goes on searching is
    // caught by its answer. The header that is too short holds a precision and a height of 10, but
    // no width.
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
        engine::Size size;
    } cases[] = {
        {"baseline after JFIF", jpeg({app0, frameHeader(0xC0, 640, 480)}), {640, 480}},
        {"progressive", jpeg({app0, frameHeader(0xC2, 30, 20)}), {30, 20}},
        {"tables that look like frame markers are skipped",
         jpeg({huffman, arithmetic, frameHeader(0xC0, 7, 9)}),
         {7, 9}},
        {"fill bytes", filled, {1080, 1920}},
        {"standalone marker", restart, {65535, 1}},
        {"truncated frame header", cut, {}},
        {"image data before any frame header", jpeg({app0, scan, frameHeader(0xC0, 5, 5)}), {}},
        {"end of image first", jpeg({{0xFF, 0xD9}, frameHeader(0xC0, 5, 5)}), {}},
        {"segment length below two", jpeg({{0xFF, 0xE1, 0x00, 0x01}, frameHeader(0xC0, 5, 5)}), {}},
        {"segment longer than the file", jpeg({{0xFF, 0xE1, 0xFF, 0xFF, 1, 2, 3}}), {}},
        {"frame header too short", jpeg({segment(0xC0, {8, 0, 10})}), {}},
        {"zero height", jpeg({frameHeader(0xC0, 640, 0)}), {}},
        {"no marker where one must be", jpeg({app0, {0x12, 0x34}, frameHeader(0xC0, 5, 5)}), {}},
        {"second start of image", jpeg({{0xFF, 0xD8}, frameHeader(0xC0, 5, 5)}), {}},
        {"only the start", jpeg({}), {}},
        {"fill bytes to the end", jpeg({std::vector<unsigned char>(5000, 0xFF)}), {}},
        {"not a JPEG", {0xFF, 0xD9, 0xFF, 0xC0, 0, 11, 8, 0, 10, 0, 10}, {}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        // The last case passes a length of 0 with a data pointer that may be null, so nothing may
        // be read from it.
        EXPECT_EQ(engine::pictureSizeFromHeader(c.bytes.data(), c.bytes.size()), c.size) << c.what;
    }
}

TEST_F(TextureTest, AJpegFrameHeaderFarIntoTheFileIsFoundWithinTheBound) {
    // Metadata segments (at most 64 KiB each) may come before the frame header.
    auto withMetadata = [](size_t segments) {
        std::vector<unsigned char> bytes = {0xFF, 0xD8};
        for (size_t i = 0; i < segments; ++i) {
            // 65533 bytes of payload give a length field of 65535, the largest there is. With its
            // marker such a segment takes 65537 bytes, so after three of them the frame header
            // starts at byte 196613.
            const std::vector<unsigned char> metadata = segment(0xE1, std::vector<unsigned char>(65533, 0x2A));
            bytes.insert(bytes.end(), metadata.begin(), metadata.end());
        }
        const std::vector<unsigned char> sof = frameHeader(0xC0, 2048, 1536);
        bytes.insert(bytes.end(), sof.begin(), sof.end());
        return bytes;
    };
    const std::string folder = ::testing::TempDir();
    auto write = [&](const std::string& name, const std::vector<unsigned char>& bytes) {
        const std::string path = folder + name;
        // Binary mode keeps the bytes as they are on platforms that translate line ends in text
        // files.
        FILE* file = std::fopen(path.c_str(), "wb");
        // An expectation instead of an assertion: a failed ASSERT returns without a value, which
        // does not compile in a lambda that returns the path.
        EXPECT_NE(file, nullptr);
        if (file) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return path;
    };
    Texture* near = textures()->addImage(write("glimwick_near.jpg", withMetadata(3)));
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(near->getPixelSize(), engine::Size(2048, 1536));
    // The division rounds down, so one more segment puts the frame header beyond the bound
    // whatever value the constant has.
    const size_t tooMany = engine::kMaxPictureHeaderBytes / 65537 + 1;
    Texture* far = textures()->addImage(write("glimwick_far.jpg", withMetadata(tooMany)));
    ASSERT_NE(far, nullptr) << "the file is there; only its size is unknown";
    EXPECT_FALSE(far->hasPixelSize());
}

TEST_F(TextureTest, AsyncLoadsCompleteOnLaterFramesInRequestOrderMissingIncluded) {
    std::vector<std::string> done;
    auto record = [&](const std::string& path) {
        // The path is copied because the parameter of the outer lambda is gone by the time the
        // load completes; done outlives the frames and can be captured by reference.
        return [&done, path](Texture* texture) { done.push_back(path + (texture ? " ok" : " none")); };
    };
    textures()->addImageAsync("res/bar.png", record("bar"));
    textures()->addImageAsync("res/missing.png", record("missing"));
    textures()->addImageAsync("res/button.png", record("button"));
    // The path was already asked for above. The second request is not merged into the first: it
    // gets its own completion, in its own place in the order.
    textures()->addImageAsync("res/bar.png", record("bar again"));
    // No completion may run inside the request itself, not even for a missing file.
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
        // Made while completions are being handed out. If the frame went on until nothing was
        // pending, a chain of such requests would all run within one frame.
        textures()->addImageAsync("res/button.png", [&](Texture*) { done.push_back("second"); });
    });
    frames(1);
    EXPECT_EQ(done, (std::vector<std::string>{"first"}));
    frames(1);
    EXPECT_EQ(done, (std::vector<std::string>{"first", "second"}));
}

TEST_F(TextureTest, APausedDirectorHoldsCompletionsUntilItRuns) {
    std::vector<std::string> done;
    director_->pause();
    textures()->addImageAsync("res/bar.png", [&](Texture*) { done.push_back("bar"); });
    frames(3);
    // No frame runs between resume and stopAnimation, so "bar" is still waiting when the second
    // way of stopping begins.
    director_->resume();
    director_->stopAnimation();
    textures()->addImageAsync("res/button.png", [&](Texture*) { done.push_back("button"); });
    frames(3);
    EXPECT_TRUE(done.empty());
    director_->startAnimation();
    frames(1);
    // Both completions arrive in the first running frame, in the order of the requests, although
    // they were made under different kinds of standstill.
    EXPECT_EQ(done, (std::vector<std::string>{"bar", "button"}));
}

TEST_F(TextureTest, RemovingTexturesKeepsThoseInUse) {
    Texture* used = textures()->addImage("res/button.png");
    engine::Sprite* sprite = engine::Sprite::create("res/button.png");
    sprite->retain();
    textures()->addImage("res/bar.png");
    // The new textures are still referenced by the pool. Without this frame bar.png would count as
    // used and stay in the cache.
    frames(1);
    textures()->removeUnusedTextures();
    EXPECT_EQ(textures()->getTextureForKey("res/bar.png"), nullptr);
    EXPECT_EQ(textures()->getTextureForKey("res/button.png"), used);
    // Removal by key does not ask whether the texture is in use. The cache forgets it, while the
    // sprite's reference keeps the object alive.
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
    // The rectangle is the trimmed part in the sheet, 32 x 30; the original size adds the cut-off
    // border again, 34 x 32.
    EXPECT_EQ(heart->getOriginalSize(), engine::Size(34, 32));
    EXPECT_EQ(heart->getTextureFile(), "sheets/icons.png");
    EXPECT_FALSE(heart->isRotated());
    engine::SpriteFrame* gold = frames_()->getSpriteFrameByName("Gold.png");
    ASSERT_NE(gold, nullptr) << "the other key layout of sheets";
    EXPECT_TRUE(gold->isRotated());
    EXPECT_EQ(gold->getOffset(), engine::Vec2(1, -1));
    EXPECT_EQ(frames_()->getSpriteFrameByName("Broken.png"), nullptr) << "a malformed entry is skipped";
    EXPECT_TRUE(logged("Broken.png"));
    // Two frames besides the skipped one: a bad entry costs that entry, and loading the sheet
    // still answers true.
    EXPECT_EQ(frames_()->size(), 2u);
}

TEST_F(TextureTest, MissingOrBrokenSheetsAreReported) {
    EXPECT_FALSE(frames_()->addSpriteFramesWithFile("sheets/missing.plist"));
    EXPECT_FALSE(frames_()->addSpriteFramesWithFile("sheets/no_frames.plist"));
    EXPECT_FALSE(frames_()->addSpriteFramesWithFile("fx/spark.plist"));
    // A file that failed is not noted as loaded, and none of the three failures leaves frames
    // behind.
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

    // Removes by the sheet a frame came from, whereas removeUnusedSpriteFrames goes by who else
    // still holds it.
    frames_()->removeSpriteFramesFromFile("sheets/more.plist");
    EXPECT_EQ(frames_()->getSpriteFrameByName("Star.png"), nullptr);
    EXPECT_NE(frames_()->getSpriteFrameByName("Heart.png"), nullptr);
    EXPECT_FALSE(frames_()->isSpriteFramesWithFileLoaded("sheets/more.plist"));

    frames_()->removeUnusedSpriteFrames();
    EXPECT_NE(frames_()->getSpriteFrameByName("Heart.png"), nullptr) << "the sprite uses it";
    // Gold.png was held by the cache alone and goes; Heart.png has the sprite as a second holder.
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
    // The second list takes the place of the first. Merged lists would have three items here.
    ASSERT_EQ(root["list"].items().size(), 1u);
    EXPECT_EQ(root["list"].items()[0].asNumber(), 3);
}

TEST(PlistReader, RefusesBrokenAndOverdeepFiles) {
    std::string deep = "<plist>";
    for (int i = 0; i < 500; ++i) deep += "<array>";
    // The arrays are closed properly, so the depth is the one thing wrong with this text.
    for (int i = 0; i < 500; ++i) deep += "</array>";
    deep += "</plist>";
    const struct {
        const char* what;
        std::string text;
        // A piece of the expected message, looked up inside the error, so the rest of the wording
        // may change.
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
        // A refused text leaves the value empty, even if part of it had been read before the
        // fault.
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
    // The texts themselves are accepted as strings. Just reading them as numbers gives the
    // fallback, because a value that is not finite does not count as one.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(value.items()[i].asNumber(-1.0), -1.0) << i;
    EXPECT_EQ(value.items()[3].asNumber(-1.0), 2.5);
    std::vector<float> numbers;
    EXPECT_FALSE(engine::parseBraceNumbers("{1,inf}", numbers));
    // 1e39 fits into a double but not into a float, whose largest value is about 3.4e38. The range
    // has to be checked for the type that is stored.
    EXPECT_FALSE(engine::parseBraceNumbers("{{0,0},{1e39,4}}", numbers));
    EXPECT_FALSE(engine::parseBraceNumbers("{nan,2}", numbers));
    EXPECT_TRUE(engine::parseBraceNumbers("{{0,0},{3.5,4}}", numbers));
    // Nested braces are flattened into one row of numbers, and nothing from the refused texts
    // above is left in it.
    EXPECT_EQ(numbers, (std::vector<float>{0, 0, 3.5f, 4}));
}

}  // namespace
}  // namespace enginetest
