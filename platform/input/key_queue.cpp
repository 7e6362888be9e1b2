/*
 * Keeps typed keys in a ring from head to tail, where one slot stays unused so that equal indices
 * mean empty and never full.
 */
#include "platform/input/key_queue.h"

namespace {

int Next(int slot) {
  return (slot + 1) % kKeyQueueSlots;
}

}  // namespace

void PushKey(KeyQueue& queue, std::string_view key) {
  // PopKey returns an empty string for an empty queue, so an empty key is not stored.
  if (key.empty()) return;
  queue.slots[queue.tail] = key;
  queue.tail = Next(queue.tail);
  if (queue.tail == queue.head) queue.head = Next(queue.head);  // full: lose the oldest
}

std::string PopKey(KeyQueue& queue) {
  if (queue.head == queue.tail) return {};
  std::string key = std::move(queue.slots[queue.head]);
  queue.head = Next(queue.head);
  return key;
}

void ClearKeys(KeyQueue& queue) {
  queue.head = queue.tail;
}

bool KeysQueued(const KeyQueue& queue) {
  return queue.head != queue.tail;
}
