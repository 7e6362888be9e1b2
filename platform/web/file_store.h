// The working directory the game keeps its best score in: a folder of
// Emscripten's in-memory file system whose files are kept one by one in the
// browser's IndexedDB by the page (index.html, Quenk.store). The game's own
// reader and writer use it as on the desktop. A save reads its file afresh
// from the store, under a lock that other tabs of the site wait for, and
// writes back only that file; where the store cannot be had, the game plays
// on with its files in memory and the page says so.
#pragma once

// Makes the folder, loads it from the store (waiting a few seconds at most)
// and makes it the working directory; installs the save's bracket.
void OpenFileStore();
