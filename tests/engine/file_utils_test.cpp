/*
 * Exercises FileUtils through name lookup, whole and limited reads, reads that report a status,
 * atomic and durable writes, and path normalisation. FileUtils is a singleton, so the fixture
 * points its asset root and search paths at a test folder before each test and sets them back
 * afterwards. Tests that write work under getWritablePath() and remove their file at the end.
 * interruptNextWriteAfter arms a cut-off that the next write uses up, so it has to come directly
 * before the write under test.
 */
#include "engine/file_utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace engine;

namespace {

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        files.setAssetRoot(GLIMWICK_TEST_DIR "/engine/fixtures/files");
        // The empty entry stands for the asset root itself. It comes first, so a name present in
        // both folders resolves to the root copy.
        files.setSearchPaths({"", "second"});
    }
    void TearDown() override {
        files.setAssetRoot(GLIMWICK_ASSET_DIR);
        files.setSearchPaths({""});
    }
    FileUtils& files = FileUtils::getInstance();
};

TEST_F(Files, SearchPathsAreTriedInOrder) {
    std::string text;
    ASSERT_TRUE(files.readText("hello.txt", text));
    EXPECT_EQ(text, "root\n");
    ASSERT_TRUE(files.readText("only-second.txt", text));
    EXPECT_EQ(text, "second\n");
    // hello.txt was already read once from the root, so this also shows that a new order takes
    // effect for names looked up before.
    files.setSearchPaths({"second", ""});
    ASSERT_TRUE(files.readText("hello.txt", text));
    EXPECT_EQ(text, "second hello\n");
}

TEST_F(Files, MissingFilesAreReportedMissing) {
    std::string text = "untouched";
    EXPECT_FALSE(files.readText("absent.txt", text));
    // A failed readText leaves the output alone, unlike readFile, which empties it.
    EXPECT_EQ(text, "untouched");
    EXPECT_FALSE(files.isFileExist("absent.txt"));
    EXPECT_EQ(files.fullPathForFilename("absent.txt"), "");
    EXPECT_EQ(files.getStringFromFile("absent.txt"), "");
    EXPECT_FALSE(files.isFileExist("second"));  // a folder is not a file
}

TEST_F(Files, NamesThatClimbOutOfTheirFolderAreRefused) {
    // The asset root is itself named files, so "../files/hello.txt" would land on an existing
    // file. It is refused all the same, because the name steps outside on its way.
    const char* refused[] = {"../files/hello.txt", "second/../../files/hello.txt", "..", "./../x"};
    for (const char* name : refused) EXPECT_EQ(files.fullPathForFilename(name), "") << name;
    // Climbing inside the folder is fine.
    EXPECT_NE(files.fullPathForFilename("second/../hello.txt"), "");
    EXPECT_NE(files.fullPathForFilename("./hello.txt"), "");
}

TEST_F(Files, BytesAreReadWholeOrUpToALimit) {
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(files.readBytes("hello.txt", bytes));
    EXPECT_EQ(bytes.size(), 5u);
    // The vector still holds the 5 bytes of "root\n", so a size of 2 shows that a read replaces
    // the contents and does not append.
    ASSERT_TRUE(files.readBytes("hello.txt", bytes, 2));
    EXPECT_EQ(bytes.size(), 2u);
    EXPECT_FALSE(files.readBytes("absent.txt", bytes));
}

TEST_F(Files, AtomicWriteReplacesAndAnInterruptedOneLeavesTheOldFile) {
    const std::string path = files.getWritablePath() + "atomic.txt";
    ASSERT_TRUE(files.writeStringToFile("first", path));
    ASSERT_TRUE(files.writeStringToFile("second", path));
    std::string text;
    ASSERT_TRUE(files.readText(path, text));
    EXPECT_EQ(text, "second");
    // The next write stops after 3 of its 16 characters, and the old "second" must survive whole.
    files.interruptNextWriteAfter(3);
    EXPECT_FALSE(files.writeStringToFile("third and longer", path));
    ASSERT_TRUE(files.readText(path, text));
    EXPECT_EQ(text, "second");
    EXPECT_TRUE(files.writeStringToFile("fourth", path));  // the interruption was one write only
    files.removeFile(path);
}

