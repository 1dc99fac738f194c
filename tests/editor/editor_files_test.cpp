// Loading a level into the editor and writing it back: the level file, the index, what is
// refused and what fails, driven through the editor's own taps and typed text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/file_utils.h"
#include "game/level_check.h"
#include "tests/editor/editor_fixture.h"

namespace quorvane::test {
namespace {

// Drives the level editor through its own buttons, taps and text fields, then judges it by the
// text it leaves on disk and the reports it makes. A test typically puts a level or index text
// into its output folder, opens the editor on a level number, changes something, presses Save and
// reads the result back. Texts are compared whole where the exact bytes matter, or boiled down to
// lists of cells and header members where only the content does. The report list, the output
// settings and the held editor references are shared for the length of a test, so a loop over
// cases clears the reports and closes the editor between rounds.
class EditorFiles : public EditorFixture {
protected:
    // Opens the editor on the level, presses Save and closes the editor again; the text written.
    std::string loadAndSave(int level) {
        EditorLevelUI* editor = openEditor(std::to_string(level));
        EXPECT_NE(editor, nullptr);
        // ASSERT_NE cannot be used in a function that returns a value, so the null case leaves by
        // hand. The empty string it returns is what the callers' ASSERT_FALSE(empty()) catches,
        // and a file that was never written reads back empty too.
        if (!editor) return std::string();
        select("SaveBtn");
        close();
        return readFile(levelFile(level));
    }
    // The reference taken by openEditor is dropped only after Back has had its 30 frames, so the
    // editor object outlives its own closing. Clearing the list keeps TearDown from releasing the
    // same editor a second time. If the press fails, its ASSERT leaves only select(), and the
    // releases below still run.
    void close() {
        select("BackBtn");
        stepFrames(30);
        for (BaseUI* ui : held_) ui->release();
        held_.clear();
        stepFrames(1);
    }
    // Takes the list by value, so the caller's order is untouched. Sorting makes two cell lists
    // comparable whatever order they were written in, while a doubled or lost cell still shows.
    static std::vector<std::string> sorted(std::vector<std::string> cells) {
        std::sort(cells.begin(), cells.end());
        return cells;
    }
    // The header members of a level text, in the order written.
    static std::vector<std::string> headerOf(const std::string& text) {
        std::vector<std::string> keys;
        const rapidjson::Document doc = parse(text);
        // A text that does not parse to an object gives an empty list, which matches no real
        // header.
        if (!doc.IsObject()) return keys;
        for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
            std::string key = it->name.GetString();
            // Whole numbers and booleans carry their value and any other member only its name:
            // {"shoot":20,"guide":false,"data":[]} gives "shoot=20", "guide=false", "data". The
            // cells and preset_bubble therefore need checks of their own.
            if (it->value.IsInt()) key += "=" + std::to_string(it->value.GetInt());
            if (it->value.IsBool()) key += it->value.GetBool() ? "=true" : "=false";
            keys.push_back(key);
        }
        return keys;
    }
};

// Each shipped level loaded and saved untouched gives back its own cells, kinds and numbers: no
// kind substituted (ice, light, kittens, the animal cover), no arrow angle or shell state lost.
TEST_F(EditorFiles, AShippedLevelLoadedAndSavedUntouchedGivesBackItsOwnCells) {
    // SetUp removes the output folder and each number is saved once, so no round can load a level
    // that an earlier round wrote.
    for (int level = 1; level <= 20; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        std::string shipped;
        ASSERT_TRUE(
            engine::FileUtils::getInstance().readText("levels/level_" + std::to_string(level) + ".json", shipped));
        const std::string saved = loadAndSave(level);
        ASSERT_FALSE(saved.empty()) << allReports();
        // The order of the cells is left out of this comparison because the editor writes them in
        // an order of its own, column by column.
        EXPECT_EQ(sorted(cellsOf(saved)), sorted(cellsOf(shipped)));
        std::vector<std::string> header = headerOf(saved);
        std::vector<std::string> expected = headerOf(shipped);
        // The header is compared unsorted, so a member that is missing, added or moved fails here
        // as well as a changed number.
        EXPECT_EQ(header, expected);
        EXPECT_TRUE(findLevelFileFault(parse(saved)).empty());
    }
    // The index the game reads, with every level's kind as it was.
    rapidjson::Document index = parse(readFile(indexFile()));
    rapidjson::Document shipped;
    ASSERT_TRUE(JsonTool::loadJson("data/levelsInfo.json", shipped));
    // rapidjson compares objects without regard to member order, so this proves that twenty saves
    // changed no entry, not that the index text is identical.
    EXPECT_TRUE(index == shipped);
}

// A level of the editor's own, with every kind the builder would substitute, colours drawn at
// random, an arrow that the display turns the short way and a closed shell: saved twice, the
// two texts are one, and both hold the cells as written.
TEST_F(EditorFiles, ASavedLevelLoadedAndSavedAgainIsByteIdentical) {
    // The cells add up to 19, the count the reports must name below. The two groups list their
    // neighbours explicitly: cover 15 at (1, 2) has the two cells below it, and cover 12 at (6, 3)
    // has all six around it. In the cell lists the arrow reads "6,0:2/46/270.500000" and the shell
    // "7,0:5/45/closed", so a turn stored as -89.5 or a shell that opened would show.
    const std::string level =
        R"({"shoot":25,"target":1,"mode":4,"bubble_type":4,"random_type":2,"one_star":300,"two_star":600,)"
        R"("three_star":900,"max_star":1000,"guide":false,"preset_bubble":[2,1],"data":[)"
        R"({"type":0,"grid2d_x":0,"grid2d_y":0,"on":-1},{"type":3,"grid2d_x":1,"grid2d_y":0,"on":-1},)"
        R"({"type":8,"grid2d_x":2,"grid2d_y":0,"on":-1},{"type":14,"grid2d_x":3,"grid2d_y":0,"on":-1},)"
        R"({"type":16,"grid2d_x":4,"grid2d_y":0,"on":-1},{"type":21,"grid2d_x":5,"grid2d_y":0,"on":-1},)"
        R"({"type":2,"grid2d_x":6,"grid2d_y":0,"on":46,"angle":270.5},{"type":5,"grid2d_x":7,"grid2d_y":0,"on":45,"open":false},)"
        R"({"type":-1,"grid2d_x":8,"grid2d_y":0,"on":18},)"
        R"({"type":32,"grid2d_x":1,"grid2d_y":2,"on":15},{"type":32,"grid2d_x":0,"grid2d_y":3,"on":-1},)"
        R"({"type":32,"grid2d_x":1,"grid2d_y":3,"on":-1},)"
        R"({"type":-1,"grid2d_x":6,"grid2d_y":3,"on":12},{"type":-1,"grid2d_x":5,"grid2d_y":3,"on":-1},)"
        R"({"type":-1,"grid2d_x":6,"grid2d_y":2,"on":-1},{"type":-1,"grid2d_x":7,"grid2d_y":2,"on":-1},)"
        R"({"type":-1,"grid2d_x":7,"grid2d_y":3,"on":-1},{"type":-1,"grid2d_x":7,"grid2d_y":4,"on":-1},)"
        R"({"type":-1,"grid2d_x":6,"grid2d_y":4,"on":-1}]})";
    // The text must pass the game's check before the editor sees it; otherwise a refused save
    // further down would say nothing about the editor.
    ASSERT_TRUE(findLevelFileFault(parse(level)).empty()) << findLevelFileFault(parse(level));
    writeFile(levelFile(412), level);
    const std::string first = loadAndSave(412);
    // The first save replaced the handwritten text, so this round loads what the editor itself
    // wrote. Equality of the two shows that its output is stable, while the cell comparison below
    // ties it to the original.
    const std::string second = loadAndSave(412);
    ASSERT_FALSE(first.empty()) << allReports();
    EXPECT_EQ(first, second);
    EXPECT_EQ(sorted(cellsOf(first)), sorted(cellsOf(level)));
    const rapidjson::Document doc = parse(first);
    ASSERT_TRUE(doc.HasMember("preset_bubble"));
    // Arrays compare element by element, so [2,1] coming back as [1,2] would fail.
    EXPECT_TRUE(doc["preset_bubble"] == parse(level)["preset_bubble"]);
    EXPECT_TRUE(reported(EditorReport::Kind::Loaded, "read " + levelFile(412) + ": 19 cells")) << allReports();
    EXPECT_TRUE(reported(EditorReport::Kind::Written, "wrote " + levelFile(412) + ": 19 cells")) << allReports();
}

// The bubbles are placed in the order (1, 0), (0, 1), (0, 0), but the text must list them by x and
// then by y: (0, 0), (0, 1), (1, 0).
TEST_F(EditorFiles, ANewLevelIsWrittenFromTheTypedNumbersColumnByColumn) {
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    select("Red");
    tapCell(editor, 1, 0);
    tapCell(editor, 0, 1);
    select("Blue");
    tapCell(editor, 0, 0);
    // Shell is tapped twice on the same cell: the second tap changes the state of the shell
    // already there, which the text records as "open":false on the red bubble.
    select("Shell");
    tapCell(editor, 0, 1);
    tapCell(editor, 0, 1);  // closed
    // Two of the scores are deliberately malformed. The field keeps showing what was typed, while
    // the save takes the leading digits: "1200x" is written as 1200 and "oops" as 0.
    for (const auto& [holder, value] : std::vector<std::pair<std::string, std::string>>{{"ShootAmount", "30"},
                                                                                        {"TargetAmount", "11"},
                                                                                        {"BubbleType", "3"},
                                                                                        {"RandomBubbleType", "0"},
                                                                                        {"OneStarScore", "600"},
                                                                                        {"TwoStarScore", "1200x"},
                                                                                        {"ThreeStarScore", "oops"},
                                                                                        {"MaxStarScore", "2000"}}) {
        typeInto(holder, value);
        EXPECT_EQ(fieldText(holder), value);
    }
    select("Guide");
    select("SaveBtn");
    EXPECT_EQ(
        readFile(levelFile(412)),
        R"({"shoot":30,"target":11,"mode":0,"bubble_type":3,"random_type":0,"one_star":600,"two_star":1200,)"
        R"("three_star":0,"max_star":2000,"guide":true,"data":[{"type":0,"grid2d_x":0,"grid2d_y":0,"on":-1},)"
        R"({"type":2,"grid2d_x":0,"grid2d_y":1,"on":45,"open":false},{"type":2,"grid2d_x":1,"grid2d_y":0,"on":-1}]})");
    // The star row is never written; the index gets the new level at its end.
    const rapidjson::Document index = parse(readFile(indexFile()));
    ASSERT_TRUE(index.IsObject());
    const auto last = index.MemberEnd() - 1;
    EXPECT_STREQ(last->name.GetString(), "level_412");
    // An entry new to the index holds its kind and nothing else; no reward is made up for it.
    EXPECT_EQ(JsonTool::valueToString(last->value), R"({"type":"Star"})");
}

TEST_F(EditorFiles, AnArrowSavedWhileItTurnsWritesTheAngleReachedSoFar) {
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    typeLevelNumbers();
    select("Green");
    tapCell(editor, 2, 2);
    select("Arrow");
    tapCell(editor, 2, 2);
    tapCell(editor, 2, 2);  // turns to 180 over half a second
    // A tenth of a second is well inside the half-second turn. Only the open range from 0 to 180
    // is checked afterwards, so the test does not depend on how the turn is eased.
    step(0.1f);
    select("SaveBtn");
    // The cell count is asserted first because the next line indexes "data" and its first element,
    // which rapidjson does not allow on a missing member or an empty array.
    ASSERT_EQ(cellsOf(readFile(levelFile(412))).size(), 1u);
    const double midway = parse(readFile(levelFile(412)))["data"][0]["angle"].GetDouble();
    EXPECT_GT(midway, 0.0);
    EXPECT_LT(midway, 180.0);
    // Together with the earlier step this makes 0.6 seconds, past the end of the turn. The second
    // save, from the same open editor, must then hold the final angle, with a small tolerance for
    // floating point.
    step(0.5f);
    select("SaveBtn");
    EXPECT_NEAR(parse(readFile(levelFile(412)))["data"][0]["angle"].GetDouble(), 180.0, 1e-3);
}

TEST_F(EditorFiles, SavingUnderAnotherNumberWritesThatLevelAndLeavesTheFirstAlone) {
    writeFile(
        levelFile(412),
        R"({"shoot":20,"target":1,"max_star":3000,"mode":0,"data":[{"type":1,"grid2d_x":3,"grid2d_y":0,"on":-1}]})");
    const std::string before = readFile(levelFile(412));
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    // The number in the field at the moment of saving picks the target, not the number the editor
    // was opened with.
    typeInto("Level", "413");
    select("SaveBtn");
    EXPECT_EQ(readFile(levelFile(412)), before);
    EXPECT_EQ(cellsOf(readFile(levelFile(413))), std::vector<std::string>{"3,0:1/-1"});
    const rapidjson::Document index = parse(readFile(indexFile()));
    EXPECT_TRUE(index.HasMember("level_413"));
    // Opening level 412 must not put it in the index; only the number saved gets an entry.
    EXPECT_FALSE(index.HasMember("level_412"));
}

TEST_F(EditorFiles, ALevelNumberThatIsNotOneTo9999IsRefusedAndNothingIsWritten) {
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    typeLevelNumbers();
    select("Blue");
    tapCell(editor, 0, 0);
    // The values sit on both sides of the range, 0 and 10000, or are no plain whole number. "12x"
    // is refused here although a score field would take its leading digits, because a misread
    // level number would overwrite another level.
    for (const char* typed : {"abc", "0", "-3", "10000", "", "12x", "4.5"}) {
        // Without this a refusal from an earlier round could satisfy the check of a later one.
        reports.clear();
        typeInto("Level", typed);
        select("SaveBtn");
        // The folder itself is tested: SetUp removed it, so its absence proves that neither a
        // level nor an index was written.
        EXPECT_FALSE(exists(out)) << typed;
        EXPECT_TRUE(
            reported(EditorReport::Kind::LevelRefused, std::string("level \"") + typed + "\" is not a level number"))
            << typed << "\n"
            << allReports();
    }
    EXPECT_FALSE(tips().empty());
    // The upper limit is itself a valid level number, and spaces around the number are ignored.
    typeInto("Level", " 9999 ");
    select("SaveBtn");
    EXPECT_TRUE(exists(levelFile(9999)));
}

// The editor never writes a level the game would refuse.
TEST_F(EditorFiles, ALevelTheGamesCheckRefusesIsNotWritten) {
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    typeLevelNumbers();
    select("Gray");
    tapCell(editor, 2, 1);
    typeInto("RandomBubbleType", "1");  // a permuted level maps colours 0 to 5 only
    select("SaveBtn");
    EXPECT_FALSE(exists(levelFile(412)));
    EXPECT_TRUE(reported(EditorReport::Kind::LevelRefused, "level 412 not written: ")) << allReports();
    EXPECT_TRUE(reported(EditorReport::Kind::LevelRefused, "Gray (6)")) << allReports();
    // This clears the colour fault, so the next refusal can come only from the bubble type: 9 lies
    // outside 0 to 6. The 6 typed afterwards is the top of that range and must pass with the Gray
    // bubble still in place.
    typeInto("RandomBubbleType", "2");
    typeInto("BubbleType", "9");
    select("SaveBtn");
    EXPECT_FALSE(exists(levelFile(412)));
    EXPECT_TRUE(reported(EditorReport::Kind::LevelRefused, "\"bubble_type\" must lie between 0 and 6")) << allReports();
    typeInto("BubbleType", "6");
    select("SaveBtn");
    EXPECT_TRUE(exists(levelFile(412)));
}

TEST_F(EditorFiles, TheIndexEntryIsReplacedOrAppendedAndEveryOtherMemberKept) {
    // Level 412 stands in the middle and carries a reward, so a replacement that moved the entry
    // or rebuilt it from scratch would show in the text. Level 2 has a reward but no kind.
    const std::string index =
        R"({"level_1":{"type":"Star","reward":{"id":"Gold","amount":10}},)"
        R"("level_412":{"type":"Bird","reward":{"id":"Heart","amount":1}},"level_2":{"reward":3}})";
    writeFile(indexFile(), index);
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    typeLevelNumbers();
    select("ModeWitch");
    select("SaveBtn");
    // Comparing text rather than parsed documents also pins the order of the members, inside each
    // entry and between them.
    EXPECT_EQ(readFile(indexFile()),
              R"({"level_1":{"type":"Star","reward":{"id":"Gold","amount":10}},)"
              R"("level_412":{"type":"Witch","reward":{"id":"Heart","amount":1}},"level_2":{"reward":3}})");
    EXPECT_TRUE(reported(EditorReport::Kind::Written, "wrote " + indexFile() + ": level_412 is Witch"));
    // A level the index lacks goes at its end; an entry without a kind is given one.
    typeInto("Level", "7");
    // The mode is still Witch from the save before, which is why level 7 ends up as a Witch level.
    // It stays last in the index, since the later save of level 2 changes an entry that already
    // has its place.
    select("SaveBtn");
    typeInto("Level", "2");
    select("ModeBird");
    select("SaveBtn");
    EXPECT_EQ(readFile(indexFile()), R"({"level_1":{"type":"Star","reward":{"id":"Gold","amount":10}},)"
                                     R"("level_412":{"type":"Witch","reward":{"id":"Heart","amount":1}},)"
                                     R"("level_2":{"reward":3,"type":"Bird"},"level_7":{"type":"Witch"}})");
}

TEST_F(EditorFiles, AnIndexThatDoesNotReadAsAnObjectIsLeftUntouchedWithAnError) {
    struct Case {
        const char* text;
        const char* why;
    };
    // The cases are a text missing its last brace, a list where an object belongs, and a readable
    // index whose entry for this very level is a plain string.
    for (const Case& c : std::vector<Case>{{"{\"level_1\":{\"type\":\"Star\"}", "does not parse as an object"},
                                           {"[{\"type\":\"Star\"}]", "does not parse as an object"},
                                           {"{\"level_412\":\"Star\"}", "\"level_412\" is not an object"}}) {
        SCOPED_TRACE(c.text);
        reports.clear();
        writeFile(indexFile(), c.text);
        EditorLevelUI* editor = openEditor("412");
        ASSERT_NE(editor, nullptr);
        // The level itself must be acceptable, so that the save gets as far as the index.
        typeLevelNumbers();
        select("SaveBtn");
        // The text must survive byte for byte, broken or not, since writing a new index would lose
        // whatever the old one still held.
        EXPECT_EQ(readFile(indexFile()), c.text);
        EXPECT_TRUE(reported(EditorReport::Kind::WriteFailed, c.why)) << allReports();
        EXPECT_TRUE(reported(EditorReport::Kind::WriteFailed, "is left as it is")) << allReports();
        EXPECT_FALSE(tips().empty());
        close();
    }
    // An index that cannot be read at all (here a folder in its place).
    std::system(("rm -f '" + indexFile() + "' && mkdir -p '" + indexFile() + "'").c_str());
    reports.clear();
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    typeLevelNumbers();
    // saveGame() is called directly because the Save button gives no result. An index that cannot
    // be updated is enough to make it return false.
    EXPECT_FALSE(editor->saveGame());
    EXPECT_TRUE(reported(EditorReport::Kind::WriteFailed, "cannot be read")) << allReports();
    EXPECT_FALSE(tips().empty());
}

TEST_F(EditorFiles, AFileThatCannotBeWrittenIsReportedAndTheIndexIsNotChanged) {
    // A plain file takes the name that the output folder needs, so no folder for the level can be
    // made beneath it. This works whatever rights the test runs with, unlike a write-protected
    // folder.
    writeFile(out + "blocked", "a file where the output folder should be");
    editorSettings().outputFolder = out + "blocked/";
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    typeLevelNumbers();
    EXPECT_FALSE(editor->saveGame());
    EXPECT_TRUE(reported(EditorReport::Kind::WriteFailed, "could not write " + out + "blocked/levels/level_412.json"))
        << allReports();
    EXPECT_TRUE(reported(EditorReport::Kind::WriteFailed, "the index is not changed")) << allReports();
    EXPECT_FALSE(tips().empty());
    EXPECT_EQ(readFile(out + "blocked"), "a file where the output folder should be");
}

TEST_F(EditorFiles, TheAssetTreeIsWrittenOnlyWhenAskedFor) {
    const std::string assets = out + "assets/";
    writeFile(assets + "data/levelsInfo.json", R"({"level_1":{"type":"Star"}})");
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    typeLevelNumbers();
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string root = files.getAssetRoot();
    // The asset root belongs to the shared FileUtils, so it is moved only after the editor has
    // opened from the real assets and is put back before the results are checked. Nothing in
    // between can leave the test early: a failed ASSERT inside select() returns from select()
    // alone.
    files.setAssetRoot(assets);
    select("SaveBtn");
    EXPECT_FALSE(exists(assets + "levels/level_412.json"));
    // The same level is saved once without and once with the setting, so the setting alone
    // accounts for the extra files.
    editorSettings().writeAssetTree = true;
    select("SaveBtn");
    files.setAssetRoot(root);
    EXPECT_EQ(readFile(assets + "levels/level_412.json"), readFile(levelFile(412)));
    EXPECT_EQ(readFile(assets + "data/levelsInfo.json"), R"({"level_1":{"type":"Star"},"level_412":{"type":"Star"}})");
}

TEST_F(EditorFiles, AFileWithoutGuideLoadsClearedAndIsSavedWithGuideFalse) {
    // "guide" is present here but is the number 1, not a boolean, and must count as not set.
    writeFile(levelFile(412), R"({"shoot":20,"target":1,"max_star":3000,"mode":1,"guide":1,"data":[]})");
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getMode(), GameType::Bird);
    EXPECT_EQ(fieldText("ShootAmount"), "20");
    EXPECT_EQ(fieldText("OneStarScore"), "0");
    select("SaveBtn");
    // The saved header is complete and in the editor's fixed order whatever the source had:
    // members the file lacked appear as 0, and "max_star" moves from third place to behind the
    // other scores.
    EXPECT_EQ(
        headerOf(readFile(levelFile(412))),
        (std::vector<std::string>{"shoot=20", "target=1", "mode=1", "bubble_type=0", "random_type=0", "one_star=0",
                                  "two_star=0", "three_star=0", "max_star=3000", "guide=false", "data"}));
}

