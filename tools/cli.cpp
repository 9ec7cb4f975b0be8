#include "tools/cli.h"

#include <charconv>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace lf::tools {

std::string ParsedArgs::Last(std::string_view name, std::string fallback) const {
  const auto it = values.find(name);
  if (it == values.end() || it->second.empty()) return fallback;
  return it->second.back();
}

ParsedArgs ParseArgs(const Args& args, std::initializer_list<OptionSpec> options) {
  ParsedArgs parsed;
  bool only_positional = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (only_positional || a.empty() || a[0] != '-' || a == "-") {
      parsed.positional.push_back(a);
      continue;
    }
    if (a == "--") {
      only_positional = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      parsed.help = true;
      continue;
    }
    const size_t eq = a.find('=');
    const std::string name = a.substr(0, eq);
    const OptionSpec* spec = nullptr;
    for (const auto& o : options)
      if (o.name == name || (!o.alias.empty() && o.alias == name)) spec = &o;
    if (spec == nullptr) throw UsageError("unknown option " + name);
    std::string value;
    if (spec->takes_value) {
      if (eq != std::string::npos) {
        value = a.substr(eq + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        throw UsageError(std::string(spec->name) + " needs a value");
      }
    } else if (eq != std::string::npos) {
      throw UsageError(std::string(spec->name) + " takes no value");
    }
    parsed.values[std::string(spec->name)].push_back(std::move(value));
  }
  return parsed;
}

std::filesystem::path PathArg(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
  return _isatty(_fileno(stream)) != 0;
#else
  return isatty(fileno(stream)) != 0;
#endif
}

int64_t ParseWholeNumber(const std::string& text, const std::string& option, int64_t min, int64_t max) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < min || value > max) {
    throw std::invalid_argument(option + " wants a whole number from " + std::to_string(min) + " to " +
                                std::to_string(max) + ", not '" + text + "'");
  }
  return value;
}

}  // namespace lf::tools
