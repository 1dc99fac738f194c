#pragma once

#include <functional>
#include <string>

namespace engine {

class Node;
class Timeline;

struct LayoutOptions {
    // Gives the root the visible size.
    bool fitVisibleSize = false;
    // Called for every node as it is made (its properties set, before its children).
    std::function<void(Node*)> onNodeCreated;
};

// Builds node trees from layout files (the "ui/<Name>.csb" and "prefabs/<Name>.csb" files;
// the text format is described in engine/README.md). Files are parsed once and kept; every
// load builds fresh nodes.
class LayoutLoader {
public:
    // The root of a new tree (autoreleased); null when the file is missing or broken.
    static Node* load(const std::string& path, const LayoutOptions& options = LayoutOptions());
    // A new timeline with the file's clips (autoreleased); null when the file is missing or
    // broken. A file without clips gives a timeline that has none.
    static Timeline* loadTimeline(const std::string& path);
    // Why the last load on this thread failed; empty after a success.
    static const std::string& lastError();
    // Forgets the parsed files, so edited files are read again.
    static void clearCache();
};

}  // namespace engine