// An animal or witch whose claimed cells hold no bubble, another cover or another group's
// bubble: the fault is reported, only sound claims are linked, removal gives each bubble back
// once, and the level is written once the designer has mended it.
TEST_F(EditorFiles, AFileWhoseClaimsAreUnsoundLoadsWithTheFaultReportedAndIsNotWrittenUntilMended) {
    // The witches at (2, 4) and (4, 4) both border (3, 4), and the first also borders the iced
    // bubble at (1, 4). The animal at (4, 1) would cover (4, 2) and (5, 2), but the file has no
    // bubble at (5, 2).
    writeFile(
        levelFile(412),
        R"({"shoot":20,"target":1,"max_star":3000,"mode":3,"data":[{"type":32,"grid2d_x":4,"grid2d_y":1,"on":15},)"
        R"({"type":32,"grid2d_x":4,"grid2d_y":2,"on":-1},)"
        R"({"type":-1,"grid2d_x":2,"grid2d_y":4,"on":12},{"type":-1,"grid2d_x":4,"grid2d_y":4,"on":12},)"
        R"({"type":-1,"grid2d_x":3,"grid2d_y":4,"on":-1},{"type":1,"grid2d_x":1,"grid2d_y":4,"on":8}]})");
    const std::string before = readFile(levelFile(412));
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(
        reported(EditorReport::Kind::Loaded, "the witch at (2, 4) claims cell (1, 4), which has a cover of its own"))
        << allReports();
    expectSound(editor);
    // The animal holds what is there; the shared cell (3, 4) went to the first witch only.
    ASSERT_EQ(editor->getAnimalMap().size(), 1u);
    EXPECT_EQ(editor->getAnimalMap().begin()->second.size(), 2u);
    size_t listed = 0;
    for (const auto& [cover, list] : editor->getDevilMap()) listed += list.size();
    // A group's list includes the cell that carries the cover: the first witch has (2, 4) and (3,
    // 4), the second only (4, 4), which makes three. The animal's two are counted the same way,
    // (4, 1) and (4, 2).
    EXPECT_EQ(listed, 3u);
    EXPECT_FALSE(editor->saveGame());
    EXPECT_EQ(readFile(levelFile(412)), before);
    // On these covered cells a tap with a colour takes away instead of painting: the bubble at (1,
    // 4) ends as type 1, not as Blue's 0.
    select("Blue");
    tapCell(editor, 4, 2);  // the animal goes whole
    tapCell(editor, 3, 4);  // the first witch and the shared cell
    tapCell(editor, 4, 4);  // the second witch
    tapCell(editor, 1, 4);  // the iced bubble keeps its bubble, loses its ice
    expectSound(editor);
    EXPECT_TRUE(editor->getAnimalMap().empty());
    EXPECT_TRUE(editor->getDevilMap().empty());
    EXPECT_TRUE(editor->saveGame()) << allReports();
    EXPECT_EQ(cellsOf(readFile(levelFile(412))), std::vector<std::string>{"1,4:1/-1"});
}

