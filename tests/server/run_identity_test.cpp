// A run's identity is the game, not the bytes: every re-encoding of a kept
// game either has the same identity (and replays to the same score) or is
// refused; starting states no game starts with are refused.
#include "verify/run_identity.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "platform/recording/byte_coding.h"
#include "verify/verify_run.h"

namespace {

// Reads the file in binary, since the checksum and the packed answers depend on every byte. A file
// that cannot be opened gives an empty string here, and the caller's checks have to catch it.
std::string Kept(const char* name) {
  std::ifstream in(std::string(QUENK_REPLAY_DIR) + "/" + name + ".qrec", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// EXPECT is used because ASSERT cannot return from a function with a value; after a failed decode
// the caller still gets whatever was filled in.
Recording Decoded(const std::string& bytes) {
  Recording recording;
  std::string reason;
  EXPECT_TRUE(DecodeRecording(bytes, recording, reason)) << reason;
  return recording;
}

// Encoding again writes a fresh checksum, so the change is judged by what it says and not as
// damage to the file.
std::string Changed(const std::string& bytes, const std::function<void(Recording&)>& change) {
  Recording recording = Decoded(bytes);
  change(recording);
  return EncodeRecording(recording);
}

// The file sealed again around `body` (everything between magic and checksum).
std::string Sealed(std::string body) {
  // The checksum covers the magic as well as the body, and is computed before its own 8 bytes are
  // appended.
  body = "QNKR" + body;
  PutFixed(body, Fnv64(body), 8);
  return body;
}

// The answers packed as literal runs only, as another packer might.
std::string PackedAsLiterals(const std::string& bytes) {
  Recording recording = Decoded(bytes);
  const std::string answers = std::move(recording.answers);
  // A moved-from string has no guaranteed content, so it is emptied explicitly before encoding.
  recording.answers.clear();
  // Without answers the file ends in two zero lengths and the checksum.
  const std::string bare = EncodeRecording(recording);
  // Drops the 4 bytes of magic, the 2 zero lengths and the 8 bytes of checksum, which leaves what
  // stands before the answers.
  std::string body = bare.substr(4, bare.size() - 4 - 2 - 8);
  std::string literals;
  for (size_t at = 0; at < answers.size(); at += 128) {
    const std::string run = answers.substr(at, 128);
    // A run is one byte holding its length less one, then its bytes: 300 answers become runs of
    // 128, 128 and 44, led by 127, 127 and 43, which is 303 bytes in all.
    literals.push_back(static_cast<char>(run.size() - 1));
    literals += run;
  }
  // The unpacked length goes first, then the packed one.
  PutVarint(body, answers.size());
  PutVarint(body, literals.size());
  return Sealed(body + literals);
}

// The format version written in two bytes where one does.
std::string OverlongVersion(const std::string& bytes) {
  std::string body = bytes.substr(4, bytes.size() - 12);
  // The high bit says that another byte follows, and the zero byte adds nothing to the value:
  // version 1 becomes 0x81 0x00. This works only while the version is below 128 and takes one
  // byte.
  body[0] = static_cast<char>(body[0] | 0x80);
  body.insert(body.begin() + 1, '\0');
  return Sealed(body);
}

enum class Expect { SameGame, Refused };

TEST(RunIdentityTest, EveryReEncodingIsTheSameGameOrRefused) {
  for (const char* name : {"cleared_stage_1", "time_over", "quit"}) {
    const std::string kept = Kept(name);
    std::string reason;
    const auto identity = RunIdentity(kept, reason);
    ASSERT_TRUE(identity) << name << ": " << reason;
    const VerifiedRun original = VerifyRun(kept, VerifyLimits{});
    ASSERT_TRUE(original.whole) << original.reason;
    struct Case {
      const char* what;
      std::string bytes;
      Expect expect;
    };
    // Both times move by the same second, so the distance between them stays as it was.
    const auto shifted = [](Recording& r) {
      r.header.clockStart += 1;
      r.header.carried.back() += 1;  // the clock's last second, moved with it
    };
    // The last two cases hold the same game as the kept file, yet are refused: a game may be
    // packed in one way only.
    const Case cases[] = {
        {"clock start a second later", Changed(kept, shifted), Expect::SameGame},
        {"format 2 with a time of play",
         Changed(kept,
                 [](Recording& r) {
                   r.header.formatVersion = 2;
                   r.header.playedAt = 1797163200;
                 }),
         Expect::SameGame},
        {"the score carried in", Changed(kept, [](Recording& r) { r.header.carried[6] = 777; }),
         Expect::SameGame},
        {"the truck carried in", Changed(kept, [](Recording& r) { r.header.carried[24] = 3; }),
         Expect::SameGame},
        {"the last second carried in",
         Changed(kept, [](Recording& r) { r.header.carried[31] = 12345; }), Expect::SameGame},
        {"a title choice carried in", Changed(kept, [](Recording& r) { r.header.carried[1] = -1; }),
         Expect::Refused},
        {"a latch out of its range", Changed(kept, [](Recording& r) { r.header.carried[22] = 5; }),
         Expect::Refused},
        {"a bonus note longer than any",
         Changed(kept,
                 [](Recording& r) {
                   r.header.carried[29] = -1;
                   r.header.carried[30] = 7;
                 }),
         Expect::Refused},
        {"a last second after the start",
         Changed(kept, [](Recording& r) { r.header.carried[32] = r.header.clockStart + 1; }),
         Expect::Refused},
        {"answers packed as literals", PackedAsLiterals(kept), Expect::Refused},
        {"an overlong varint", OverlongVersion(kept), Expect::Refused},
    };
    // Identity and verifier are asked about the same bytes, because they must agree: what one
    // refuses, the other must refuse too.
    for (const Case& c : cases) {
      std::string why;
      const auto other = RunIdentity(c.bytes, why);
      const VerifiedRun run = VerifyRun(c.bytes, VerifyLimits{});
      if (c.expect == Expect::SameGame) {
        EXPECT_EQ(other, identity) << name << ", " << c.what << ": " << why;
        EXPECT_TRUE(run.whole) << name << ", " << c.what << ": " << run.reason;
        EXPECT_EQ(run.score, original.score) << name << ", " << c.what;
      } else {
        EXPECT_FALSE(other) << name << ", " << c.what;
        EXPECT_FALSE(run.whole) << name << ", " << c.what;
        EXPECT_FALSE(run.reason.empty()) << name << ", " << c.what;
      }
    }
  }
}

// Different games are different runs.
TEST(RunIdentityTest, DifferentGamesHaveDifferentIdentities) {
  std::string reason;
  EXPECT_NE(RunIdentity(Kept("time_over"), reason), RunIdentity(Kept("quit"), reason));
  // Unlike slots 6, 24 and 31 above, slot 7 counts towards the identity, so a change of one there
  // makes another run.
  EXPECT_NE(
      RunIdentity(Changed(Kept("quit"), [](Recording& r) { r.header.carried[7] += 1; }), reason),
      RunIdentity(Kept("quit"), reason));
}

}  // namespace
