#pragma once
// A studio server on a free port, spoken to over real HTTP as its page
// speaks: started on a project, launched once for the session's cookie,
// and asked to end when the test does.

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>

#include "studio/json_doc.h"
#include "studio/server.h"
#include "support/test_files.h"

namespace lf::studio {

class StudioServerTest : public ::testing::Test {
 protected:
  // Starts the server; a source left empty is the project folder.
  void Start(SessionOptions options = {}) {
    if (options.source.empty()) options.source = project_.path();
    server_ = std::make_unique<StudioServer>(options, 0);
    run_ = std::async(std::launch::async, [this] { return server_->Run(&interrupts_); });
    host_ = "127.0.0.1:" + std::to_string(server_->port());
    httplib::Client launch("127.0.0.1", server_->port());
    const auto res = launch.Get(server_->LaunchAddress().substr(server_->LaunchAddress().find("/launch")).c_str());
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_NE(res->body.find("url=/\""), std::string::npos);
    cookie_ = res->get_header_value("Set-Cookie");
    cookie_ = cookie_.substr(0, cookie_.find(';'));
  }

  void TearDown() override {
    if (!server_) return;
    if (run_.valid()) {
      server_->session().RequestEnd("the test");
      run_.wait();
    }
    server_.reset();
  }

  httplib::Client Client() {
    httplib::Client c("127.0.0.1", server_->port());
    c.set_read_timeout(60, 0);
    return c;
  }

  // The page's headers: its host and cookie, and for a change its origin
  // and the header only its own scripts send.
  httplib::Headers Page(bool change = false) const {
    httplib::Headers h{{"Host", host_}, {"Cookie", cookie_}};
    if (change) {
      h.emplace("Origin", "http://" + host_);
      h.emplace("X-Lumaframer", "1");
    }
    return h;
  }

  httplib::Result Get(const std::string& path) { return Client().Get(path.c_str(), Page()); }
  httplib::Result Post(const std::string& path, const Json& body) { return PostText(path, WriteJson(body)); }
  // A body as it is, JSON or not.
  httplib::Result PostText(const std::string& path, const std::string& body) {
    return Client().Post(path.c_str(), Page(true), body, "application/json");
  }

  static Json Body(const httplib::Result& r) { return ParseJsonText(r->body); }

  test::ScratchDir project_;
  std::unique_ptr<StudioServer> server_;
  std::future<std::string> run_;
  std::atomic<int> interrupts_{0};
  std::string host_, cookie_;
};

}  // namespace lf::studio