TEST_F(EditorFiles, AFileTheEditorCannotHoldIsNotLoadedAndSaysWhy) {
    std::string many = R"({"data":[)";
    // One record more than the limit of 4096, with a comma before each record but the first. They
    // all name the same cell, yet the number of records is what gets reported.
    for (int i = 0; i < 4097; ++i) many += std::string(i ? "," : "") + R"({"type":0,"grid2d_x":0,"grid2d_y":0})";
    many += "]}";
    struct Case {
        std::string text;
        const char* why;
    };
    // Each text breaks one rule only. 2147483647 still fits an int, so it is the distance limit
    // that refuses it; the 5 MiB of spaces before "{}" are valid JSON, so only the size can be at
    // fault. 1.0 and 3.0 equal whole numbers but are written as fractions, and are refused as
    // such.
    const std::vector<Case> cases = {
        {"[1, 2]", "is not a JSON object"},
        {R"({"data":)", "is not a JSON object"},
        {R"({"data":{"type":0}})", "\"data\" is not a list of cells"},
        {many, "holds more than 4096 cells"},
        {R"({"data":[{"type":0,"grid2d_x":2147483647,"grid2d_y":0}]})", "lies beyond 1000 cells"},
        {R"({"data":[7]})", "no object"},
        {std::string(5u << 20, ' ') + "{}", "larger than 4 MiB"},
        // A member the editor would read as 0 and write back as 0.
        {R"({"data":[{"type":3,"grid2d_x":"5","grid2d_y":0}]})", "\"grid2d_x\" is not a whole number"},
        {R"({"data":[{"type":3,"grid2d_x":5,"grid2d_y":1.0}]})", "\"grid2d_y\" is not a whole number"},
        {R"({"data":[{"type":3.0,"grid2d_x":5,"grid2d_y":0}]})", "\"type\" is not a whole number"},
        {R"({"data":[{"type":3,"grid2d_x":5,"grid2d_y":0,"on":"Ice"}]})", "\"on\" is not a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        reports.clear();
        writeFile(levelFile(412), c.text);
        EditorLevelUI* editor = openEditor("412");
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(reported(EditorReport::Kind::LevelRefused, c.why)) << allReports();
        EXPECT_TRUE(reported(EditorReport::Kind::LevelRefused, "not loaded")) << allReports();
        // A refused level still opens the editor, empty and with its number in the field, and the
        // reason is shown to the designer as a tip.
        EXPECT_TRUE(editor->getBubbles().empty());
        EXPECT_EQ(fieldText("Level"), "412");
        EXPECT_FALSE(tips().empty());
        close();
    }
}

// A second record for a cell takes the first one's place; the first bubble goes back to its pool
// (the sanitizer build's leak check would find it otherwise), and the fault is said.
TEST_F(EditorFiles, TwoRecordsForOneCellLoadAsTheLaterOneAndTheFaultIsSaid) {
    writeFile(levelFile(412),
              R"({"shoot":20,"target":1,"max_star":3000,"mode":0,"data":[{"type":1,"grid2d_x":2,"grid2d_y":0,"on":-1},)"
              R"({"type":4,"grid2d_x":2,"grid2d_y":0,"on":43},{"type":0,"grid2d_x":3,"grid2d_y":0}]})");
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(reported(EditorReport::Kind::Loaded, "two cell records for cell (2, 0)")) << allReports();
    // Three records give two bubbles, and the one at (2, 0) has the later record's type 4, Violet.
    // The duplicate is reported as a fault of a loaded level, not as a refusal, so the save below
    // succeeds.
    ASSERT_EQ(editor->getBubbles().size(), 2u);
    EXPECT_EQ(at(editor, 2, 0)->getType(), Bubble::Violet);
    expectSound(editor);
    EXPECT_TRUE(editor->saveGame());
    EXPECT_EQ(cellsOf(readFile(levelFile(412))), (std::vector<std::string>{"2,0:4/43", "3,0:0/-1"}));
}

// The game builds a loaded animal as a grandpa cat; the file's animal still keeps wheels away,
// as one placed in the editor does, and a grandpa cat of the file does not.
TEST_F(EditorFiles, ALoadedAnimalKeepsAWheelAwayAndALoadedGrandpaCatDoesNot) {
    for (const int cover : {Bubble::Animal, Bubble::GrandpaCat}) {
        SCOPED_TRACE(cover);
        reports.clear();
        writeFile(levelFile(412), R"({"shoot":20,"target":1,"max_star":3000,"mode":3,"data":[)"
                                  R"({"type":32,"grid2d_x":4,"grid2d_y":1,"on":)" +
                                      std::to_string(cover) +
                                      R"(},{"type":32,"grid2d_x":4,"grid2d_y":2,"on":-1},)"
                                      R"({"type":32,"grid2d_x":5,"grid2d_y":2,"on":-1}]})");
        EditorLevelUI* editor = openEditor("412");
        ASSERT_NE(editor, nullptr);
        // Both covers end up as one entry in the animal map, so the map cannot tell them apart;
        // only the tap with the wheel does.
        ASSERT_EQ(editor->getAnimalMap().size(), 1u);
        select("Wheel");
        tapCell(editor, 3, 1);  // next to the animal's cell and its cell below
        if (cover == Bubble::Animal) {
            EXPECT_EQ(at(editor, 3, 1), nullptr);
            EXPECT_TRUE(reported(EditorReport::Kind::Refusal, "wheel at (3, 1) refused")) << allReports();
        } else {
            ASSERT_NE(at(editor, 3, 1), nullptr);
            EXPECT_EQ(at(editor, 3, 1)->getType(), Bubble::Wheel);
        }
        expectSound(editor);
        close();
    }
}

TEST_F(EditorFiles, AModeOutsideTheFiveIsEditedAsStarAndSaidSo) {
    // The goal and the full score are left out, since this level is only loaded and never saved.
    writeFile(levelFile(412), R"({"shoot":20,"mode":9,"data":[{"type":1,"grid2d_x":3,"grid2d_y":0,"on":-1}]})");
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getMode(), GameType::Star);
    EXPECT_TRUE(reported(EditorReport::Kind::Loaded, "mode 9 is no level mode")) << allReports();
}

