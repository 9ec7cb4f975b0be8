#include "studio/server.h"

#include <httplib.h>

#include <chrono>
#include <thread>

#include "studio/api.h"
#include "studio/page_files.h"
#include "studio/preview_api.h"
#include "studio/security.h"
#include "studio/sockets.h"
#include "studio/uploads.h"

namespace lf::studio {

namespace {

using Clock = std::chrono::steady_clock;

// Sets how often Run looks for new Ctrl+C presses and asks whether the session should end.
constexpr auto kPoll = std::chrono::milliseconds(200);
// How long the pages have to read the "end" event before the streams close.
constexpr auto kEndGrace = std::chrono::milliseconds(500);
// A comment on the event stream at least this often: a write is how a closed
// page is noticed.
constexpr int kKeepAliveSeconds = 2;
// Bounds how many requests are served at once. An open event stream holds one of these threads for
// as long as it lasts.
constexpr size_t kRequestThreads = 32;

// Only the studio's own origin supplies content; blob: and data: are allowed only for images and
// media, and no site may frame the page.
constexpr const char* kPolicy =
    "default-src 'self'; img-src 'self' blob: data:; media-src 'self' blob:; frame-ancestors 'none'";

// What the browser shows when the program was built without the page.
constexpr std::string_view kNoPage =
    "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Lumaframer studio</title></head>"
    "<body><p>This program was built without the studio's page.</p></body></html>";

// The launch's answer: on to the page, from the studio's own origin.
constexpr std::string_view kMovingOn =
    "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta http-equiv=\"refresh\" content=\"0;url=/\">"
    "<title>Lumaframer studio</title></head><body><p><a href=\"/\">Open the studio</a></p></body></html>";

// The fields follow RequestFacts' order. A missing header comes back from httplib as an empty
// string.
RequestFacts FactsOf(const httplib::Request& req) {
  return {req.method,
          req.path,
          req.get_header_value("Host"),
          req.get_header_value("Origin"),
          req.get_header_value("Cookie"),
          req.get_header_value("Content-Type"),
          req.get_header_value(std::string(kCustomHeader))};
}

void SetJson(httplib::Response& res, const ApiResponse& answer) {
  res.status = answer.status;
  res.set_content(answer.body, answer.type);
}

// An rfind at position 0 is a prefix test: "/api/x" matches, but "/apix" does not.
bool IsApi(const std::string& path) { return path.rfind("/api/", 0) == 0; }

}  // namespace

struct StudioServer::Http {
  httplib::Server server;
  std::thread listener;
};

StudioServer::StudioServer(const SessionOptions& options, int port)
    : session_(std::make_unique<Session>(options)), http_(std::make_unique<Http>()), token_(RandomSecret()) {
  httplib::Server& svr = http_->server;
  svr.set_socket_options([](socket_t s) { SetListeningOptions(static_cast<intptr_t>(s)); });
  svr.new_task_queue = [] { return new httplib::ThreadPool(kRequestThreads); };
  // A kept-alive connection closes after 2 idle seconds or after 1000 requests.
  svr.set_keep_alive_max_count(1000);
  svr.set_keep_alive_timeout(2);
  // Port 0 takes any free port. When a chosen port fails to bind, a busy port (409) is told apart
  // from any other failure (500).
  if (port == 0) {
    port_ = svr.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw StudioError(500, "cannot listen on 127.0.0.1: no free port");
  } else {
    if (!svr.bind_to_port("127.0.0.1", port)) {
      if (PortInUse(port))
        throw StudioError(409, "port " + std::to_string(port) +
                                   " is in use: choose another with --port, or leave it out for a free one");
      throw StudioError(500, "cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    port_ = port;
  }

  // Each run gets a new session secret, which browsers receive only through the launch's cookie.
  auto rules = std::make_shared<RequestRules>(port_, token_, RandomSecret());
  Session& session = *session_;

  // Every request is checked before it is routed, reads included.
  svr.set_pre_routing_handler([rules, &session](const httplib::Request& req, httplib::Response& res) {
    // Only /api/upload takes raw bytes; every other POST must be JSON.
    const bool upload = req.path == "/api/upload";
    if (const auto refusal = rules->Check(FactsOf(req), upload)) {
      SetJson(res, ErrorResponse(refusal->status, refusal->message));
      return httplib::Server::HandlerResponse::Handled;
    }
    // Any admitted request except the launch counts as a page being present, which holds off the
    // idle end.
    if (req.path != "/launch") session.presence().Heartbeat(Clock::now());
    return httplib::Server::HandlerResponse::Unhandled;
  });
  svr.set_post_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    res.set_header("Content-Security-Policy", kPolicy);
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("Cross-Origin-Resource-Policy", "same-origin");
    // API answers and the launch's cookie-setting page are never stored; page files may be cached
    // but are revalidated.
    res.set_header("Cache-Control", IsApi(req.path) || req.path == "/launch" ? "no-store" : "no-cache");
  });
  // Answers the server makes itself (a request it cannot parse, no route) in JSON too.
  svr.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    // A body that is already set means a handler gave its own message, so it is kept.
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    const char* message = res.status == 404   ? "The studio has no such address."
                           : res.status == 413 ? "The request is too large."
                                               : "The studio cannot serve this request.";
    SetJson(res, ErrorResponse(res.status, message));
    return httplib::Server::HandlerResponse::Handled;
  }));
  // An exception a handler lets escape becomes a 500 JSON answer, and its text is not shown.
  svr.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    SetJson(res, ErrorResponse(500, "The studio could not serve this request."));
  });

  svr.Get("/launch", [rules](const httplib::Request& req, httplib::Response& res) {
    // A missing token parameter reads as an empty string, which fails SameSecret on length.
    if (!rules->IsLaunchToken(req.get_param_value("token"))) {
      SetJson(res, ErrorResponse(403, "This launch address is not the current one: use the address the studio "
                                      "printed when it started."));
      return;
    }
    // A page of our own moves on to "/", not a redirect: a redirect keeps the
    // launch file's (file://) start, and the browser would hold the
    // SameSite=Strict cookie back from "/" as from another site.
    res.set_header("Set-Cookie", rules->SessionCookie());
    res.set_content(std::string(kMovingOn), "text/html; charset=utf-8");
  });

  svr.Get("/api/events", [&session](const httplib::Request&, httplib::Response& res) {
    auto stream = session.events().Open();
    session.presence().StreamOpened(Clock::now());
    const Project::State state = session.project().Current();
    // The hello gives the page the current revision and the build status; "retry" asks the browser
    // to reconnect after 2 seconds.
    std::string hello = "retry: 2000\n\n" + EventText({0, "hello",
                                                       WriteJson({{"revision", Json(state.revision)},
                                                                  {"build", session.builder().Status()}})});
    res.set_chunked_content_provider(
        "text/event-stream",
        [stream, hello, quiet = 0](size_t, httplib::DataSink& sink) mutable {
          // The first call sends only the hello and empties it, so the hello goes out once.
          if (!hello.empty()) {
            const bool ok = sink.write(hello.data(), hello.size());
            hello.clear();
            return ok;
          }
          // Waits up to one second for an event. Each empty second counts toward the keep-alive
          // comment.
          if (auto e = stream->Next(std::chrono::seconds(1))) {
            quiet = 0;
            const std::string text = EventText(*e);
            return sink.write(text.data(), text.size());
          }
          // A stream closed by CloseAll at the end of Run finishes the response cleanly.
          if (stream->closed()) {
            sink.done();
            return true;
          }
          // With kKeepAliveSeconds at 2, a comment goes out after two empty one-second waits. If
          // that write fails, the provider returns false.
          if (++quiet >= kKeepAliveSeconds) {
            quiet = 0;
            static constexpr char kComment[] = ": still here\n\n";
            return sink.write(kComment, sizeof kComment - 1);
          }
          return true;
        },
        [&session, stream](bool) {
          // Runs however the response ends, so the hub drops the stream and presence counts it as
          // closed.
          session.events().Close(stream);
          session.presence().StreamClosed(Clock::now());
        });
  });

  svr.Post("/api/upload", [&session](const httplib::Request& req, httplib::Response& res,
                                     const httplib::ContentReader& read) {
    try {
      // A StudioError thrown while creating the Upload or by Finish becomes a JSON answer with its
      // own status.
      Upload upload(session.project().folder(), req.get_param_value("name"));
      // read passes the body in chunks. If Write returns false, reading stops and complete is
      // false.
      const bool complete = read([&](const char* data, size_t size) { return upload.Write(data, size); });
      // The size limit is checked first, so an oversized body gets 413 rather than 400.
      if (upload.over_limit()) {
        SetJson(res, ErrorResponse(413, "The file is larger than 1 GiB, the most one item of a screen saver "
                                        "may hold."));
        return;
      }
      if (!complete) {
        SetJson(res, ErrorResponse(400, "The upload was interrupted or could not be written."));
        return;
      }
      SetJson(res, {200, "application/json", WriteJson({{"name", Json(upload.Finish())}})});
    } catch (const StudioError& e) {
      SetJson(res, ErrorResponse(e.status(), e.what()));
    }
  });

  // The streamed previews and the music files, before the JSON routes.
  AddPreviewRoutes(svr, session);

  auto api = [&session](const httplib::Request& req, httplib::Response& res) {
    ApiRequest request{req.method, req.path, {}, req.body};
    for (const auto& [key, value] : req.params) request.params.emplace(key, value);
    SetJson(res, HandleApi(session, request));
  };
  // These are registered after the upload and preview routes, so those match first; every other
  // /api/ path goes to HandleApi.
  svr.Get(R"(/api/.*)", api);
  svr.Post(R"(/api/.*)", api);

  // Registered last: any other GET is a page file, the fallback page for "/", or a 404 JSON
  // answer.
  svr.Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
    if (const auto file = FindPageFile(req.path)) {
      res.set_content(std::string(file->bytes), std::string(file->type));
      return;
    }
    if (req.path == "/") {
      res.set_content(std::string(kNoPage), "text/html; charset=utf-8");
      return;
    }
    SetJson(res, ErrorResponse(404, "The studio has no such page."));
  });
}

