/*
 * Checks that a settings store gives back what was written, and that crashes, failed writes and
 * damaged files cost as little as possible. A store has a main file and a journal beside it: a
 * flush appends the changed keys to the journal as one record, and a journal that has grown past
 * its limit is folded into a new main file. On loading, the file is read first and the journal is
 * applied to it only if it belongs to that file; what cannot be used is renamed to a .broken name.
 * The store is a process-wide singleton, so tests imitate a restart by setting its path again. The
 * last fixture runs the store inside frames, where a flush is put off until the frame ends.
 */
#include "engine/settings_store.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

// Removes the main file and each file the store may put beside it. Some tests create folders with
// content at these paths, so a plain file removal would not be enough.
void removeStoreFiles(const std::string& path) {
    for (const char* suffix : {"", ".journal", ".tmp", ".broken", ".journal.broken"}) {
        std::system(("rm -rf '" + path + suffix + "'").c_str());
    }
}

// What the files hold now, as a crash would leave them to the next start.
std::map<std::string, std::string> onDisk(const std::string& path) {
    std::map<std::string, std::string> values;
    EXPECT_TRUE(SettingsStore::readFiles(path, values));
    return values;
}

// The result of the read is not checked here, so a failed read shows only in the comparison the
// caller makes.
std::string readWhole(const std::string& path) {
    std::string text;
    FileUtils::getInstance().readFile(path, text);
    return text;
}

// Each test works on a file named after itself, so leftovers or a parallel run of another test
// cannot disturb it.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        path = FileUtils::getInstance().getWritablePath() + "settings-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        removeStoreFiles(path);
        SettingsStore::setFilePath(path);
    }
    void TearDown() override {
        // The store leaves the path before the files are deleted.
        SettingsStore::setFilePath("");
        removeStoreFiles(path);
    }
    // Setting the path makes the store load its files again, even when the path is the same one.
    // Tests fetch the instance again afterwards and see only what had reached the disk.
    void reopen() { SettingsStore::setFilePath(path); }
    // An ASSERT in a helper returns from the helper only, so after a failed write the calling test
    // still runs on.
    void writeRaw(const std::string& text) { ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(text, path)); }
    std::string path;
};

TEST_F(Settings, ValuesOfEveryTypeSurviveAReopen) {
    SettingsStore& store = SettingsStore::getInstance();
    // Tab, newline and backslash have a meaning in the file format, so they survive only if they
    // are escaped on writing and restored on reading. The key further down does the same for a tab
    // in a key.
    store.setStringForKey("text", "a\tb\nc\\d {\"json\": [1, 2]}");
    store.setIntegerForKey("int", -123456);
    store.setBoolForKey("bool", true);
    store.setFloatForKey("float", 0.1f);
    store.setDoubleForKey("double", 1.0 / 3.0);
    store.setStringForKey("key with spaces=and\tsigns", "v");
    ASSERT_TRUE(store.flush());
    reopen();
    SettingsStore& again = SettingsStore::getInstance();
    EXPECT_EQ(again.getStringForKey("text"), "a\tb\nc\\d {\"json\": [1, 2]}");
    EXPECT_EQ(again.getIntegerForKey("int"), -123456);
    EXPECT_TRUE(again.getBoolForKey("bool"));
    // Compared exactly on purpose: neither 0.1f nor 1/3 is a short decimal, so the text must hold
    // enough digits to give back the same bits.
    EXPECT_EQ(again.getFloatForKey("float"), 0.1f);
    EXPECT_EQ(again.getDoubleForKey("double"), 1.0 / 3.0);
    EXPECT_EQ(again.getStringForKey("key with spaces=and\tsigns"), "v");
    EXPECT_FALSE(again.loadFailed());
}

// The key passed may be the entry's own (the sanitizer build catches a use after the erase).
TEST_F(Settings, AKeyCanBeDeletedByTheStoresOwnCopyOfIt) {
    SettingsStore& store = SettingsStore::getInstance();
    store.setStringForKey("a", "1");
    store.setStringForKey("b", "2");
    ASSERT_TRUE(store.flush());
    store.deleteValueForKey(store.entries().rbegin()->first);
    ASSERT_TRUE(store.flush());
    reopen();
    EXPECT_EQ(SettingsStore::getInstance().entries(), (std::map<std::string, std::string>{{"a", "1"}}));
}

