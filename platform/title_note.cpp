/*
 * Keeps one string behind a mutex; readers get their own copy, made under the lock.
 */
#include "platform/title_note.h"

#include <mutex>
#include <utility>

namespace {

std::mutex lock;
std::string note;

}  // namespace

void SetTitleNote(std::string text) {
  std::lock_guard guard(lock);
  note = std::move(text);
}

std::string TitleNote() {
  std::lock_guard guard(lock);
  return note;
}
