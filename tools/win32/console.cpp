#include "tools/console.h"

#include <windows.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>

namespace lf::tools {

namespace {

// How many bytes at the end of `text` start a UTF-8 sequence that is not
// complete yet: they wait for the rest.
size_t IncompleteTail(const std::string& text) {
  for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto c = static_cast<unsigned char>(text[text.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

// A stream buffer that takes UTF-8 and writes a console in UTF-16.
class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE handle) : handle_(handle) {}
  ~ConsoleBuffer() override { sync(); }

  // Whether `handle` is a console's screen buffer rather than a pipe or file.
  static bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
  }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? traits_type::not_eof(c) : c;
    pending_ += traits_type::to_char_type(c);
    if (c == '\n' || pending_.size() >= 4096) Flush(false);
    return c;
  }

  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<size_t>(n));
    Flush(false);
    return n;
  }

  int sync() override {
    Flush(true);
    return 0;
  }

 private:
  // Writes what is pending; a sequence cut short waits unless `all`.
  void Flush(bool all) {
    const size_t keep = all ? 0 : IncompleteTail(pending_);
    const size_t n = pending_.size() - keep;
    if (n == 0) return;
    const int wide_n = MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(n), nullptr, 0);
    std::wstring wide(static_cast<size_t>(wide_n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(n), wide.data(), wide_n);
    for (size_t at = 0; at < wide.size();) {
      // Consoles take limited pieces at a time.
      const DWORD piece = static_cast<DWORD>(std::min<size_t>(wide.size() - at, 8192));
      DWORD written = 0;
      if (!WriteConsoleW(handle_, wide.data() + at, piece, &written, nullptr) || written == 0) break;
      at += written;
    }
    pending_.erase(0, n);
  }

  HANDLE handle_;
  std::string pending_;
};

}  // namespace

struct ConsoleOutput::Streams {
  struct Redirect {
    std::ostream& stream;
    std::streambuf* bytes;
    std::unique_ptr<ConsoleBuffer> console;

    Redirect(std::ostream& s, DWORD which) : stream(s), bytes(s.rdbuf()) {
      const HANDLE handle = GetStdHandle(which);
      if (!ConsoleBuffer::IsConsole(handle)) return;
      stream.flush();
      console = std::make_unique<ConsoleBuffer>(handle);
      stream.rdbuf(console.get());
    }
    ~Redirect() {
      if (!console) return;
      stream.flush();
      stream.rdbuf(bytes);
    }
  };
  Redirect out{std::cout, STD_OUTPUT_HANDLE};
  Redirect err{std::cerr, STD_ERROR_HANDLE};
};

ConsoleOutput::ConsoleOutput() : streams_(std::make_unique<Streams>()) {}
ConsoleOutput::~ConsoleOutput() = default;

}  // namespace lf::tools
