/*
 * Builds CLI11 parsers that share one program-name prefix, one help layout and one usage-error
 * shape, and adds the option kinds the subcommands share: UTF-8 text, paths made by PathArg,
 * integer ranges and pixel sizes. A subcommand constructs a CommandLine, adds its options to
 * app(), then calls Parse. Size options check their text in a CLI11 validator and parse it again
 * in their callback, so the callback only sees text the validator accepted.
 */
#include "tools/command_line.h"

#include <algorithm>
#include <charconv>
#include <iostream>

#include "author/utf8.h"
#include "gfx/bitmap32.h"
#include "tools/cli.h"

namespace lf::tools {

using namespace lf::author;

namespace {

// Width of the option-name column in help; Wrapped subtracts it from kLineWidth, which leaves 55
// columns for descriptions.
constexpr size_t kNameColumn = 24;
constexpr size_t kLineWidth = 79;

// `text` broken at spaces into lines that fit beside the option names.
std::string Wrapped(const std::string& text) {
  constexpr size_t width = kLineWidth - kNameColumn;
  std::string out;
  size_t line = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = std::min(text.find(' ', pos), text.size());
    const size_t word = end - pos;
    // A word joins the current line only when the line, a space and the word fit in 55 columns.
    // With 50 columns used, a 5-letter word gives 56 and starts a new line. A word longer than 55
    // still stands alone on its own line.
    if (line > 0 && line + 1 + word > width) {
      out += '\n';
      line = 0;
    } else if (line > 0) {
      out += ' ';
      ++line;
    }
    out.append(text, pos, word);
    line += word;
    // For the last word `end` is text.size(), so `pos` passes the end and the loop stops.
    pos = end + 1;
  }
  return out;
}

}  // namespace

CommandLine::CommandLine(std::string_view command, const std::string& description)
    : prefix_(command.empty() ? std::string("lumaframer") : "lumaframer " + std::string(command)),
      app_(description + "\n", prefix_) {
  // A value given twice counts the last time, as before; lists take every one.
  app_.option_defaults()->take_last();
  app_.get_formatter()->column_width(kNameColumn);
}

std::optional<int> CommandLine::Parse(const Args& args) {
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app_.parse(reversed);
    return std::nullopt;
  } catch (const CLI::CallForHelp&) {
    // Descriptions are wrapped only here, just before help is printed, so parsing and error
    // messages use them as given.
    for (CLI::Option* o : app_.get_options()) o->description(Wrapped(o->get_description()));
    std::cout << app_.help();
    return kExitOk;
  } catch (const CLI::CallForVersion&) {
    std::cout << app_.version() << "\n";
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    // Any other CLI11 parse error, including a refused check with its reason, is printed as one
    // usage error.
    return UsageError(e.what());
  }
}

int CommandLine::UsageError(const std::string& message) const {
  // This prints, for example, "lumaframer pack: <message>" and then "Run 'lumaframer pack --help'
  // for its usage.".
  std::cerr << prefix_ << ": " << message << "\nRun '" << prefix_ << " --help' for its usage.\n";
  return kExitUsage;
}

CLI::Option* InRange(CLI::Option* option, int64_t min, int64_t max) {
  // The range's own description is blanked so that help shows only the type name, such as 1..65535
  // for --port.
  return option->check(CLI::Range(min, max).description(""))
      ->type_name(std::to_string(min) + ".." + std::to_string(max));
}

namespace {

// The size in `text`, or the reason it is none.
std::optional<PixelSize> ParsePixelSize(const std::string& text, std::string& why) {
  // The first x or X splits the two sides: "1920x1080" gives 1920 and 1080, while "1920" has no
  // separator and is refused.
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) {
    why = "wants WxH, not '" + text + "'";
    return std::nullopt;
  }
  const auto side = [&](std::string_view part, int32_t& out) {
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
    // from_chars must use up the whole part, so "12a", an empty side, a leading '+' or a space
    // fails; each side must also lie in 1..kMaxBitmapSide.
    if (ec == std::errc() && end == part.data() + part.size() && out >= 1 && out <= kMaxBitmapSide) return true;
    why = "wants sides from 1 to " + std::to_string(kMaxBitmapSide) + ", not '" + text + "'";
    return false;
  };
  PixelSize size;
  const std::string_view view(text);
  if (!side(view.substr(0, x), size.width) || !side(view.substr(x + 1), size.height)) return std::nullopt;
  // Multiplying in 64 bits keeps the area exact for any two accepted sides.
  if (int64_t{size.width} * size.height > kMaxBitmapPixels) {
    why = text + " is too large (at most " + std::to_string(kMaxBitmapPixels) + " pixels)";
    return std::nullopt;
  }
  return size;
}