TEST_F(EditorFiles, ASpriteLevelsOwnSpriteTakesThePlaceOfTheEditors) {
    writeFile(
        levelFile(412),
        R"({"shoot":20,"target":1,"max_star":3000,"mode":2,"data":[{"type":13,"grid2d_x":2,"grid2d_y":1,"on":-1},)"
        R"({"type":3,"grid2d_x":-1,"grid2d_y":0,"on":-1}]})");
    EditorLevelUI* editor = openEditor("412");
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->getSpriteBubble(), nullptr);
    EXPECT_EQ(editor->getSpriteBubble(), at(editor, 2, 1));
    EXPECT_EQ(at(editor, 0, 0), nullptr);
    // The count covers the file's own two bubbles, so the editor's Sprite at the centre is gone
    // rather than merely no longer the one at work.
    EXPECT_EQ(editor->getBubbles().size(), 2u);
    expectSound(editor);
    select("SaveBtn");
    EXPECT_EQ(sorted(cellsOf(readFile(levelFile(412)))), (std::vector<std::string>{"-1,0:3/-1", "2,1:13/-1"}));
    // The file's Sprite at the centre replaces the editor's there.
    writeFile(levelFile(413), R"({"mode":2,"data":[{"type":13,"grid2d_x":0,"grid2d_y":0,"on":-1}]})");
    close();
    editor = openEditor("413");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getSpriteBubble(), at(editor, 0, 0));
    EXPECT_EQ(editor->getBubbles().size(), 1u);
    expectSound(editor);
    close();
    // Two Sprites, in a sprite level and in a star level: each stays a cell of the level, and
    // leaving sprite mode takes away only the Sprite at work.
    writeFile(
        levelFile(414),
        R"({"shoot":20,"target":1,"max_star":3000,"mode":2,"data":[{"type":13,"grid2d_x":1,"grid2d_y":0,"on":-1},)"
        R"({"type":13,"grid2d_x":-1,"grid2d_y":0,"on":-1}]})");
    writeFile(
        levelFile(415),
        R"({"shoot":20,"target":1,"max_star":3000,"mode":0,"data":[{"type":13,"grid2d_x":1,"grid2d_y":0,"on":-1},)"
        R"({"type":13,"grid2d_x":4,"grid2d_y":2,"on":-1}]})");
    for (int level : {414, 415}) {
        SCOPED_TRACE(level);
        editor = openEditor(std::to_string(level));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->getBubbles().size(), 2u);
        expectSound(editor);
        select("SaveBtn");
        // Both Sprites must reach the text, including the one that is not at work in the sprite
        // level.
        EXPECT_EQ(cellsOf(readFile(levelFile(level))).size(), 2u);
        select("ModeSprite");
        select("ModeStar");
        expectSound(editor);
        // Level 414 is already in sprite mode, so leaving it takes one of its own two Sprites.
        // Level 415 is a star level: its count stays at 2, so what leaves with sprite mode is a
        // Sprite that entering the mode brought in.
        EXPECT_EQ(editor->getBubbles().size(), level == 414 ? 1u : 2u);
        close();
    }
}

}  // namespace
}  // namespace quorvane::test
