// The folders' include order: every #include of the game's own folders points down the layers
// (engine < core < data < scene, platform < game < ui < editor < app), and the few calls that
// must cross a layer upward are named in one table, so that a new crossing is a decision.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The layers, lowest first; folders of one rank may include each other. editor/ sits above
// every screen and below app/; only app/ includes app/.
const std::map<std::string, int> kRanks = {
    {"engine", 0}, {"core", 1}, {"data", 2},   {"scene", 3}, {"platform", 3},
    {"game", 4},   {"ui", 5},   {"editor", 6}, {"app", 7},
};

// Folders of ours that no layer may include.
const std::set<std::string> kOutside = {"tests", "bench", "fuzz", "tools", "assets"};

// The allowed crossings: a file of a lower layer that includes a header of a higher one.
struct Crossing {
    const char* file;
    const char* header;
    const char* why;
};

const Crossing kAllowed[] = {
    {"platform/ads_manager.cpp", "game/game_manager.h", "a rewarded video's items are granted by the game manager"},
    {"platform/iap_manager.cpp", "game/game_manager.h", "a purchase's items are granted by the game manager"},
    {"platform/stats_manager.cpp", "game/game_types.h", "the analytics bridge reports a level's play (GameInfo)"},
    {"scene/guide_manager.cpp", "game/game_manager.h", "a guide step points at a board cell"},
    {"scene/guide_ui.cpp", "game/game_manager.h", "the guide overlay places its finger on a board cell"},
    {"scene/main_ui.cpp", "game/game_manager.h", "the title's first tap opens level 1"},
    {"scene/menu_dialogs.cpp", "game/game_manager.h", "the rating dialog's gold is granted by the game manager"},
    {"scene/message_dialogs.cpp", "game/game_manager.h",
     "the tutorial card starts play; the items row reads the grant"},
    {"scene/transition_ui.cpp", "game/game_manager.h", "the transition into a level shows the level's kind"},
};

struct Include {
    std::string file;    // relative to the source root, e.g. "game/game_model.cpp"
    std::string header;  // as resolved, e.g. "ui/game_ui.h"
    int line;
};

std::string folderOf(const std::string& path) {
    const size_t slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Why an include of `header` from `file` points the wrong way; empty when it does not.
std::string fault(const std::string& file, const std::string& header) {
    const std::string from = folderOf(file);
    const std::string to = folderOf(header);
    if (kOutside.count(to)) return "a layer includes " + to + "/";
    const auto fromRank = kRanks.find(from);
    const auto toRank = kRanks.find(to);
    if (fromRank == kRanks.end() || toRank == kRanks.end()) return std::string();  // not ours
    if (from == "engine" && to != "engine") return "engine/ includes nothing of the game";
    if (to == "app" && from != "app") return "only app/ includes app/";
    if (toRank->second > fromRank->second) return from + "/ is below " + to + "/";
    return std::string();
}

bool allowed(const Include& include) {
    return std::any_of(std::begin(kAllowed), std::end(kAllowed),
                       [&](const Crossing& c) { return include.file == c.file && include.header == c.header; });
}

// The header named by an #include line ("game/bubble.h" of `#include "game/bubble.h"`), and
// whether it was quoted; false when the line is no include.
bool readDirective(const std::string& line, std::string& header, bool& quoted) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return false;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return false;
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) return false;
    quoted = line[i] == '"';
    const size_t end = line.find(quoted ? '"' : '>', i + 1);
    if (end == std::string::npos) return false;
    header = line.substr(i + 1, end - i - 1);
    return true;
}

// The includes of one file's text: quoted and angled, with "./" and "../" resolved against the
// file's folder and a bare quoted name taken as the file's own folder.
std::vector<Include> includesOf(const std::string& file, const std::string& text) {
    std::vector<Include> found;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::string header;
        bool quoted = false;
        if (!readDirective(line, header, quoted)) continue;
        const bool relative = header.rfind("./", 0) == 0 || header.rfind("../", 0) == 0;
        if (quoted && (relative || header.find('/') == std::string::npos)) {
            header = (fs::path(file).parent_path() / header).lexically_normal().generic_string();
        }
        found.push_back({file, header, number});
    }
    return found;
}

bool isSource(const fs::path& path) {
    static const std::set<std::string> kinds = {".h", ".hpp", ".cpp", ".cc", ".inl", ".ipp"};
    return kinds.count(path.extension().string()) > 0;
}

fs::path sourceRoot() { return fs::path(GLIMWICK_TEST_DIR).parent_path(); }

std::vector<Include> everyInclude() {
    std::vector<Include> all;
    const fs::path root = sourceRoot();
    for (const auto& [folder, rank] : kRanks) {
        (void)rank;
        const fs::path dir = root / folder;
        if (!fs::is_directory(dir)) continue;  // editor/ until it is built
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file() || !isSource(entry.path())) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::string file = entry.path().lexically_relative(root).generic_string();
            for (Include& include : includesOf(file, text)) all.push_back(std::move(include));
        }
    }
    return all;
}