// The sizes of a comma-separated list laid side by side, or the reason they
// are none.
std::optional<std::vector<PixelSize>> ParsePixelSizeRow(const std::string& text, std::string& why) {
  std::vector<PixelSize> sizes;
  int64_t width = 0, height = 0;
  size_t start = 0;
  while (true) {
    // An empty item, as in "640x480,,800x600" or after a trailing comma, reaches ParsePixelSize as
    // empty text and is refused there.
    const size_t comma = std::min(text.find(',', start), text.size());
    const auto size = ParsePixelSize(text.substr(start, comma - start), why);
    if (!size) return std::nullopt;
    sizes.push_back(*size);
    width += size->width;
    height = std::max<int64_t>(height, size->height);
    if (comma == text.size()) break;
    start = comma + 1;
  }
  // The row is as wide as the sum of the widths and as tall as its tallest size. For example,
  // 800x600,1024x768 makes a 1824x768 row, which must fit as one bitmap.
  if (width > kMaxBitmapSide || width * height > kMaxBitmapPixels) {
    why = text + " side by side is too large (at most " + std::to_string(kMaxBitmapSide) + " pixels wide and " +
          std::to_string(kMaxBitmapPixels) + " pixels)";
    return std::nullopt;
  }
  return sizes;
}

}  // namespace

namespace {

// Arguments are UTF-8 (on Windows converted from the wide command line):
// other bytes are refused rather than guessed at.
const CLI::Validator kUtf8(
    [](std::string& text) { return Utf8Fault(text).value_or(std::string()); }, "");

}  // namespace

CLI::Option* AddTextOption(CLI::App& app, const std::string& name, std::optional<std::string>& text,
                           const std::string& description) {
  return app.add_option(name, text, description)->type_name("TEXT")->check(kUtf8);
}

CLI::Option* AddPathOption(CLI::App& app, const std::string& name, std::optional<std::filesystem::path>& path,
                           const std::string& description) {
  // The callback stores PathArg's result, so `path` stays empty when the option is absent. `path`
  // is captured by reference and must outlive the parse.
  return app
      .add_option_function<std::string>(
          name, [&path](const std::string& text) { path = PathArg(text); }, description)
      ->type_name("FILE")
      ->check(kUtf8);
}

CLI::Option* AddPathOption(CLI::App& app, const std::string& name, std::vector<std::filesystem::path>& paths,
                           const std::string& description) {
  return app
      .add_option_function<std::vector<std::string>>(
          name,
          [&paths](const std::vector<std::string>& texts) {
            // Paths are appended, so entries already in `paths` stay ahead of the given ones.
            for (const auto& t : texts) paths.push_back(PathArg(t));
          },
          description)
      ->type_name("FILE")
      ->check(kUtf8)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->allow_extra_args(false);
}

namespace {

// Adds option `name` whose text `parse` makes the value stored into `out`;
// a text it refuses is a usage error with its reason.
template <typename T>
CLI::Option* AddParsedOption(CLI::App& app, const std::string& name, T& out,
                             std::optional<T> (*parse)(const std::string&, std::string&),
                             const std::string& description, const std::string& type_name) {
  // The check parses the text only to accept it or refuse it with `why`; CLI11 runs checks before
  // the option's callback.
  const CLI::Validator check(
      [parse](std::string& text) {
        std::string why;
        return parse(text, why) ? std::string() : why;
      },
      "");
  return app
      .add_option_function<std::string>(
          name,
          [&out, parse](const std::string& text) {
            std::string why;
            // The value is taken without a test because the check has already refused every text
            // that `parse` rejects.
            out = *parse(text, why);
          },
          description)
      ->type_name(type_name)
      ->check(check);
}

}  // namespace

CLI::Option* AddSizeOption(CLI::App& app, PixelSize& size, const std::string& description, const std::string& name) {
  // An absent option leaves `size` untouched, so the caller's initial value acts as the default.
  return AddParsedOption(app, name, size, &ParsePixelSize, description, "WxH");
}

CLI::Option* AddSizeListOption(CLI::App& app, const std::string& name, std::vector<PixelSize>& sizes,
                               const std::string& description) {
  // The whole vector is replaced by the one parsed row, not appended to.
  return AddParsedOption(app, name, sizes, &ParsePixelSizeRow, description, "WxH,WxH,...");
}

}  // namespace lf::tools