TEST_F(Settings, MissingOrMistypedValuesGiveTheDefault) {
    SettingsStore& store = SettingsStore::getInstance();
    store.setStringForKey("word", "hello");
    EXPECT_EQ(store.getIntegerForKey("word", 5), 5);
    EXPECT_EQ(store.getBoolForKey("word", true), true);
    EXPECT_EQ(store.getDoubleForKey("word", 2.5), 2.5);
    EXPECT_EQ(store.getStringForKey("absent", "dflt"), "dflt");
    EXPECT_EQ(store.getIntegerForKey("absent", -1), -1);
    store.setStringForKey("partly", "12abc");
    // A number followed by other characters counts as mistyped as a whole; the leading 12 is not
    // used.
    EXPECT_EQ(store.getIntegerForKey("partly", 0), 0);
}

TEST_F(Settings, ATruncatedFileIsReportedOnceAndLeavesAUsableEmptyStore) {
    const std::string whole = SettingsStore::serialize({{"a", "1"}, {"b", "2"}});
    std::vector<std::string> logged;
    // The previous sink is put back below, because this one writes to a vector that ends with the
    // test.
    LogSink previous = setLogSink([&](const std::string& line) { logged.push_back(line); });
    // The cuts take off just the last byte, then half the text, then all but three bytes. Even the
    // smallest loss must be noticed.
    for (size_t cut : {whole.size() - 1, whole.size() / 2, size_t(3)}) {
        writeRaw(whole.substr(0, cut));
        logged.clear();
        reopen();
        SettingsStore& store = SettingsStore::getInstance();
        EXPECT_TRUE(store.loadFailed()) << cut;
        EXPECT_EQ(store.size(), 0u) << cut;
        EXPECT_EQ(logged.size(), 1u) << cut;
        EXPECT_TRUE(FileUtils::getInstance().isFileExist(path + ".broken")) << "the broken file is kept aside";
        store.setIntegerForKey("fresh", 1);
        EXPECT_TRUE(store.flush());
    }
    setLogSink(previous);
    // The store that started empty after the last cut must have written files that load again.
    reopen();
    EXPECT_EQ(SettingsStore::getInstance().getIntegerForKey("fresh"), 1);
}

TEST_F(Settings, HostileTextsDoNotParse) {
    // The closing line has to state the true number of entries and be the last one: "end 1" after
    // no entry fails, and so does a line after the end. An unknown escape, another format number
    // and a negative count are refused too.
    const char* texts[] = {"",
                           "garbage",
                           "glimwick-settings 1\nend 1\n",
                           "glimwick-settings 1\nk\tv\nend 1\nextra\n",
                           "glimwick-settings 1\nk\tbad\\escape\nend 1\n",
                           "glimwick-settings 2\nend 0\n",
                           "glimwick-settings 1\nk\tv\nend -1\n"};
    for (const char* text : texts) {
        std::map<std::string, std::string> values;
        EXPECT_FALSE(SettingsStore::parse(text, values)) << text;
    }
    std::map<std::string, std::string> values;
    // An empty store is still a valid file: a header and a count of 0 are enough, while an empty
    // text is not.
    EXPECT_TRUE(SettingsStore::parse("glimwick-settings 1\nend 0\n", values));
}

TEST_F(Settings, AnInterruptedFlushLeavesThePreviousFile) {
    SettingsStore& store = SettingsStore::getInstance();
    store.setStringForKey("level", "1");
    ASSERT_TRUE(store.flush());
    store.setStringForKey("level", "2");
    // Cuts the next write short after 10 bytes, which is less than the record needs.
    FileUtils::getInstance().interruptNextWriteAfter(10);
    EXPECT_FALSE(store.flush());
    // As after a crash: the half-written record is not part of the store.
    EXPECT_EQ(onDisk(path).at("level"), "1");
    // The same with a whole rewrite of the file cut short.
    store.setJournalLimit(1);
    FileUtils::getInstance().interruptNextWriteAfter(10);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(onDisk(path).at("level"), "1");
    EXPECT_FALSE(store.isSaved());
    // The interruption applied to one write only, so this flush goes through. It still has the
    // change, because neither failed flush dropped it, and the fold count includes only the fold
    // that was completed.
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(onDisk(path).at("level"), "2");
    EXPECT_EQ(store.foldCount(), 1u);
}

TEST_F(Settings, AFailedFlushKeepsTheChangeForTheNextFlush) {
    SettingsStore& store = SettingsStore::getInstance();
    store.setStringForKey("k", "v");
    FileUtils::getInstance().interruptNextWriteAfter(0);
    EXPECT_FALSE(store.flush());
    // Nothing was set since the failure, so this flush has work to do only because the change
    // stayed pending.
    EXPECT_TRUE(store.flush());
    reopen();
    EXPECT_EQ(SettingsStore::getInstance().getStringForKey("k"), "v");
}

