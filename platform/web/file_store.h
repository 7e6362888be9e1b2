// The working directory the game keeps its best score in: a directory of
// Emscripten's file system kept in the browser's IndexedDB (IDBFS). The
// game's own reader and writer use it as on the desktop; the store is
// written back whenever a file in it changed, and when the page is left.
#pragma once

// Makes the directory, loads it from IndexedDB (waiting for it) and makes it
// the working directory. Without IndexedDB it stays in memory only.
void OpenFileStore();

// Writes the directory back to IndexedDB when a file in it changed since the
// last call; returns at once, the writing goes on in the background.
void SaveFileStoreIfChanged();

// The same, for the page when it is left ("pagehide").
extern "C" void quenk_store_files();
