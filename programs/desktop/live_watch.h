// A live game replayed on the installed backend as its answers arrive
// through a LiveFeed: from its start as fast as it goes while the game is
// far ahead, then at the player's own pace (CatchUpSpeed).
#pragma once

#include "game/game_recording.h"
#include "programs/desktop/live_feed.h"

// Waits for the game's header, then replays the game to its end, or until
// it stops (with the reason), on the calling (the game's) thread. The
// window is served all the while: Escape or closing it leaves at once, even
// between two chunks (PlaybackEndedByViewer then says so).
ReplayedGame WatchLiveGame(LiveFeed& feed);
