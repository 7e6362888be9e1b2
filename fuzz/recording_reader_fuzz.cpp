// The recording reader and the verifier on any bytes. An input whose first
// byte is odd is sealed with a valid checksum first, so that the fuzzer gets
// past it to the header, the compressed answers and the replay itself.
// Neither may crash, hang or read out of bounds; every refusal has a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/recording/byte_coding.h"
#include "platform/recording/recording_format.h"
#include "verify/verify_run.h"

namespace {

constexpr int kChecksumBytes = 8;
constexpr VerifyLimits kLimits{20'000, 2.0};

std::string Sealed(std::string_view body) {
  std::string bytes = "QNKR" + std::string(body);
  PutFixed(bytes, Fnv64(bytes), kChecksumBytes);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const bool seal = (data[0] & 1) != 0;
  const std::string bytes = seal ? Sealed(input.substr(1)) : std::string(input.substr(1));
  Recording recording;
  std::string reason;
  const bool read = DecodeRecording(bytes, recording, reason);
  if (!read && reason.empty()) std::abort();
  if (read && EncodeRecording(recording).empty()) std::abort();
  if (!seal) return 0;
  const VerifiedRun run = VerifyRun(bytes, kLimits);
  if (!run.whole && run.reason.empty()) std::abort();
  return 0;
}
