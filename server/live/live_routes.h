// The live games' HTTP API, JSON out (errors {"error": "..."}):
//   POST /api/live?name=NAME           body: a stream header; X-Quenk-Secret as
//                                      for /api/runs; 201 {"id", "key", "next"}
//   POST /api/live/ID/chunks?seq=N     X-Quenk-Stream-Key; body: a chunk;
//                                      200 {"next"}; 409 {"error", "next"}
//   POST /api/live/ID/end              X-Quenk-Stream-Key; body: the end; the
//                                      answer of POST /api/runs for the game
//   GET  /api/live/ID                  the game: its stage, score, watchers, state
//   GET  /api/live                     the games being played
//   GET  /api/live/ID/events           server-sent events: header, chunk (id:
//                                      its number), end or closed
#pragma once

class HttpRouter;
class LiveGames;
class ScoreService;

void AddLiveRoutes(HttpRouter& router, LiveGames& games, ScoreService& service);
