/*
 * Builds the one-line text `pack` shows after writing a screen saver, and the text shown when no
 * player program was found; both only format what the caller passes and touch no files.
 */
#include "author/pack_report.h"

#include "payload/path_text.h"

namespace lf::author {

namespace {

// Only exactly one takes the singular: "1 item", but "0 masks" and "3 items".
std::string Plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string PackSummary(const PayloadSpec& spec, const PackResult& r, size_t skipped) {
  // The payload size is file_length minus payload_start, the bytes after the player program: a
  // 5,000,000-byte file whose payload starts at 1,200,000 reports "payload 3800000 bytes".
  std::string text = "wrote " + PathText(r.output) + ": " + Plural(spec.images.size(), "item", "items") + ", " +
                     Plural(spec.masks.size(), "mask", "masks") + ", " + Plural(spec.music.size(), "track", "tracks") +
                     (spec.background ? ", a background" : "") + (spec.preview ? ", a preview" : "") + "; " +
                     std::to_string(r.layout.file_length) + " bytes, payload " +
                     std::to_string(r.layout.file_length - r.layout.payload_start) + " bytes";
  if (skipped > 0) text += "; " + Plural(skipped, "file", "files") + " skipped";
  if (r.replaced_title) {
    // An empty replaced title is reported as a damaged screen saver, not as a named one.
    text += r.replaced_title->empty() ? "; it replaced a damaged screen saver"
                                      : "; it replaced the screen saver \"" + *r.replaced_title + "\"";
  }
  return text;
}

std::string NoPlayerText(const std::vector<std::filesystem::path>& places) {
  std::string text = "no player program found; looked for:";
  for (const auto& p : places) text += "\n  " + PathText(p);
  return text;
}

}  // namespace lf::author
