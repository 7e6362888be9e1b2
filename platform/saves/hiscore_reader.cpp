// The two items of the hi-score file: a text item, dropped, and a whole-number
// item. A line ends at LF, CR or CR LF, and a line end always ends an item.
#include "platform/saves/hiscore_reader.h"

#include <string_view>

#include "platform/saves/number_item.h"

namespace {

constexpr size_t kTextItemLimit = 4096;
constexpr size_t kNumberItemLimit = 22;

bool IsLineEnd(char c) {
  return c == '\n' || c == '\r';
}

void SkipBlanks(std::string_view& rest) {
  while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
}

void SkipBlanksAndTabs(std::string_view& rest) {
  while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
}

void ConsumeLineEnd(std::string_view& rest) {
  const bool crLf = rest.size() >= 2 && rest[0] == '\r' && rest[1] == '\n';
  rest.remove_prefix(crLf ? 2 : 1);
}

// Consumes one comma or one line end, if that is what comes next.
void ConsumeSeparator(std::string_view& rest) {
  if (rest.empty()) return;
  if (rest[0] == ',') {
    rest.remove_prefix(1);
  } else if (IsLineEnd(rest[0])) {
    ConsumeLineEnd(rest);
  }
}

// Length of the run before a character that ends it, at most `limit`.
template <typename EndsItem>
size_t RunLength(std::string_view rest, size_t limit, EndsItem endsItem) {
  size_t length = 0;
  while (length < rest.size() && length < limit && !endsItem(rest[length])) ++length;
  return length;
}

// A quoted item runs to the closing quote; commas inside belong to it.
void SkipQuotedText(std::string_view& rest) {
  rest.remove_prefix(1);
  const size_t length =
      RunLength(rest, kTextItemLimit, [](char c) { return c == '"' || IsLineEnd(c); });
  rest.remove_prefix(length);
  if (rest.empty() || length == kTextItemLimit) return;
  if (IsLineEnd(rest[0])) {
    ConsumeLineEnd(rest);
    return;
  }
  rest.remove_prefix(1);  // the closing quote
  SkipBlanks(rest);
  ConsumeSeparator(rest);
}

void SkipTextItem(std::string_view& rest) {
  SkipBlanksAndTabs(rest);
  if (!rest.empty() && rest[0] == '"') {
    SkipQuotedText(rest);
    return;
  }
  rest.remove_prefix(
      RunLength(rest, kTextItemLimit, [](char c) { return c == ',' || IsLineEnd(c); }));
  ConsumeSeparator(rest);
}

std::string_view TakeNumberItem(std::string_view& rest) {
  SkipBlanksAndTabs(rest);
  const size_t length = RunLength(rest, kNumberItemLimit, [](char c) {
    return c == ' ' || c == '\t' || c == ',' || IsLineEnd(c);
  });
  const std::string_view item = rest.substr(0, length);
  rest.remove_prefix(length);
  SkipBlanks(rest);
  ConsumeSeparator(rest);
  return item;
}

}  // namespace

int32_t ReadHiScoreItems(std::string_view content) {
  SkipTextItem(content);
  return ConvertNumberItem(TakeNumberItem(content));
}
