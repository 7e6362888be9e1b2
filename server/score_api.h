// The HTTP API, JSON out:
//   POST /api/runs?name=NAME          the body is a recording; 201 added, 200 already there;
//                                     X-Quenk-Secret: the name's secret, once it is claimed
//                                     (the answer that claims it holds "secret")
//   GET  /api/runs/ID                 one run and its rank
//   GET  /api/runs/ID/recording       its recording, to watch it
//   GET  /api/board?day=YYYY-MM-DD    a daily table; without day, the all-time table
//        &limit=N&offset=N
//   GET  /api/days                    today, and the days that have a table
//   GET  /api/player?name=NAME        a player's best run on each table and last runs
//   GET  /api/players?prefix=P        the claimed names that start with P (any case)
//        &limit=N
//   GET  /api/health                  200 when the store answers, else 503
// Errors are {"error": "..."} with a 4xx or 5xx status.
#pragma once

class HttpRouter;
class ScoreService;

void AddScoreRoutes(HttpRouter& router, ScoreService& service);
