#pragma once
// The studio's HTTP server on the loopback address: the page's files, the
// launch that grants a browser its session, the JSON API, the event stream
// and uploads, each request checked by the rules of security.h first.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "studio/session.h"

namespace lf::studio {

class StudioServer {
 public:
  // Opens the project and takes the port (0: any free one). Throws
  // StudioError; for a port in use, with the message a person needs.
  StudioServer(const SessionOptions& options, int port);
  ~StudioServer();
  StudioServer(const StudioServer&) = delete;
  StudioServer& operator=(const StudioServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT/"
  std::string PageAddress() const;
  // The page's address with the launch's token, which grants the session.
  std::string LaunchAddress() const;
  Session& session() { return *session_; }

  // Serves until the studio should end, and returns why. `interrupts`
  // counts Ctrl+C presses: the first ends the studio (once a running build
  // is done), the second cancels the build. `notice` is told what a person
  // at the console should know.
  std::string Run(const std::atomic<int>* interrupts = nullptr,
                  const std::function<void(const std::string&)>& notice = {});

 private:
  struct Http;
  std::unique_ptr<Session> session_;
  std::unique_ptr<Http> http_;
  int port_ = 0;
  std::string token_;
};

}  // namespace lf::studio
