/*
 * Turns the bytes a player sent into a name fit to show, plus a skeleton that look-alike names
 * share, or into the reason for refusing it. ReadPlayerName leads: it bounds the size, decodes,
 * normalises, runs the checks on the normalised text and computes the skeleton last. The checks
 * return an empty string when they find nothing. NameSearchKey is a separate path that folds case
 * for searching and refuses only text it cannot convert. Both rely on ICU, and the spoof checker
 * is shared by all calls.
 */
#include "server/player_name.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Bounds the work spent on a name before it is read (24 characters of 4
// bytes each, with room for marks that normalising composes away).
constexpr size_t kMaxNameBytes = 256;
constexpr int kMostMarksOnALetter = 2;

// At least four hex digits: U+200B, but U+1F600.
std::string CodePoint(UChar32 c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

bool IsMarkup(UChar32 c) {
  return c == '<' || c == '>' || c == '&' || c == '"' || c == '\'' || c == '`';
}

// Characters that hide (default-ignorable, variation selectors, tags) or
// reorder text (bidi controls): a name must read as it is.
bool IsHidden(UChar32 c) {
  return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
         u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL) ||
         u_hasBinaryProperty(c, UCHAR_VARIATION_SELECTOR) || ublock_getCode(c) == UBLOCK_TAGS;
}

// The first rule that fits names the problem, so the order matters: a tab is reported as a control
// character, not as a space, and an undefined character that is also ignorable as an invisible
// one.
std::string CharacterProblem(UChar32 c) {
  const int8_t type = u_charType(c);
  if (type == U_CONTROL_CHAR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR)
    return "the name holds a control character";
  if (IsHidden(c))
    return "the name holds an invisible or reordering character (" + CodePoint(c) + ")";
  if (type == U_PRIVATE_USE_CHAR) return "the name holds a private-use character";
  if (type == U_UNASSIGNED || type == U_SURROGATE)
    return "the name holds a character Unicode does not define (" + CodePoint(c) + ")";
  if (IsMarkup(c)) return "the name holds markup characters (< > & \" ' `)";
  // Normalising has already turned a no-break space into a plain one; what is caught here has no
  // such form, like the Ogham space U+1680.
  if (u_isUWhiteSpace(c) && c != ' ') return "the name holds a space other than the plain one";
  return "";
}

// Spacing combining marks are not counted, as they take up room of their own beside the letter.
bool IsMarkOnALetter(UChar32 c) {
  const int8_t type = u_charType(c);
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK;
}

// Every character, and the length.
std::string TextProblem(const icu::UnicodeString& text) {
  size_t characters = 0;
  // Steps by code point, so an emoji of two UTF-16 units counts as one character.
  for (int32_t at = 0; at < text.length(); at = text.moveIndex32(at, 1)) {
    if (std::string problem = CharacterProblem(text.char32At(at)); !problem.empty()) return problem;
    if (++characters > kMaxNameCharacters) return "the name is longer than 24 characters";
  }
  return "";
}

// Counted on the decomposed form: a composed letter's own accent is drawn too.
std::string MarksProblem(const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  const icu::UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(text, status) : text;
  if (U_FAILURE(status)) return "the name cannot be checked";
  int marks = 0;
  for (int32_t at = 0; at < decomposed.length(); at = decomposed.moveIndex32(at, 1)) {
    // Any other character starts the count again. A composed e with acute followed by two more
    // marks decomposes to e and three marks, and is refused at the third.
    marks = IsMarkOnALetter(decomposed.char32At(at)) ? marks + 1 : 0;
    if (marks > kMostMarksOnALetter) return "the name piles more than two marks on one letter";
  }
  return "";
}

std::string SpacingProblem(std::string_view name) {
  // True for no text at all as well as for spaces alone, so front and back below never see an
  // empty string.
  if (name.find_first_not_of(' ') == std::string_view::npos) return "the name is empty";
  if (name.front() == ' ' || name.back() == ' ') return "the name starts or ends with a space";
  // A page shows two spaces as one.
  if (name.find("  ") != std::string_view::npos) return "the name holds two spaces in a row";
  return "";
}

struct SpoofCheckerCloser {
  void operator()(USpoofChecker* checker) const { uspoof_close(checker); }
};

// One checker, set up once; checking with it is thread safe.
const USpoofChecker* Checker() {
  // Built by the first caller, with other threads waiting for it. If the setup fails, the null
  // stays for the life of the process and every name is refused as uncheckable.
  static const std::unique_ptr<USpoofChecker, SpoofCheckerCloser> checker = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<USpoofChecker, SpoofCheckerCloser> made(uspoof_open(&status));
    // Latin may go with one other script, but not with Cyrillic, Greek or
    // Cherokee, whose letters pass for Latin ones.
    uspoof_setRestrictionLevel(made.get(), USPOOF_MODERATELY_RESTRICTIVE);
    uspoof_setChecks(
        made.get(),
        USPOOF_RESTRICTION_LEVEL | USPOOF_MIXED_NUMBERS | USPOOF_INVISIBLE | USPOOF_HIDDEN_OVERLAY,
        &status);
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  return checker.get();
}