TEST(IncludeOrder, EveryIncludeOfTheLayersPointsDownOrIsAnAllowedCrossing) {
    const std::vector<Include> all = everyInclude();
    // The engine, the shell and the game manager are there: the walk found the tree.
    ASSERT_GT(all.size(), 500u);
    std::set<std::pair<std::string, std::string>> used;
    for (const Include& include : all) {
        const std::string why = fault(include.file, include.header);
        if (why.empty()) continue;
        if (allowed(include)) {
            used.insert({include.file, include.header});
            continue;
        }
        ADD_FAILURE() << include.file << ":" << include.line << " includes \"" << include.header << "\": " << why
                      << " (a crossing that must stay goes into kAllowed with its reason)";
    }
    // A crossing that is gone leaves the table too, so that the table stays the list of them.
    for (const Crossing& c : kAllowed) {
        EXPECT_TRUE(used.count({c.file, c.header}))
            << c.file << " no longer includes " << c.header << ": remove the crossing from kAllowed";
    }
}

TEST(IncludeOrder, TheRulesOfTheLayers) {
    struct Case {
        const char* file;
        const char* header;
        bool wrong;
    };
    const Case cases[] = {
        {"engine/node.cpp", "engine/director.h", false},
        {"engine/node.cpp", "core/root_object.h", true},
        {"core/timer.h", "core/root_object.h", false},
        {"core/timer.h", "engine/math.h", false},
        {"core/timer.h", "data/storage_data.h", true},
        {"data/storage_items.cpp", "core/app_service.h", false},
        {"data/storage_items.cpp", "platform/stats_manager.h", true},
        {"data/storage_items.cpp", "scene/sound_manager.h", true},
        {"data/local_data.cpp", "game/bubble_kinds.h", true},
        {"data/local_data.cpp", "app/app_manager.h", true},
        {"scene/scene_manager.cpp", "platform/iap_manager.h", false},
        {"platform/ads_manager.cpp", "scene/scene_manager.h", false},
        {"scene/scene_manager.cpp", "ui/game_ui.h", true},
        {"scene/menu_dialogs.cpp", "app/app_manager.h", true},
        {"scene/logo_ui.cpp", "game/bubble_kinds.h", true},
        {"game/game_model.cpp", "scene/sound_manager.h", false},
        {"game/game_manager_flow.cpp", "ui/game_ui.h", true},
        {"game/box2d_layer.cpp", "app/app_manager.h", true},
        {"ui/game_ui.cpp", "game/game_display.h", false},
        {"ui/game_ui.cpp", "app/app_manager.h", true},
        {"ui/level_ui.cpp", "editor/level_editor.h", true},
        {"editor/level_editor.cpp", "ui/game_ui.h", false},
        {"editor/level_editor.cpp", "game/game_manager.h", false},
        {"editor/level_editor.cpp", "app/app_manager.h", true},
        {"app/main.cpp", "editor/level_editor.h", false},
        {"app/main.cpp", "ui/game_ui.h", false},
        {"app/main.cpp", "app/app_manager.h", false},
        {"game/game_model.cpp", "tests/support/app_fixture.h", true},
        {"app/main.cpp", "bench/board_scene.h", true},
        {"game/game_model.cpp", "rapidjson/document.h", false},
        {"game/game_model.cpp", "box2d/box2d.h", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!fault(c.file, c.header).empty(), c.wrong) << c.file << " -> " << c.header;
    }
}

TEST(IncludeOrder, ReadsEveryFormOfTheDirective) {
    const std::string text =
        "#include \"game/game_model.h\"\n"
        "  #  include <ui/game_ui.h>\n"
        "#include \"../app/app_manager.h\"\n"
        "#include \"bubble.h\"\n"
        "// #include is a word in a comment here\n"
        "#pragma once\n"
        "#include\n"
        "#include <vector>\n";
    const std::vector<Include> found = includesOf("game/bubble.cpp", text);
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(found[0].header, "game/game_model.h");
    EXPECT_EQ(found[1].header, "ui/game_ui.h");
    EXPECT_EQ(found[1].line, 2);
    EXPECT_EQ(found[2].header, "app/app_manager.h");
    EXPECT_EQ(found[3].header, "game/bubble.h");
    EXPECT_EQ(found[4].header, "vector");
    EXPECT_FALSE(fault("game/bubble.cpp", found[1].header).empty());
    EXPECT_FALSE(fault("game/bubble.cpp", found[2].header).empty());
}

TEST(IncludeOrder, EachAllowedCrossingPointsUpAndSaysWhy) {
    for (const Crossing& c : kAllowed) {
        EXPECT_FALSE(fault(c.file, c.header).empty()) << c.file << " -> " << c.header << " needs no entry";
        EXPECT_NE(std::string(c.why), "") << c.file;
    }
}

}  // namespace
