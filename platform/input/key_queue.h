// The queue of typed keys: a ring of 16 slots holding at most 15 key
// strings; a key arriving when 15 wait pushes out the oldest.
#pragma once

#include <array>
#include <string>
#include <string_view>

inline constexpr int kKeyQueueSlots = 16;

struct KeyQueue {
  std::array<std::string, kKeyQueueSlots> slots;
  int head = 0;  // oldest key
  int tail = 0;  // next free slot; head == tail when empty
};

void PushKey(KeyQueue& queue, std::string_view key);
std::string PopKey(KeyQueue& queue);  // "" when empty
void ClearKeys(KeyQueue& queue);
bool KeysQueued(const KeyQueue& queue);
