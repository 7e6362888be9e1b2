// The HTTP API, JSON out:
//   POST /api/runs?name=NAME          the body is a recording; 201 added, 200 already there
//   GET  /api/runs/ID                 one run and its rank
//   GET  /api/runs/ID/recording       its recording, to watch it
//   GET  /api/board?day=YYYY-MM-DD    a daily table; without day, the all-time table
//        &limit=N&offset=N
//   GET  /api/days                    today, and the days that have a table
//   GET  /api/health                  200 when the store answers, else 503
// Errors are {"error": "..."} with a 4xx or 5xx status.
#pragma once

class HttpRouter;
class ScoreService;

void AddScoreRoutes(HttpRouter& router, ScoreService& service);
