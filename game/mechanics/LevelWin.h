// The end of every level: the manager's win sequence, run as a routine of the
// level's own component so it ends with the level object.
#pragma once

namespace eng {
class MonoBehaviour;
}

namespace pp {

// Starts GameManager::ActiveWinState on `owner`. Without a game manager
// (fixtures, thumbnails) it logs one info line and does nothing else.
void StartLevelWin(eng::MonoBehaviour& owner);

}  // namespace pp