TEST_F(Settings, FlushWritesOnlyWhenSomethingChanged) {
    SettingsStore& store = SettingsStore::getInstance();
    store.setIntegerForKey("n", 1);
    EXPECT_TRUE(store.flush());
    EXPECT_TRUE(store.flush());
    store.setIntegerForKey("n", 1);  // same value
    EXPECT_TRUE(store.flush());
    // Three flushes, one write: the second had nothing new, and setting the value a key already
    // has is no change. Deleting a key is one, which brings the count to 2.
    EXPECT_EQ(store.writeCount(), 1u);
    store.deleteValueForKey("n");
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.writeCount(), 2u);
    EXPECT_FALSE(store.hasKey("n"));
}

TEST_F(Settings, AFileThatCannotBeReadIsKeptAsideAndNeverWrittenOver) {
    // Something that exists but does not read as a file: a folder in its place.
    ASSERT_TRUE(FileUtils::getInstance().createDirectories(path + "/"));
    reopen();
    SettingsStore& store = SettingsStore::getInstance();
    EXPECT_TRUE(store.loadFailed()) << "not a first start";
    EXPECT_EQ(store.size(), 0u);
    // Uses stat because what was moved aside is a folder, and its type is checked as well.
    struct stat info {};
    EXPECT_EQ(::stat((path + ".broken").c_str(), &info), 0) << "kept aside";
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    store.setStringForKey("k", "v");
    // With the folder out of the way the path is free, so the store can write as usual.
    EXPECT_TRUE(store.flush());
    reopen();
    EXPECT_EQ(SettingsStore::getInstance().getStringForKey("k"), "v");
}

TEST_F(Settings, AnUnreadableFileThatCannotBeMovedAsideIsLeftAlone) {
    // The place for the broken file is taken by a folder that is not empty, so the rename fails.
    ASSERT_TRUE(FileUtils::getInstance().createDirectories(path + "/"));
    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile("the player's save", path + "/inside"));
    ASSERT_TRUE(FileUtils::getInstance().createDirectories(path + ".broken/"));
    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile("older", path + ".broken/inside"));
    reopen();
    SettingsStore& store = SettingsStore::getInstance();
    EXPECT_TRUE(store.loadFailed());
    store.setStringForKey("k", "v");
    // The flush has to fail here and the change stay unsaved, since the data at the path has no
    // copy elsewhere.
    EXPECT_FALSE(store.flush()) << "a write would replace what could not be read";
    EXPECT_FALSE(store.isSaved());
    EXPECT_EQ(readWhole(path + "/inside"), "the player's save");
    // Not even a journal may be started next to something the store could not read.
    EXPECT_FALSE(FileUtils::getInstance().isFileExist(path + ".journal"));
}

TEST_F(Settings, AnUnreadableJournalIsKeptAsideAndTheFileStillLoads) {
    SettingsStore& store = SettingsStore::getInstance();
    // With a limit this small the first flush already folds, so "base" ends up in the main file
    // and does not depend on the journal.
    store.setJournalLimit(1);
    store.setStringForKey("base", "1");
    ASSERT_TRUE(store.flush());  // folded into the file
    ASSERT_TRUE(FileUtils::getInstance().createDirectories(path + ".journal/"));
    reopen();
    SettingsStore& again = SettingsStore::getInstance();
    // The failure is reported although the main file loaded, because changes in the journal may
    // have been lost.
    EXPECT_TRUE(again.loadFailed());
    EXPECT_EQ(again.getStringForKey("base"), "1");
    EXPECT_TRUE(FileUtils::getInstance().createDirectories(path + ".journal.broken/"));
    again.setStringForKey("next", "2");
    EXPECT_TRUE(again.flush());
    reopen();
    EXPECT_EQ(SettingsStore::getInstance().getStringForKey("next"), "2");
}