std::string SpoofProblem(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  const int32_t failed = uspoof_check2UTF8(Checker(), name.data(),
                                           static_cast<int32_t>(name.size()), nullptr, &status);
  if (U_FAILURE(status)) return "the name cannot be checked";
  // Several bits may be set at once; the first match here gives the message. The last line takes
  // whatever the other enabled checks found.
  if (failed & USPOOF_RESTRICTION_LEVEL)
    return "the name mixes scripts as a look-alike of another name would";
  if (failed & USPOOF_MIXED_NUMBERS) return "the name mixes digits of different scripts";
  if (failed) return "the name hides a mark on a letter";
  return "";
}

std::string Skeleton(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  const auto length = static_cast<int32_t>(name.size());
  // A first guess that is usually enough: a name of 5 bytes gets 31.
  std::string skeleton(name.size() * 3 + 16, '\0');
  int32_t size = uspoof_getSkeletonUTF8(Checker(), 0, name.data(), length, skeleton.data(),
                                        static_cast<int32_t>(skeleton.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    // ICU functions do nothing when handed a failed status, so it must be cleared before the
    // second try. The first call returned the size needed.
    status = U_ZERO_ERROR;
    skeleton.resize(size);
    size =
        uspoof_getSkeletonUTF8(Checker(), 0, name.data(), length, skeleton.data(), size, &status);
  }
  // Empty stands for failure, and ReadPlayerName refuses the name rather than keep one without a
  // skeleton.
  if (U_FAILURE(status)) return "";
  skeleton.resize(size);
  return skeleton;
}

// Strict UTF-8: malformed, overlong and surrogate sequences are refused.
std::optional<icu::UnicodeString> FromUtf8(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  // UTF-16 never needs more units than UTF-8 has bytes: a 3-byte character takes one, a 4-byte one
  // two. The extra unit leaves room for the terminator and keeps the buffer from being empty.
  std::vector<UChar> units(text.size() + 1);
  int32_t length = 0;
  u_strFromUTF8(units.data(), static_cast<int32_t>(units.size()), &length, text.data(),
                static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  return icu::UnicodeString(units.data(), length);
}

PlayerName Refused(std::string problem) {
  return {"", "", std::move(problem)};
}

}  // namespace

PlayerName ReadPlayerName(std::string_view sent) {
  if (sent.size() > kMaxNameBytes) return Refused("the name is longer than 24 characters");
  const std::optional<icu::UnicodeString> text = FromUtf8(sent);
  if (!text) return Refused("the name is not UTF-8 text");
  // NFKC rather than NFC: compatibility forms (full-width letters, ligatures,
  // superscripts) read as their plain letters, so they are kept as those.
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  const icu::UnicodeString normal =
      U_SUCCESS(status) ? nfkc->normalize(*text, status) : icu::UnicodeString();
  // The checker is tested here because SpoofProblem and Skeleton hand it to ICU without looking.
  if (U_FAILURE(status) || !Checker()) return Refused("the name cannot be checked");
  std::string name;
  normal.toUTF8String(name);
  // Runs before the others, so they only get text of bounded length without forbidden characters.
  if (std::string problem = TextProblem(normal); !problem.empty()) return Refused(problem);
  // All three are computed before the loop starts; the first that found something, in this order,
  // is reported.
  for (std::string problem : {MarksProblem(normal), SpacingProblem(name), SpoofProblem(name)})
    if (!problem.empty()) return Refused(std::move(problem));
  std::string skeleton = Skeleton(name);
  if (skeleton.empty()) return Refused("the name cannot be checked");
  // The name kept is the normalised one, not the bytes sent: full-width letters come back as plain
  // ones.
  return {std::move(name), std::move(skeleton), ""};
}

// Names that differ only in case or in compatibility forms get the same key: "Straße" and
// "STRASSE" both give "strasse". None of the name checks apply, so part of a name can be folded
// too. Text that is not UTF-8 gives nothing.
std::optional<std::string> NameSearchKey(std::string_view text) {
  const std::optional<icu::UnicodeString> unicode = FromUtf8(text);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* folding = icu::Normalizer2::getNFKCCasefoldInstance(status);
  if (!unicode || U_FAILURE(status)) return std::nullopt;
  const icu::UnicodeString folded = folding->normalize(*unicode, status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string key;
  return folded.toUTF8String(key);
}

// Does the full reading, skeleton included, so an empty answer means that ReadPlayerName would
// take the name.
std::string NameProblem(std::string_view name) {
  return ReadPlayerName(name).problem;
}

// Builds the shared checker and loads ICU's normalising data up front, so that the first real name
// does not wait for them. The results are dropped, so a failure shows only when a name is read.
void PrepareNameChecks() {
  ReadPlayerName("Prepared");
  NameSearchKey("Prepared");
}
