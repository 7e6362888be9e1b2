// Live games in the page (platform/web/live.js). Watched (index.html?live=ID):
// the page's script reads the game's server-sent events and keeps them in
// order; the game takes them from here, sleeping (Asyncify) while none has
// come, as its pauses do. Played: the game hands each piece of its stream to
// the page, which sends it on only while "stream live" is switched on.
#pragma once

#include <cstddef>
#include <string>

enum class PageLiveKind { Header = 1, Chunk = 2, End = 3, Closed = 4 };

struct PageLiveEvent {
  PageLiveKind kind = PageLiveKind::Closed;
  std::string bytes;  // the event's bytes; for Closed, the reason
};

// The next event, once it has come (the page ends the stream with Closed).
PageLiveEvent PageNextLiveEvent();
// Whether an event has come that PageNextLiveEvent would give at once.
bool PageLiveEventCame();

// Chunks come after the next event to take: how far the replay is behind.
size_t PageLiveChunksWaiting();

// A piece of the game being played (header, chunk or end), for the page.
void PageStreamPiece(PageLiveKind kind, const std::string& bytes);
