// The live game's worker: replays a game while its chunks arrive
// (VerifyLiveRun), reporting after each chunk how far it got, and its
// verdict when the game ends or stops. Messages as in live_replay.h.
#pragma once

int ServeLiveReplay(int in, int out);
