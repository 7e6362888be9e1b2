/*
 * Formats server-sent events as immutable shared buffers and encodes bytes as base64 text, which
 * has no newline to break a data line.
 */
#include "server/live/server_events.h"

#include <openssl/evp.h>

#include <string>

std::string Base64(std::string_view bytes) {
  // Four characters for every three bytes begun: 4 bytes give 4 * (6 / 3) = 8. The encoder's
  // closing NUL lands on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int written =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
  out.resize(size_t(written));
  return out;
}

HttpPiece EventPiece(std::string_view name, std::string_view data, int64_t id) {
  std::string text;
  if (id >= 0) text += "id: " + std::to_string(id) + "\n";
  text += "event: ";
  text += name;
  text += "\ndata: ";
  text += data;
  text += "\n\n";
  return std::make_shared<const std::string>(std::move(text));
}
