// The level editor's load and save: a level file into the editor, the edited level back into
// a file, and the level's kind into the level index.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/root_object.h"
#include "data/json_tool.h"
#include "editor/editor_level_ui.h"
#include "editor/editor_output.h"
#include "engine/check_box.h"
#include "engine/file_utils.h"
#include "engine/text.h"
#include "game/bubble_kinds.h"
#include "game/game_manager.h"

namespace quorvane {

namespace {

// The position in this table is the mode's number, so the order must match GameType. Loading lets
// only 0 to 4 through, and updateIndex writes the name found here as the level's "type".
const char* const kModeNames[] = {"Star", "Bird", "Sprite", "Animal", "Witch"};
const char* const kIndexPath = "data/levelsInfo.json";

std::string levelPath(int level) {
    // 13 characters of folder and prefix, at most 11 for the int and 5 for the ending make 29, so
    // 64 bytes hold the path and its terminator.
    char path[64];
    std::snprintf(path, sizeof(path), "levels/level_%d.json", level);
    return path;
}

// The integer at the start of a field's text, held within an int; 0 when it does not start
// with a number.
int fieldValue(const engine::ui::TextField* field) {
    if (!field) return 0;
    const std::string& text = field->getString();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str()) return 0;
    // strtoll stops at the limits of long long instead of wrapping, so an overlong number ends in
    // one of these two tests: 99999999999 is held to INT_MAX.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

void showNumber(engine::ui::TextField* field, int value) {
    if (field) field->setString(std::to_string(value));
}

// A level number as the designer typed it: digits only (spaces around allowed), 1 to the
// editor's bound; 0 when it is anything else.
int levelNumber(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    // Six digits at most keep the sum below within an int, 999999 being the largest. Leading zeros
    // count towards the six: "000012" is read as 12, while "0000012" is turned down.
    if (first == last || last - first > 6) return 0;
    int value = 0;
    for (size_t i = first; i < last; ++i) {
        // A sign, a decimal point or a space between digits refuses the whole text, unlike
        // fieldValue, which takes the number a text starts with.
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
        value = value * 10 + (text[i] - '0');
    }
    return value >= 1 && value <= EditorLevelUI::kMaxLevel ? value : 0;
}

// A cell record's members as the game reads them.
EditorLevelUI::CellRecord recordOf(const rapidjson::Value& cell) {
    // hasOpen and hasAngle follow the kind of the cover, not the presence of the member. A Shell
    // whose record lacks "open" is therefore kept as open, and the next save writes the member
    // out.
    EditorLevelUI::CellRecord record;
    record.type = JsonTool::GetInt(cell, "type", 0);
    record.on = JsonTool::GetInt(cell, "on", Bubble::None);
    record.hasOpen = record.on == Bubble::Shell;
    record.open = JsonTool::GetBool(cell, "open", true);
    record.hasAngle = record.on == Bubble::Arrow;
    const auto angle = cell.FindMember("angle");
    // An infinite or undefined angle is passed over, because JSON has no way to write it back; the
    // record then keeps its initial angle.
    if (angle != cell.MemberEnd() && angle->value.IsNumber() && std::isfinite(angle->value.GetDouble())) {
        record.angle = angle->value.GetDouble();
    }
    return record;
}

// A refusal is said in the log, to whoever drives the editor, and on screen.
void refuse(EditorLevelUI* editor, EditorReport::Kind kind, const std::string& text) {
    reportEditor(kind, text);
    editor->showText(text);
}

// Why a member of a cell record would not be read as written: the editor reads a member that is
// no whole number as 0 and would write that 0 back. Empty when every member reads as written.
std::string cellMemberFault(const rapidjson::Value& cell) {
    for (const char* name : {"type", "grid2d_x", "grid2d_y", "on"}) {
        const auto member = cell.FindMember(name);
        // A missing member is no fault, since its reader has a default. IsInt is false for 3.0 and
        // for a whole number too large for an int, so both are named as faults.
        if (member != cell.MemberEnd() && !member->value.IsInt()) {
            return std::string("\"") + name + "\" is not a whole number";
        }
    }
    return std::string();
}

std::string folderOf(const std::string& path) {
    // The slash stays on the folder: "levels/level_3.json" gives "levels/", and a bare file name
    // gives an empty string.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// --- the document -----------------------------------------------------------------------------

std::map<Grid2D, EditorLevelUI::CellRecord> EditorLevelUI::cellRecords() const {
    // The level is read off the live bubbles first, and what the file said is then laid over it.
    // The second step matters where a bubble differs from its record: a cover written as Animal
    // can stand on the grid as a GrandpaCat, as coverKind allows for, and must still be saved as
    // Animal.
    std::map<Grid2D, CellRecord> cells;
    for (const auto& [cell, b] : bubbles) {
        CellRecord record;
        record.type = b->getType();
        record.on = b->getOnType();
        const Bubble* cover = b->getWhatOn();
        if (cover && cover->getType() == Bubble::Shell) {
            record.hasOpen = true;
            record.open = cover->getIsOpen();
        }
        if (cover && cover->getType() == Bubble::Arrow) {
            record.hasAngle = true;
            record.angle = cover->getRotation();
        }
        const auto found = kept.find(cell);
        if (found != kept.end()) {
            // The bubble the file made: its own kind as written, and its cover as written
            // until the designer changed the cover.
            const KeptCell& file = found->second;
            record.type = file.record.type;
            if (!file.coverEdited) {
                record.on = file.record.on;
                record.hasOpen = file.record.hasOpen;
                record.open = file.record.open;
                record.hasAngle = file.record.hasAngle;
                record.angle = file.record.angle;
            }
        }
        cells[cell] = record;
    }
    return cells;
}

// The numbers are taken from the text fields at the moment of the call, so the save holds what the
// designer sees. A field the layout lacks is written as 0 and a missing guide box as false.
void EditorLevelUI::fillLevel(rapidjson::Document& doc, const std::map<Grid2D, CellRecord>& cells) const {
    doc.SetObject();
    rapidjson::Document::AllocatorType& a = doc.GetAllocator();
    doc.AddMember("shoot", fieldValue(shootText), a);
    doc.AddMember("target", fieldValue(targetText), a);
    doc.AddMember("mode", static_cast<int>(mode), a);
    doc.AddMember("bubble_type", fieldValue(bubbleTypeText), a);
    doc.AddMember("random_type", fieldValue(randomTypeText), a);
    doc.AddMember("one_star", fieldValue(oneStarText), a);
    doc.AddMember("two_star", fieldValue(twoStarText), a);
    doc.AddMember("three_star", fieldValue(threeStarText), a);
    doc.AddMember("max_star", fieldValue(maxStarText), a);
    doc.AddMember("guide", guideCheck && guideCheck->isSelected(), a);
    if (preset.IsArray()) {
        // AddMember moves the value it is given, so a deep copy made with doc's allocator goes in
        // and preset stays whole for the next save.
        rapidjson::Value copy(preset, a);
        doc.AddMember("preset_bubble", copy, a);
    }
    addCells(doc, cells);
}

// Serves checkRefusal. The numbers are fixed at 1, so two documents built here in the same mode
// differ in nothing but their cells.
void EditorLevelUI::fillCellsOnly(rapidjson::Document& doc, const std::map<Grid2D, CellRecord>& cells) const {
    doc.SetObject();
    rapidjson::Document::AllocatorType& a = doc.GetAllocator();
    doc.AddMember("shoot", 1, a);
    doc.AddMember("target", 1, a);
    doc.AddMember("mode", static_cast<int>(mode), a);
    doc.AddMember("max_star", 1, a);
    addCells(doc, cells);
}

void EditorLevelUI::addCells(rapidjson::Document& doc, const std::map<Grid2D, CellRecord>& cells) {
    rapidjson::Document::AllocatorType& a = doc.GetAllocator();
    rapidjson::Value data(rapidjson::kArrayType);
    // The map is walked in the order of its keys, so the order of the records in the file depends
    // on the cells and not on when they were placed.
    for (const auto& [cell, record] : cells) {
        rapidjson::Value object(rapidjson::kObjectType);
        object.AddMember("type", record.type, a);
        object.AddMember("grid2d_x", cell.x, a);
        object.AddMember("grid2d_y", cell.y, a);
        object.AddMember("on", record.on, a);
        // "open" and "angle" are written just for the records that carry them, so a plain cell
        // gets neither member.
        if (record.hasOpen) object.AddMember("open", record.open, a);
        if (record.hasAngle) object.AddMember("angle", record.angle, a);
        data.PushBack(object, a);
    }
    doc.AddMember("data", data, a);
}

void EditorLevelUI::buildLevel(rapidjson::Document& doc) const { fillLevel(doc, cellRecords()); }

// --- loading ----------------------------------------------------------------------------------

bool EditorLevelUI::readLevelFile(int level, std::string& path, std::string& text) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    // The editor's output folder comes before the game's own file search, so a level saved earlier
    // opens as it was last edited and not as the game ships it.
    const std::string own = editorOutputFolder() + levelPath(level);
    path = own;
    struct stat info {};
    if (::stat(own.c_str(), &info) != 0) path = files.fullPathForFilename(levelPath(level));
    // No refusal is reported here: a number without a file is a new level, and the designer starts
    // it on the board as it is.
    if (path.empty()) return false;  // no such level yet
    // The size is looked up before the read, so that an oversized file is not pulled into memory.
    // The length is tested again after the read, because this stat may fail and the file may grow
    // in between.
    if (::stat(path.c_str(), &info) == 0 && static_cast<size_t>(info.st_size) > kMaxFileBytes) {
        refuse(this, EditorReport::Kind::LevelRefused,
               path + " is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB: not loaded");
        return false;
    }
    if (files.readFile(path, text) != engine::FileUtils::ReadStatus::Read || text.size() > kMaxFileBytes) {
        refuse(this, EditorReport::Kind::LevelRefused, path + " cannot be read: not loaded");
        return false;
    }
    return true;
}

// Runs in three stages: the goal stars and the level number, then the checks that can turn the
// file down, then the fields, the mode and the cells. A refusal in the middle stage returns before
// the fields, the mode or the cells are touched.
void EditorLevelUI::loadGame(int level) {
    GameManager* gm = GameManager::getInstance();
    // The goal stars of the top row, for orientation only.
    if (gridNode) {
        for (int column = 0; column <= 10; ++column) {
            Bubble* star = RootObject::borrowObject<Bubble>();
            if (!star) break;
            BubbleData data;
            data.type = Bubble::Star;
            data.x = column;
            data.y = 0;
            star->init(data);
            star->setPosition(gm->convertToPosition(column, 0, GameType::Star));
            star->setVisible(mode != GameType::Sprite);
            gridNode->addChild(star);
            // The goal stars are kept apart from bubbles, so cellRecords does not save them and a
            // tap on the top row does not find them as cells.
            starBubbles.push_back(star);
        }
    }
    if (levelText) levelText->setString(std::to_string(level));

    std::string path;
    std::string text;
    if (!readLevelFile(level, path, text)) return;
    rapidjson::Document doc;
    JsonTool::parse(doc, text.data(), text.size());
    if (!doc.IsObject()) {
        refuse(this, EditorReport::Kind::LevelRefused, path + " is not a JSON object: not loaded");
        return;
    }
    // What the editor cannot hold is not loaded at all, so that nothing of it is lost quietly.
    const auto dataMember = doc.FindMember("data");
    const rapidjson::Value* data = dataMember != doc.MemberEnd() ? &dataMember->value : nullptr;
    if (data && !data->IsArray()) {
        refuse(this, EditorReport::Kind::LevelRefused, path + ": \"data\" is not a list of cells: not loaded");
        return;
    }
    if (data && data->Size() > static_cast<rapidjson::SizeType>(kMaxCells)) {
        refuse(this, EditorReport::Kind::LevelRefused,
               path + " holds more than " + std::to_string(kMaxCells) + " cells: not loaded");
        return;
    }
    if (data) {
        for (const rapidjson::Value& cell : data->GetArray()) {
            const int x = JsonTool::GetInt(cell, "grid2d_x", 0);
            const int y = JsonTool::GetInt(cell, "grid2d_y", 0);
            // The record must be known to be an object first, because RapidJSON does not allow
            // FindMember on another kind of value. A record that is no object gets an empty fault
            // here and is refused by the test below.
            const std::string memberFault = cell.IsObject() ? cellMemberFault(cell) : std::string();
            if (!memberFault.empty()) {
                refuse(this, EditorReport::Kind::LevelRefused,
                       path + ": a cell record's " + memberFault + ": not loaded");
                return;
            }
            if (!cell.IsObject() || std::abs(x) > kCellBound || std::abs(y) > kCellBound) {
                refuse(this, EditorReport::Kind::LevelRefused,
                       path + ": a cell record that is no object or lies beyond " + std::to_string(kCellBound) +
                           " cells: not loaded");
                return;
            }
        }
    }
    // Unlike the refusals above, a fault of the rules does not stop the load: the level opens so
    // that the designer can mend it, and the text is reported once the cells are in.
    const std::string fault = levelFault(doc);

    showNumber(targetText, JsonTool::GetInt(doc, "target", 0));
    int fileMode = JsonTool::GetInt(doc, "mode", 0);
    if (fileMode < 0 || fileMode > 4) {
        reportEditor(EditorReport::Kind::Loaded,
                     path + ": mode " + std::to_string(fileMode) + " is no level mode; it is edited as Star");
        // The mode serves as an index into kModeNames when the level is saved, so a number outside
        // 0 to 4 must not get past this point.
        fileMode = 0;
    }
    const int colours = JsonTool::GetInt(doc, "bubble_type", 0);
    const int rule = JsonTool::GetInt(doc, "random_type", 0);
    if (guideCheck) guideCheck->setSelected(JsonTool::GetBool(doc, "guide", false));
    // The mode has to be set before the cells are read. Their positions are computed from it, and
    // in Sprite mode this call puts a Sprite on the grid if there is none, which ownSprite picks
    // up below.
    changeMode(static_cast<GameType>(fileMode));
    gm->gameInfo.bubble_type = colours;
    gm->gameInfo.random_type = rule;
    gm->initBubbleType(true);
    showNumber(shootText, JsonTool::GetInt(doc, "shoot", 0));
    showNumber(bubbleTypeText, colours);
    showNumber(randomTypeText, rule);
    showNumber(oneStarText, JsonTool::GetInt(doc, "one_star", 0));
    showNumber(twoStarText, JsonTool::GetInt(doc, "two_star", 0));
    showNumber(threeStarText, JsonTool::GetInt(doc, "three_star", 0));
    showNumber(maxStarText, JsonTool::GetInt(doc, "max_star", 0));
    const auto presetMember = doc.FindMember("preset_bubble");
    // A deep copy is needed because doc ends with this function while preset is written out again
    // by a later save.
    if (presetMember != doc.MemberEnd()) preset.CopyFrom(presetMember->value, preset.GetAllocator());

    std::vector<Bubble*> animals;
    std::vector<Bubble*> witches;
    // The Sprite the mode change made: the file's first Sprite takes its place. A later one, or
    // one in a level of another mode, stays a cell like any other.
    Bubble* ownSprite = spriteBubble;
    bool fileSprite = false;
    int loaded = 0;
    if (data && gridNode) {
        for (const rapidjson::Value& cell : data->GetArray()) {
            Bubble* b = gm->createBubble(cell);
            if (!b) break;
            const Grid2D at(JsonTool::GetInt(cell, "grid2d_x", 0), JsonTool::GetInt(cell, "grid2d_y", 0));
            // A second record for a cell takes the place of the first, which goes back whole.
            if (Bubble* earlier = findBubble(at)) {
                // dropBubble is about to give this bubble back to its pool. If ownSprite still
                // pointed to it, the Sprite branch below would give it back a second time.
                if (earlier == ownSprite) ownSprite = nullptr;
                dropBubble(at);
                animals.erase(std::remove_if(animals.begin(), animals.end(),
                                             [at](const Bubble* a) { return a->getGrid2D() == at; }),
                              animals.end());
                witches.erase(std::remove_if(witches.begin(), witches.end(),
                                             [at](const Bubble* w) { return w->getGrid2D() == at; }),
                              witches.end());
            }
            b->setPosition(gm->convertToPosition(at.x, at.y, mode));
            gridNode->addChild(b);
            addBubble(b, at);
            // This must follow addBubble, which erases the kept record of a cell whenever a
            // different bubble moves in.
            kept[at].record = recordOf(cell);
            ++loaded;
            if (b->isAnimalOn()) {
                animals.push_back(b);
            } else if (b->isWitchOn()) {
                witches.push_back(b);
            } else if (b->isSprite() && mode == GameType::Sprite && !fileSprite) {
                fileSprite = true;
                if (ownSprite) {
                    // The Sprite made by the mode change sits at (0, 0). If the file puts its own
                    // at (2, 1), the first one is still on the grid here and has to leave its cell
                    // before it returns to the pool. The comparison protects the cell in case
                    // another bubble holds it by now.
                    if (findBubble(ownSprite->getGrid2D()) == ownSprite) removeBubble(ownSprite->getGrid2D());
                    ownSprite->returnToPool();
                    ownSprite = nullptr;
                }
                spriteBubble = b;
            }
        }
    }
    // Groups are linked after the loop, because a neighbour may come later in the file than the
    // animal or witch that claims it.
    linkGroups(animals, witches);
    reportEditor(EditorReport::Kind::Loaded, "read " + path + ": " + std::to_string(loaded) + " cells");
    if (!fault.empty()) {
        reportEditor(EditorReport::Kind::Loaded,
                     "level " + std::to_string(level) + " as read: " + fault + " (it is written once that is mended)");
    }
}

void EditorLevelUI::linkGroups(const std::vector<Bubble*>& animals, const std::vector<Bubble*>& witches) {
    const GameManager* gm = GameManager::getInstance();
    // A claimed cell is linked only while it is free to be: a bubble of its own, no cover, in
    // no other animal or witch and not the Sprite. What the file claims beyond that stays as
    // it is (the check at loading has said so), so no bubble is listed twice.
    auto linkable = [this](Bubble* b) { return b && !b->getWhatOn() && b != spriteBubble; };
    for (Bubble* main : animals) {
        Bubble* cover = main->getWhatOn();
        // The main bubble goes in first: returnEverything leaves the cover on the first entry of a
        // list and takes it off the others.
        addBubbleToAnimalMap(cover, main);
        for (ZDirection d : {ZDirection::DownRight, ZDirection::DownLeft}) {
            Bubble* b = findBubble(gm->findGrid2D(main->getGrid2D(), d, 1));
            // Linking gives b a cover, so linkable turns it down for a later group. Where two
            // groups claim one cell the first in the list keeps it, and animals come before
            // witches.
            if (linkable(b)) addBubbleToAnimalMap(cover, b);
        }
    }
    for (Bubble* main : witches) {
        Bubble* cover = main->getWhatOn();
        addBubbleToDevilMap(cover, main);
        for (int d = 0; d < 6; ++d) {
            Bubble* b = findBubble(gm->findGrid2D(main->getGrid2D(), static_cast<ZDirection>(d), 1));
            if (linkable(b)) addBubbleToDevilMap(cover, b);
        }
    }
}

// --- saving -----------------------------------------------------------------------------------

bool EditorLevelUI::writeOutput(const std::string& folder, const std::string& relative, const std::string& text,
                                const std::string& what) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    // The two parts are joined as they stand, so folder has to end with its own slash. The missing
    // folders are made before the file is written.
    const std::string full = folder + relative;
    if (!files.createDirectories(folderOf(full)) || !files.writeStringToFile(text, full)) {
        reportEditor(EditorReport::Kind::WriteFailed, "could not write " + full);
        showText("could not write " + full);
        return false;
    }
    reportEditor(EditorReport::Kind::Written, "wrote " + full + ": " + what);
    return true;
}

// Saves under the number now in the level field, which need not be the one that was loaded. The
// level is built and checked in memory first, so a fault is found before a file is touched, and
// the index is updated last.
bool EditorLevelUI::saveGame() {
    const std::string typed = levelText ? levelText->getString() : std::string();
    const int level = levelNumber(typed);
    if (level == 0) {
        const std::string why = "level \"" + typed + "\" is not a level number from 1 to " + std::to_string(kMaxLevel) +
                                ": nothing written";
        reportEditor(EditorReport::Kind::LevelRefused, why);
        showText(why);
        return false;
    }
    rapidjson::Document doc;
    buildLevel(doc);
    std::string fault = levelFault(doc);
    const std::string text = fault.empty() ? JsonTool::docToString(doc) : std::string();
    // An empty text stands for a document that could not be turned into JSON. It becomes a fault
    // here, so that an empty file does not replace the level.
    if (fault.empty() && text.empty()) fault = "a number cannot be written";
    if (!fault.empty()) {
        const std::string why = "level " + std::to_string(level) + " not written: " + fault;
        reportEditor(EditorReport::Kind::LevelRefused, why);
        showText(why);
        return false;
    }
    // addCells puts "data" in even when there are no cells, so this lookup finds an array.
    const size_t cells = doc["data"].Size();
    std::vector<std::string> folders = {editorOutputFolder()};
    if (editorSettings().writeAssetTree) folders.push_back(engine::FileUtils::getInstance().getAssetRoot());
    bool written = true;
    for (const std::string& folder : folders) {
        // The write stands on the left of && so that it runs for each folder. The other way round,
        // one failed folder would keep the next from being tried.
        written = writeOutput(folder, levelPath(level), text, std::to_string(cells) + " cells") && written;
    }
    if (!written) {
        reportEditor(EditorReport::Kind::WriteFailed,
                     "the index is not changed for level " + std::to_string(level) + ": its file was not written");
        return false;
    }
    return saveLevelsInfo(level);
}

// Changes one level's entry in an index shared by all levels. The whole file is read, altered and
// written back, so each step that fails returns before the write; going on would lose the entries
// of the other levels.
bool EditorLevelUI::updateIndex(const std::string& folder, const std::string& source, int level) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string target = folder + kIndexPath;
    std::string text;
    // Names the file the text really came from, for the messages; the write still goes to target.
    std::string from = target;
    engine::FileUtils::ReadStatus status = files.readFile(target, text);
    if (status == engine::FileUtils::ReadStatus::Missing) {
        // A first save into this folder starts from the index the game reads.
        from = source;
        status = source.empty() ? engine::FileUtils::ReadStatus::Missing : files.readFile(source, text);
    }
    rapidjson::Document doc;
    if (status == engine::FileUtils::ReadStatus::Missing) {
        // Neither file exists, so a new index begins with this level as its single entry.
        doc.SetObject();
    } else if (status != engine::FileUtils::ReadStatus::Read) {
        refuse(this, EditorReport::Kind::WriteFailed,
               "the index " + from + " cannot be read: " + target + " is left as it is");
        return false;
    } else {
        JsonTool::parse(doc, text.data(), text.size());
        if (!doc.IsObject()) {
            refuse(this, EditorReport::Kind::WriteFailed,
                   "the index " + from + " does not parse as an object: " + target + " is left as it is");
            return false;
        }
    }
    const std::string key = "level_" + std::to_string(level);
    const std::string name = kModeNames[static_cast<int>(mode)];
    rapidjson::Document::AllocatorType& a = doc.GetAllocator();
    const auto entry = doc.FindMember(key.c_str());
    if (entry == doc.MemberEnd()) {
        rapidjson::Value object(rapidjson::kObjectType);
        // Constructed with the allocator, the value holds its own copy of the name and does not
        // point into the local string.
        object.AddMember("type", rapidjson::Value(name.c_str(), a), a);
        doc.AddMember(rapidjson::Value(key.c_str(), a), object, a);
    } else if (!entry->value.IsObject()) {
        refuse(this, EditorReport::Kind::WriteFailed,
               "the index " + from + ": \"" + key + "\" is not an object: " + target + " is left as it is");
        return false;
    } else {
        // An entry without a kind gets one: the game would not know the level's kind otherwise.
        const auto type = entry->value.FindMember("type");
        if (type != entry->value.MemberEnd()) {
            // Just the kind is replaced; whatever else the entry holds is written back with it.
            type->value.SetString(name.c_str(), a);
        } else {
            entry->value.AddMember("type", rapidjson::Value(name.c_str(), a), a);
        }
    }
    const std::string out = JsonTool::docToString(doc);
    if (out.empty()) {
        refuse(this, EditorReport::Kind::WriteFailed,
               "the index " + from + " cannot be written back: " + target + " is left as it is");
        return false;
    }
    return writeOutput(folder, kIndexPath, out, key + " is " + name);
}

bool EditorLevelUI::saveLevelsInfo(int level) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    bool written = updateIndex(editorOutputFolder(), files.fullPathForFilename(kIndexPath), level);
    if (editorSettings().writeAssetTree) {
        const std::string assets = files.getAssetRoot();
        // The asset tree gets no fallback: a missing index there starts as an empty object.
        // updateIndex again stands to the left of &&, so it runs even when the first folder
        // failed.
        written = updateIndex(assets, std::string(), level) && written;
    }
    return written;
}

}  // namespace quorvane
