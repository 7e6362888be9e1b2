// Server-sent events (text/event-stream) as shared pieces: one buffer per
// event, written to every watcher.
#pragma once

#include <cstdint>
#include <string_view>

#include "server/http/http_stream.h"

// "id: ID\n" (when id >= 0), "event: NAME\n", "data: DATA\n", "\n".
HttpPiece EventPiece(std::string_view name, std::string_view data, int64_t id = -1);

// Standard base64, for bytes in an event's data.
std::string Base64(std::string_view bytes);