TEST_F(Settings, AFlushAppendsOnlyWhatChangedAndTheJournalFoldsWhenItOutgrowsTheFile) {
    SettingsStore& store = SettingsStore::getInstance();
    // The values alone come to 80,000 characters, so a flush that rewrote the store could not pass
    // the small bound below.
    for (int i = 0; i < 2000; ++i) store.setStringForKey("level_" + std::to_string(i), std::string(40, 'x'));
    ASSERT_TRUE(store.flush());
    const size_t before = readWhole(store.getJournalPath()).size();
    store.setIntegerForKey("counter", 7);
    ASSERT_TRUE(store.flush());
    // The sizes are unsigned, so a journal that had shrunk would give a huge difference and fail
    // the check as well.
    EXPECT_LT(readWhole(store.getJournalPath()).size() - before, 96u) << "one key's worth, not the store";
    store.deleteValueForKey("level_3");
    ASSERT_TRUE(store.flush());

    // Enough single-key flushes to pass the limit: the journal is folded into the file.
    store.setJournalLimit(4096);
    const size_t folds = store.foldCount();
    // Stops at the first fold. The bound of 500 makes a store that never folds fail the check
    // below and not loop for ever.
    for (int i = 0; store.foldCount() == folds && i < 500; ++i) {
        store.setIntegerForKey("counter", i);
        ASSERT_TRUE(store.flush());
    }
    EXPECT_EQ(store.foldCount(), folds + 1);
    const std::map<std::string, std::string> expected = onDisk(path);
    // 2000 levels, plus the counter, less the deleted level_3, gives 2000 again. The deletion has
    // to survive the fold too.
    EXPECT_EQ(expected.size(), 2000u);
    EXPECT_EQ(expected.count("level_3"), 0u);
    reopen();
    EXPECT_EQ(SettingsStore::getInstance().size(), 2000u);
    EXPECT_EQ(SettingsStore::getInstance().getStringForKey("level_1999"), std::string(40, 'x'));
}

TEST_F(Settings, AJournalLeftBehindByAFoldAppliesToNothing) {
    SettingsStore& store = SettingsStore::getInstance();
    store.setStringForKey("a", "old");
    ASSERT_TRUE(store.flush());
    // Saved while it still applies: it says "a" is "old" and was written before there was a main
    // file.
    const std::string oldJournal = readWhole(store.getJournalPath());
    store.setStringForKey("a", "new");
    store.setStringForKey("b", "new");
    // Makes the next flush fold, which writes both new values to the main file.
    store.setJournalLimit(1);
    ASSERT_TRUE(store.flush());
    ASSERT_EQ(store.foldCount(), 1u);
    // A crash between the new file and the removal of the old journal leaves both.
    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(oldJournal, store.getJournalPath()));
    reopen();
    // Applying the old journal on top of the new file would bring back "old" here.
    EXPECT_EQ(SettingsStore::getInstance().getStringForKey("a"), "new");
    EXPECT_EQ(SettingsStore::getInstance().getStringForKey("b"), "new");
    EXPECT_FALSE(SettingsStore::getInstance().loadFailed());
    EXPECT_TRUE(SettingsStore::getInstance().journalKeptAside()) << "kept aside, not dropped unseen";
    EXPECT_EQ(readWhole(path + ".journal.broken"), oldJournal);
}

TEST_F(Settings, ACutOrDamagedJournalRecordIsDroppedAndTheNextFlushWritesOverIt) {
    SettingsStore& store = SettingsStore::getInstance();
    store.setStringForKey("a", "1");
    ASSERT_TRUE(store.flush());
    const std::string sound = readWhole(store.getJournalPath());
    const std::string journal = store.getJournalPath();
    struct Case {
        const char* name;
        std::string text;
    };
    // A record is a run of lines closed by a commit line, which holds the number of those lines
    // and a value that must fit them. Each text puts one record that breaks this after a sound
    // one.
    const Case cases[] = {
        {"cut before its commit", sound + "s\ta\t2\n"},
        {"cut inside its commit", sound + "s\ta\t2\nc 1 00"},
        {"a byte changed", sound + "s\ta\t3\nc 1 0000000000000000\n"},
        {"a wrong line count", sound + "s\ta\t2\nc 2 0000000000000000\n"},
    };
    for (const Case& c : cases) {
        SettingsStore::setFilePath("");
        ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(c.text, journal));
        reopen();
        SettingsStore& again = SettingsStore::getInstance();
        // The sound record before the damage still counts. A damaged tail is what a crash in the
        // middle of a write leaves behind, so it is not reported as a failed load.
        EXPECT_EQ(again.getStringForKey("a"), "1") << c.name;
        EXPECT_FALSE(again.loadFailed()) << c.name;
        again.setStringForKey("b", c.name);
        ASSERT_TRUE(again.flush());
        // Replay stops at a damaged record, so a new one appended after it would never be reached.
        // The flush has to write over the damage.
        EXPECT_EQ(onDisk(path).at("b"), c.name) << "not hidden behind the damaged record";
        again.deleteValueForKey("b");
        ASSERT_TRUE(again.flush());
    }
}

