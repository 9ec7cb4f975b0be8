#pragma once
// The studio's JSON API, apart from the HTTP server that carries it (see
// API.md). Requests arrive here only after the server's checks of host,
// session, origin and content type.

#include <map>
#include <string>

#include "studio/json_doc.h"

namespace lf::studio {

class Session;

struct ApiRequest {
  std::string method;  // "GET" or "POST"
  std::string path;    // "/api/project"
  std::map<std::string, std::string> params;  // of the query
  std::string body;
};

struct ApiResponse {
  int status = 200;
  std::string type = "application/json";
  std::string body;
};

// The answer to one request; never throws for anything a request sends.
ApiResponse HandleApi(Session& session, const ApiRequest& request);

// A JSON error answer {"error": message}.
ApiResponse ErrorResponse(int status, const std::string& message);

// The project as GET /api/project answers it, for handlers in other files.
Json ProjectAnswer(Session& session);

}  // namespace lf::studio
