#pragma once
// The command's one way to its user: everything it prints goes through
// std::cout and std::cerr. On Windows a console is written in UTF-16
// (WriteConsoleW), so that it shows every character of a message whatever
// its code page; pipes and files get the UTF-8 bytes as they are.

#include <memory>

namespace lf::tools {

// While it lives, std::cout and std::cerr reach a console as described
// above; the command's entry point holds one. Elsewhere than on Windows it
// changes nothing.
class ConsoleOutput {
 public:
  ConsoleOutput();
  ~ConsoleOutput();
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

 private:
  struct Streams;
  std::unique_ptr<Streams> streams_;
};

}  // namespace lf::tools