TEST_F(Settings, HostileJournalsApplyNothingBeyondTheirSoundRecords) {
    std::map<std::string, std::string> values{{"k", "v"}};
    // Among these are a record without its commit, a generation too large for its number type, a
    // header with an extra field or a doubled space, an unknown line type and an unknown format
    // number.
    const char* texts[] = {"", "glimwick-journal 1 7\ns\tk\tx\n", "glimwick-journal 2 0\n", "garbage\n",
                           "glimwick-journal 1 0\nx\tk\nc 1 0000000000000000\n", "glimwick-journal 1 0\nc 0\n",
                           "glimwick-journal 1 99999999999999999999999\n", "glimwick-journal 2 0 - extra\n",
                           "glimwick-journal 2 0 -\ns\tk\tx\n", "glimwick-journal 3 0 -\n", "glimwick-journal 2 0  -\n"};
    for (const char* text : texts) {
        // A fresh copy for each text, so that one that wrongly applies cannot affect the next.
        std::map<std::string, std::string> copy = values;
        SettingsStore::replayJournal(text, SettingsStore::JournalBase(), copy);
        EXPECT_EQ(copy, values) << text;
    }
}

// A file that reaches its closing line but does not parse (a wrong count, bytes after the end)
// or is cut short: the store starts empty, and what it writes from then on is what the next
// start reads, through its journal and through a fold.
TEST_F(Settings, AStoreThatStartsEmptyAfterABrokenFileIsWhatItsNextStartReads) {
    const std::string sound = SettingsStore::serialize({{"a", "1"}}, 9);
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"a wrong count, with a generation", "glimwick-settings 1\na\t1\nend 2 7\n"},
        {"a wrong count, without a generation", "glimwick-settings 1\na\t1\nend 3\n"},
        {"bytes after the closing line", sound + "x"},
        {"cut short", sound.substr(0, sound.size() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore::setFilePath("");
        // Clears the .broken files of the case before as well, which could otherwise satisfy the
        // checks of this one.
        removeStoreFiles(path);
        writeRaw(c.text);
        const std::string journal = "glimwick-journal 2 7 0123456789abcdef\n";  // the broken file's
        ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(journal, path + ".journal"));
        reopen();
        SettingsStore& store = SettingsStore::getInstance();
        ASSERT_TRUE(store.loadFailed());
        // The journal describes changes to a file that could not be read, so it must not be
        // applied to the empty store that replaces it.
        EXPECT_TRUE(store.journalKeptAside());
        EXPECT_EQ(readWhole(path + ".journal.broken"), journal) << "kept aside with its file";
        EXPECT_EQ(store.size(), 0u);
        store.setStringForKey("level_1", "won");
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(onDisk(path).at("level_1"), "won");
        reopen();
        // The second start finds only what the new store wrote. The broken pair is out of the way
        // and is not reported again.
        EXPECT_FALSE(SettingsStore::getInstance().loadFailed());
        EXPECT_FALSE(SettingsStore::getInstance().journalKeptAside());
        EXPECT_EQ(SettingsStore::getInstance().getStringForKey("level_1"), "won");
        // And once the journal is folded into a file of its own.
        SettingsStore::getInstance().setJournalLimit(1);
        SettingsStore::getInstance().setStringForKey("level_2", "won");
        ASSERT_TRUE(SettingsStore::getInstance().flush());
        reopen();
        EXPECT_EQ(SettingsStore::getInstance().getStringForKey("level_1"), "won");
        EXPECT_EQ(SettingsStore::getInstance().getStringForKey("level_2"), "won");
        // Neither the restarts nor the fold may touch the copy that was set aside, since it is all
        // that is left of the old data.
        EXPECT_EQ(readWhole(path + ".broken"), c.text) << "the broken file is kept as it was";
    }
}