TEST_F(Files, ReadingTellsAMissingFileFromOneThatCannotBeRead) {
    const std::string path = files.getWritablePath() + "read-status.txt";
    std::string text = "stale";
    EXPECT_EQ(files.readFile(path, text), FileUtils::ReadStatus::Missing);
    EXPECT_TRUE(text.empty());
    // The length is given because a plain literal would end at the zero byte and store only "a".
    ASSERT_TRUE(files.writeStringToFile(std::string("a\0b", 3), path));
    EXPECT_EQ(files.readFile(path, text), FileUtils::ReadStatus::Read);
    EXPECT_EQ(text, std::string("a\0b", 3));
    files.removeFile(path);
    ASSERT_TRUE(files.writeStringToFile("", path));
    EXPECT_EQ(files.readFile(path, text), FileUtils::ReadStatus::Read) << "empty is not missing";
    files.removeFile(path);
    // Something that is there but does not read as a file.
    ASSERT_TRUE(files.createDirectories(path + "/"));
    EXPECT_EQ(files.readFile(path, text), FileUtils::ReadStatus::Failed);
    // path is a folder at this point. It has to go before a file can be written under the same
    // name.
    std::remove(path.c_str());
    // A folder on the way that is a file.
    ASSERT_TRUE(files.writeStringToFile("x", path));
    EXPECT_EQ(files.readFile(path + "/inside", text), FileUtils::ReadStatus::Failed);
    files.removeFile(path);
}

TEST_F(Files, ADurableWriteAtAnOffsetCutsOffWhatLayPastIt) {
    const std::string path = files.getWritablePath() + "durable.txt";
    std::string text;
    ASSERT_TRUE(files.writeDurablyAt(path, 0, "header\n"));
    // Offsets are the byte counts so far: "header\n" is 7 bytes, and "one\n" brings the end to 11.
    ASSERT_TRUE(files.writeDurablyAt(path, 7, "one\n"));
    files.interruptNextWriteAfter(2);
    EXPECT_FALSE(files.writeDurablyAt(path, 11, "two\n"));
    ASSERT_EQ(files.readFile(path, text), FileUtils::ReadStatus::Read);
    EXPECT_EQ(text, "header\none\ntw") << "the interrupted write left part of itself";
    // Writing again at 11 replaces the torn "tw", so a caller recovers by repeating the offset of
    // the last good end.
    ASSERT_TRUE(files.writeDurablyAt(path, 11, "2\n"));
    ASSERT_EQ(files.readFile(path, text), FileUtils::ReadStatus::Read);
    EXPECT_EQ(text, "header\none\n2\n");
    // Four bytes at offset 0 shrink a 13-byte file to 4, which shows the cut.
    ASSERT_TRUE(files.writeDurablyAt(path, 0, "new\n"));
    ASSERT_EQ(files.readFile(path, text), FileUtils::ReadStatus::Read);
    EXPECT_EQ(text, "new\n");
    EXPECT_FALSE(files.writeDurablyAt(path + "/inside", 0, "x")) << "a folder on the way that is a file";
    files.removeFile(path);
}

TEST(FilesPaths, NormalizeCollapsesDotsAndRefusesClimbs) {
    struct Case {
        const char* in;
        bool ok;
        const char* out;
    };
    // "a/.." comes back to the start and is an accepted empty path, while "a/../../b" fails at its
    // second "..", which has no folder left to drop.
    const Case cases[] = {{"a/b/../c", true, "a/c"}, {"./a//b/", true, "a/b"}, {"a/..", true, ""},
                          {"../a", false, ""},       {"a/../../b", false, ""}, {"a/./b/.", true, "a/b"}};
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(FileUtils::normalizeRelative(c.in, out), c.ok) << c.in;
        // The output is compared only for accepted names; a refused one promises nothing about it
        // here.
        if (c.ok) {
            EXPECT_EQ(out, c.out) << c.in;
        }
    }
}

}  // namespace
