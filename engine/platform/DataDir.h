// The folder where the game keeps the player's data (preferences, log):
// $XDG_DATA_HOME/pocket-puzzles, else $HOME/.local/share/pocket-puzzles,
// unless the runner set another folder (--data-dir).
#pragma once

#include <string>

namespace eng {

struct DataDir {
    // Use `dir` instead of the default folder; an empty string restores the default.
    static void SetOverride(const std::string& dir);
    // The folder in use, without touching the disk. Empty if no home folder is known.
    static std::string Resolve();
    // The folder in use, created (with its parents) if missing. Returns an
    // empty string, after logging an error that names the folder, when it
    // cannot be created.
    static std::string Path();
};

}  // namespace eng