// A journal applies only to the file it was written against (its generation and bytes, or no
// file); any other is reported and kept aside, and the store goes on from the file.
TEST_F(Settings, AJournalThatDoesNotBelongToTheFileBesideItIsKeptAsideAndReported) {
    // Journals written by real stores, each holding "j" = "journal".
    auto journalOf = [this](const std::function<void(SettingsStore&)>& before) {
        SettingsStore::setFilePath("");
        removeStoreFiles(path);
        reopen();
        SettingsStore& store = SettingsStore::getInstance();
        // Runs first, so that a case can fold a main file into being before the journal is written
        // against it.
        before(store);
        // The preparation may have set a limit of 1, which would fold "j" into the main file. With
        // 0 the record has to stay in the journal, which is read next.
        store.setJournalLimit(0);
        store.setStringForKey("j", "journal");
        EXPECT_TRUE(store.flush());
        const std::string journal = readWhole(store.getJournalPath());
        SettingsStore::setFilePath("");
        return journal;
    };
    const std::string withoutFile = journalOf([](SettingsStore&) {});
    const std::string ofGenerationOne = journalOf([](SettingsStore& store) {
        store.setJournalLimit(1);
        store.setStringForKey("f", "folded");
        EXPECT_TRUE(store.flush());  // folded: file of generation 1
    });
    std::string oldFormat = withoutFile;  // a journal that names a generation alone
    // Only the header line is replaced, up to its newline; the records stay as the store wrote
    // them.
    oldFormat.replace(0, oldFormat.find('\n'), "glimwick-journal 1 7");
    struct Case {
        const char* name;
        std::string file;  // empty: none
        std::string journal;
    };
    // The second case shows why a generation number alone is not enough: both files are of
    // generation 1 but hold different entries, so the journal has to be tied to the file's bytes
    // as well.
    const Case cases[] = {
        {"a store's own journal beside a file of the format without a generation",
         SettingsStore::serialize({{"f", "file"}}), withoutFile},
        {"another file's journal of the same generation", SettingsStore::serialize({{"f", "file"}}, 1),
         ofGenerationOne},
        {"a journal of a later generation than the file", SettingsStore::serialize({{"f", "file"}}), ofGenerationOne},
        {"a journal of a file that is gone", "", ofGenerationOne},
        {"a journal naming a generation no file has", "", oldFormat},
        {"a journal left by a fold", SettingsStore::serialize({{"f", "file"}}, 2), ofGenerationOne},
        {"not a journal", SettingsStore::serialize({{"f", "file"}}, 1), "garbage\nmore\n"},
    };
    std::vector<std::string> logged;
    LogSink previous = setLogSink([&](const std::string& line) { logged.push_back(line); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore::setFilePath("");
        removeStoreFiles(path);
        if (!c.file.empty()) writeRaw(c.file);
        ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(c.journal, path + ".journal"));
        std::map<std::string, std::string> values;
        // Done before the store opens the path, because opening moves the journal aside and there
        // would be nothing left to misapply.
        SettingsStore::readFiles(path, values);
        EXPECT_EQ(values.count("j"), 0u);
        logged.clear();
        reopen();
        SettingsStore& store = SettingsStore::getInstance();
        EXPECT_FALSE(store.hasKey("j")) << "not applied";
        EXPECT_EQ(store.getStringForKey("f"), c.file.empty() ? "" : "file");
        EXPECT_TRUE(store.journalKeptAside());
        EXPECT_FALSE(store.loadFailed()) << "the file itself is sound";
        // One line per journal, and it has to name the place where the journal can now be found.
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(".journal.broken"), std::string::npos) << logged[0];
        EXPECT_EQ(readWhole(path + ".journal.broken"), c.journal) << "kept as it was";
        // The store writes a journal of its own, which the next start reads.
        store.setStringForKey("next", "1");
        ASSERT_TRUE(store.flush());
        reopen();
        EXPECT_EQ(SettingsStore::getInstance().getStringForKey("next"), "1");
        EXPECT_FALSE(SettingsStore::getInstance().journalKeptAside());
    }
    setLogSink(previous);
}

// Journals in the first format, which name the file's generation alone, still apply to a file
// of that generation (or to no file, for generation 0); a first write cut before its header was
// whole holds nothing and is written over.
TEST_F(Settings, FirstFormatJournalsStillApplyAndACutFirstWriteIsWrittenOver) {
    SettingsStore& store = SettingsStore::getInstance();
    store.setStringForKey("j", "journal");
    ASSERT_TRUE(store.flush());
    std::string journal = readWhole(store.getJournalPath());
    SettingsStore::setFilePath("");
    // Keeps the newline that ends the old header, so a new header can be put directly in front.
    const std::string records = journal.substr(journal.find('\n'));
    struct Case {
        const char* name;
        std::string file;
        std::string journal;
        bool applies;
    };
    // An incomplete header means that no record was ever finished, so nothing is lost and nothing
    // is set aside. A whole first line that is no header, as in the test before, is treated as a
    // foreign journal.
    const Case cases[] = {
        {"no file, generation 0", "", "glimwick-journal 1 0" + records, true},
        {"a file of generation 3", SettingsStore::serialize({{"f", "file"}}, 3), "glimwick-journal 1 3" + records, true},
        {"a first write cut in its header", SettingsStore::serialize({{"f", "file"}}, 3), "glimwick-jour", false},
        {"an empty journal", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore::setFilePath("");
        removeStoreFiles(path);
        if (!c.file.empty()) writeRaw(c.file);
        ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(c.journal, path + ".journal"));
        reopen();
        SettingsStore& again = SettingsStore::getInstance();
        EXPECT_EQ(again.hasKey("j"), c.applies);
        EXPECT_FALSE(again.journalKeptAside());
        EXPECT_FALSE(again.loadFailed());
        again.setStringForKey("next", "1");
        ASSERT_TRUE(again.flush());
        reopen();
        EXPECT_EQ(SettingsStore::getInstance().getStringForKey("next"), "1");
        // The flush in between must not cost the old records: where the journal applied, its key
        // is still there after another restart.
        EXPECT_EQ(SettingsStore::getInstance().hasKey("j"), c.applies);
    }
}