// Only a listener started by Run is stopped and joined; a server that was never Run has nothing to
// stop.
StudioServer::~StudioServer() {
  if (http_->listener.joinable()) {
    http_->server.stop();
    http_->listener.join();
  }
}

std::string StudioServer::PageAddress() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

std::string StudioServer::LaunchAddress() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/launch?token=" + token_;
}

std::string StudioServer::Run(const std::atomic<int>* interrupts, const std::function<void(const std::string&)>& notice) {
  // Serves on the port the constructor bound, on a separate thread, while this thread polls.
  http_->listener = std::thread([this] { http_->server.listen_after_bind(); });
  int handled = 0;
  std::optional<std::string> why;
  while (!why) {
    std::this_thread::sleep_for(kPoll);
    // The counter only grows, so comparing it with handled catches each new press exactly once.
    const int pressed = interrupts != nullptr ? interrupts->load() : 0;
    if (pressed > handled) {
      handled = pressed;
      session_->RequestEnd("Ctrl+C");
      if (session_->builder().running()) {
        // Only the first press prints the notice; the second and any later press cancel the build.
        if (pressed == 1 && notice)
          notice("a build is running: the studio ends when it is done (Ctrl+C again cancels the build)");
        if (pressed >= 2) session_->builder().Cancel();
      }
    }
    // ShouldEnd gives nothing while a build runs, so the loop goes on until the build is done.
    why = session_->ShouldEnd(Clock::now());
  }
  // Pages get kEndGrace to read this event before their streams are closed.
  session_->events().Publish("end", WriteJson({{"reason", Json(*why)}}));
  std::this_thread::sleep_for(kEndGrace);
  // Closed streams let each event provider reach done, so stop and join are not held up by open
  // pages.
  session_->events().CloseAll();
  http_->server.stop();
  http_->listener.join();
  return *why;
}

}  // namespace lf::studio
