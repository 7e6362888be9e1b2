# quenk-server: the shared score tables, every run proved by replaying it
# with the game library. HTTP from Boost.Beast over Asio, JSON from
# nlohmann-json, storage in SQLite or PostgreSQL (libpqxx), players' names
# read with ICU.
find_package(Boost 1.74 REQUIRED)
pkg_check_modules(PQXX REQUIRED IMPORTED_TARGET libpqxx)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json REQUIRED)

set(QUENK_SITE_FILES index.html board.js live.html live.js player.html player.js search.js submit.js style.css table.js)
set(QUENK_SITE_SOURCE ${CMAKE_BINARY_DIR}/generated/site_files.cpp)
list(TRANSFORM QUENK_SITE_FILES PREPEND ${CMAKE_SOURCE_DIR}/server/site/ OUTPUT_VARIABLE site_inputs)
string(REPLACE ";" "," site_list "${QUENK_SITE_FILES}")
add_custom_command(OUTPUT ${QUENK_SITE_SOURCE}
                   COMMAND ${CMAKE_COMMAND} -DSITE_DIR=${CMAKE_SOURCE_DIR}/server/site
                           -DFILES=${site_list} -DOUTPUT=${QUENK_SITE_SOURCE}
                           -P ${CMAKE_SOURCE_DIR}/cmake/embed_site.cmake
                   DEPENDS ${site_inputs} ${CMAKE_SOURCE_DIR}/cmake/embed_site.cmake
                   COMMENT "Building the leaderboard page into the server")

# A run's identity: the game a recording holds (the game library decodes it).
add_library(quenk_run_identity STATIC verify/run_identity.cpp verify/sha256_hex.cpp)
target_include_directories(quenk_run_identity PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(quenk_run_identity PUBLIC quenk_game OpenSSL::Crypto)

# The server without its verifier and its page: the HTTP API, the rules of a
# submission and both stores.
add_library(quenk_server STATIC
  server/calendar_day.cpp server/client_address.cpp server/name_claims.cpp server/player_name.cpp
  server/player_pages.cpp server/player_secret.cpp server/postgres_store.cpp
  server/board_cache.cpp server/rate_limiter.cpp server/run_as_user.cpp server/run_hash.cpp server/score_api.cpp
  server/score_service.cpp server/score_store.cpp server/server_log.cpp server/server_main.cpp
  server/server_options.cpp server/site_folder.cpp server/site_routes.cpp server/sqlite_backup.cpp server/sqlite_store.cpp
  server/socket_watchdog.cpp server/verifier_pool.cpp server/verifier_worker.cpp server/worker_process.cpp
  server/live/live_games.cpp server/live/live_game.cpp server/live/live_replay.cpp
  server/live/live_routes.cpp server/live/server_events.cpp server/live/postgres_live_share.cpp
  ${QUENK_SITE_SOURCE}
  server/http/connection_count.cpp server/http/http_connection.cpp
  server/http/http_message.cpp server/http/http_router.cpp server/http/http_server.cpp
  server/http/security_headers.cpp server/http/http_stream.cpp)
target_include_directories(quenk_server PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(quenk_server PUBLIC Boost::headers PkgConfig::PQXX PkgConfig::ICU SQLite::SQLite3
                                          OpenSSL::Crypto nlohmann_json::nlohmann_json
                                          Threads::Threads quenk_run_identity)

# The seam's real side: runs proved by the game itself.
add_library(quenk_server_verify STATIC server/replay_verifier.cpp server/live/live_replay_worker.cpp)
target_link_libraries(quenk_server_verify PUBLIC quenk_server quenk_verify)

add_executable(quenk-server programs/server/main.cpp)
target_link_libraries(quenk-server PRIVATE quenk_server_verify)