TEST_F(Settings, WriteFaultsLeaveThePreviousStateAndTheChangePending) {
    SettingsStore& store = SettingsStore::getInstance();
    store.setStringForKey("level", "1");
    ASSERT_TRUE(store.flush());
    {
        // The file-size limit of the process (a disk that is full acts the same: the write fails).
        struct rlimit previous {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
        // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write fails with an error that the store can report.
        void (*handler)(int) = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = previous;
        // Leaves room for four more bytes, so the record with its 100 characters can be started
        // but not finished.
        limit.rlim_cur = readWhole(store.getJournalPath()).size() + 4;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        store.setStringForKey("level", std::string(100, '2'));
        // Kept in a variable so that the limit and the handler are restored before the first
        // check. The limit holds for the whole process, including any report the test program
        // writes to a file.
        const bool written = store.flush();
        ::setrlimit(RLIMIT_FSIZE, &previous);
        ::signal(SIGXFSZ, handler);
        EXPECT_FALSE(written);
        EXPECT_FALSE(store.isSaved());
        EXPECT_TRUE(store.hasPendingFlush());
        // The part of the record that did reach the journal has no commit, so the old value still
        // stands.
        EXPECT_EQ(onDisk(path).at("level"), "1");
    }
    EXPECT_TRUE(store.flush()) << "the change was kept";
    EXPECT_TRUE(store.isSaved());
    EXPECT_EQ(onDisk(path).at("level"), std::string(100, '2'));

    // A folder that cannot be made: its place is taken by a file.
    const std::string blocked = path + ".dir";
    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile("x", blocked));
    // The store would need a folder where a regular file already is, so neither kind of flush can
    // succeed.
    SettingsStore::setFilePath(blocked + "/settings.txt");
    SettingsStore& nowhere = SettingsStore::getInstance();
    nowhere.setStringForKey("k", "v");
    EXPECT_FALSE(nowhere.flush());
    EXPECT_FALSE(nowhere.flushNow());
    EXPECT_FALSE(nowhere.isSaved());
    // Moves the store back to the fixture's path before the blocking file goes. That file has a
    // suffix the fixture's cleanup does not cover, so it is removed here.
    SettingsStore::setFilePath(path);
    std::remove(blocked.c_str());
}

// A child process flushes generations in a loop and is killed at random moments: whatever it
// was doing, the next start reads one whole generation (every key of the same one).
TEST_F(Settings, AKillDuringAFlushLeavesOneWholeGeneration) {
    // The parent's store leaves the path, so only the child writes to the files.
    SettingsStore::setFilePath("");
    constexpr int kKeys = 40;
    // The fixed seed gives the same delays on each run, though where in a flush the kill lands
    // still depends on timing.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay(0, 6000);
    int generations = 0;
    for (int trial = 0; trial < 30; ++trial) {
        removeStoreFiles(path);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never leaves its loop, so it cannot return into the test framework and run the
        // remaining tests a second time.
        if (child == 0) {
            SettingsStore::setFilePath(path);
            SettingsStore& store = SettingsStore::getInstance();
            store.setJournalLimit(8 * 1024);  // folds every few generations
            for (int generation = 1;; ++generation) {
                for (int k = 0; k < kKeys; ++k) {
                    // The value is the generation followed by k dots, so key_3 of generation 12 is
                    // "12...". Each key then shows which generation it came from, and key_0 holds
                    // the bare number.
                    store.setStringForKey("key_" + std::to_string(k),
                                          std::to_string(generation) + std::string(static_cast<size_t>(k), '.'));
                }
                store.flush();
            }
        }
        // Waits between 1 and 7 ms, so that kills fall before, during and between flushes.
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + delay(random)));
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure it has ended and can no longer write when the files are
        // read.
        int status = 0;
        ::waitpid(child, &status, 0);
        std::map<std::string, std::string> values;
        ASSERT_TRUE(SettingsStore::readFiles(path, values)) << "trial " << trial;
        if (values.empty()) continue;  // killed before its first flush
        // A smaller count would mean that part of a generation had been applied.
        ASSERT_EQ(values.size(), static_cast<size_t>(kKeys)) << "trial " << trial;
        const std::string generation = values.at("key_0");
        for (int k = 0; k < kKeys; ++k) {
            EXPECT_EQ(values.at("key_" + std::to_string(k)), generation + std::string(static_cast<size_t>(k), '.'))
                << "trial " << trial << " key " << k;
        }
        // Keeps the highest generation seen over the trials. Without the check at the end, the
        // test would also pass if each child were killed before it had done anything worth
        // testing.
        generations = std::max(generations, std::atoi(generation.c_str()));
    }
    EXPECT_GT(generations, 1) << "the children flushed more than once";
}

}  // namespace

namespace {

// Adds a running director, whose frame end triggers the writes that were put off during the frame.
class SettingsInFrames : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        path = FileUtils::getInstance().getWritablePath() + "settings-frames.txt";
        removeStoreFiles(path);
        SettingsStore::setFilePath(path);
    }
    void TearDown() override {
        // The store leaves its path and the files go while the engine is still up; the base is
        // torn down last.
        SettingsStore::setFilePath("");
        removeStoreFiles(path);
        EngineFixture::TearDown();
    }
    // Runs the work inside one frame.
    void inFrame(const std::function<void()>& work) {
        // The callback is due in the very next frame. When stepFrames returns, that frame's end
        // has passed too, so the write it put off has been tried and the caller can check the
        // result.
        engine::Node* node = engine::Node::create();
        scene->addChild(node);
        node->scheduleOnce([work](float) { work(); }, 0.0f, "work");
        stepFrames(1);
        node->removeFromParent();
    }
    std::string path;
};

TEST_F(SettingsInFrames, FlushesInsideAFrameAreWrittenOnceWhenTheFrameEnds) {
    engine::Node* node = engine::Node::create();
    scene->addChild(node);
    // Starts as true, so the test also fails if the callback never runs.
    bool fileExistedDuringFrame = true;
    node->scheduleOnce(
        [&](float) {
            SettingsStore& store = SettingsStore::getInstance();
            for (int i = 0; i < 300; ++i) {
                store.setIntegerForKey("key_" + std::to_string(i), i);
                // Inside a frame this only notes that a write is wanted and answers true, which
                // makes 300 flushes cost a single write.
                EXPECT_TRUE(store.flush());
            }
            fileExistedDuringFrame = FileUtils::getInstance().isFileExist(path) ||
                                     FileUtils::getInstance().isFileExist(path + ".journal");
        },
        0.0f, "write");
    stepFrames(1);
    EXPECT_FALSE(fileExistedDuringFrame);
    EXPECT_EQ(SettingsStore::getInstance().writeCount(), 1u);
    EXPECT_FALSE(SettingsStore::getInstance().hasPendingFlush());
    // Loads the files again, so the value below comes from the disk and not from memory.
    SettingsStore::setFilePath(path);
    EXPECT_EQ(SettingsStore::getInstance().getIntegerForKey("key_299"), 299);
}

TEST_F(SettingsInFrames, AFailedEndOfFrameWriteStaysPendingAndIsRetriedAtTheNextFrameEnd) {
    std::vector<std::string> logged;
    LogSink previous = setLogSink([&](const std::string& line) { logged.push_back(line); });
    bool answer = true;
    inFrame([&] {
        SettingsStore& store = SettingsStore::getInstance();
        store.setIntegerForKey("k", 1);
        // The flush below does not write yet, so the write that gets cut is the one at the end of
        // the frame.
        FileUtils::getInstance().interruptNextWriteAfter(0);
        answer = store.flush();
    });
    EXPECT_TRUE(answer) << "nothing had failed yet";
    SettingsStore& store = SettingsStore::getInstance();
    EXPECT_FALSE(store.isSaved());
    EXPECT_TRUE(store.hasPendingFlush());
    EXPECT_EQ(logged.size(), 1u);
    // The answer tells of the last write, which failed, and not of the one still to come. The
    // interruption is used up, so the write at the end of this frame succeeds even though the
    // flush said false.
    inFrame([&] { answer = store.flush(); });
    EXPECT_FALSE(answer) << "inside a frame, a failing write is reported";
    EXPECT_TRUE(store.isSaved()) << "the frame's end wrote it";
    EXPECT_FALSE(store.hasPendingFlush());
    // Read from the files, which shows that the value set in the first frame was not lost with the
    // failed write.
    EXPECT_EQ(onDisk(path).at("k"), "1");
    setLogSink(previous);
}

}  // namespace
