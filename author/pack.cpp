#include "author/pack.h"

#include <algorithm>
#include <fstream>

#include "author/ansi.h"
#include "author/file_kinds.h"
#include "payload/extract.h"
#include "payload/path_text.h"
#include "slideshow/compose_item.h"

namespace lf::author {

namespace fs = std::filesystem;

namespace {

std::string FoldCase(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Checks one file for `use`; returns its extension as the payload stores it.
std::string CheckFile(const fs::path& file, Use use) {
  const std::string name = PathText(file);
  std::string why;
  const auto ext = AcceptedExtension(file, use, &why);
  if (!ext) throw PackError(name + ": " + why);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) throw PackError(name + ": no such file");
  const auto size = fs::file_size(file, ec);
  if (ec) throw PackError(name + ": cannot read its size");
  if (size > static_cast<uintmax_t>(kMaxUncompressedSize))
    throw PackError(name + ": too large (" + std::to_string(size / (1024 * 1024)) +
                    " MiB); one item may hold at most 1 GiB, and a screen saver stays below 2 GiB");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw PackError(name + ": cannot open the file");
  uint8_t head[64] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  const auto got = static_cast<size_t>(in.gcount());
  if (!ContentFitsExtension(*ext, {head, got}))
    throw PackError(name + ": the content is not what its extension " + *ext + " says");
  return *ext;
}

std::string LabelOrIndex(const ItemData& d, size_t i) {
  if (!d.label.empty()) return d.label;
  if (!d.file.empty()) return PathText(d.file);
  return "item " + std::to_string(i);
}

std::string ExtText(const fs::path& p) { return PathText(p.extension()); }

void CheckData(const ItemData& d, Use use) {
  if (!d.file.empty()) CheckFile(d.file, use);
}

}  // namespace

std::string PayloadText(const std::string& utf8, size_t max_bytes, const std::string& what) {
  std::string bad;
  const auto ansi = Utf8ToAnsi(utf8, &bad);
  if (!ansi) throw PackError(what + ": contains " + bad);
  if (ansi->size() > max_bytes)
    throw PackError(what + ": " + std::to_string(ansi->size()) + " characters, more than the " +
                    std::to_string(max_bytes) + " it can hold");
  return *ansi;
}

PayloadSpec SpecFromFolder(const fs::path& folder, const PackOverrides& overrides, std::vector<std::string>* skipped) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw PackError(PathText(folder) + ": not a folder");
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file()) continue;
    const fs::path& p = entry.path();
    const std::string name = PathText(p.filename());
    if (!name.empty() && name[0] == '.') continue;  // hidden files
    if (AcceptedExtension(p, Use::kPicture) || AcceptedExtension(p, Use::kVideo)) {
      files.push_back(p);
    } else if (skipped) {
      skipped->push_back(name);
    }
  }
  if (ec) throw PackError(PathText(folder) + ": cannot list the folder: " + ec.message());
  if (files.empty()) throw PackError(PathText(folder) + ": no picture or video clip in the folder");
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    const std::string na = PathText(a.filename()), nb = PathText(b.filename());
    const std::string fa = FoldCase(na), fb = FoldCase(nb);
    return fa != fb ? fa < fb : na < nb;
  });

  PayloadSpec contents;
  contents.header.background_picture_mode = 1;
  for (int n = 1; n <= 116; ++n) contents.extra[ExtraString::kEffect] += static_cast<char>(n);
  for (const auto& f : files) {
    PayloadSpec::Media m;
    m.record.ext = *(AcceptedExtension(f, Use::kPicture) ? AcceptedExtension(f, Use::kPicture)
                                                          : AcceptedExtension(f, Use::kVideo));
    m.data = ItemData::FromFile(f);
    m.data.label = PathText(f);
    contents.images.push_back(std::move(m));
  }
  const std::string title = overrides.title.value_or(PathText(fs::absolute(folder).lexically_normal().filename()));
  contents.extra[ExtraString::kTitle] = PayloadText(title, kExtraStringMax, "title");
  if (overrides.preview) contents.preview = ItemData::FromFile(*overrides.preview);
  if (overrides.background) {
    contents.background = ItemData::FromFile(*overrides.background);
    contents.header.background_ext = ExtText(*overrides.background);
  }
  for (const auto& track : overrides.music) {
    PayloadSpec::Media m;
    m.record.ext = ExtText(track);
    m.data = ItemData::FromFile(track);
    contents.music.push_back(std::move(m));
  }
  return contents;
}

void CheckSpecFiles(const PayloadSpec& contents) {
  for (const auto& m : contents.images) {
    if (m.data.file.empty()) continue;
    CheckFile(m.data.file, IsVideoExtension(m.record.ext) ? Use::kVideo : Use::kPicture);
  }
  for (const auto& m : contents.masks) CheckData(m.data, Use::kMask);
  for (const auto& m : contents.music) CheckData(m.data, Use::kMusic);
  if (contents.preview) CheckData(*contents.preview, Use::kPreview);
  if (contents.banner) CheckData(*contents.banner, Use::kBanner);
  if (contents.background) CheckData(*contents.background, Use::kBackground);
  for (size_t i = 0; i < contents.images.size(); ++i) {
    const int32_t mask = contents.images[i].record.mask_index;
    if (mask >= 0 && static_cast<size_t>(mask) >= contents.masks.size())
      throw PackError(LabelOrIndex(contents.images[i].data, i) + ": mask " + std::to_string(mask) +
                      " is out of range (there " + (contents.masks.size() == 1 ? "is 1 mask" : "are " +
                      std::to_string(contents.masks.size()) + " masks") + ")");
  }
  for (char c : contents.extra[ExtraString::kEffect]) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 1 || code > 116) throw PackError("effects: " + std::to_string(code) + " is not an effect number (1 to 116)");
  }
  if (!contents.header.exit_mouse_move && !contents.header.exit_mouse_button && !contents.header.exit_keyboard)
    throw PackError("settings: at least one of exit_mouse_move, exit_mouse_button and exit_keyboard must be on");
}

fs::path WithScrExtension(fs::path output) {
  if (FoldCase(PathText(output.extension())) != ".scr") output.replace_extension(".scr");
  return output;
}

fs::path DefaultOutputFor(const fs::path& source) {
  fs::path name = fs::absolute(source).lexically_normal();
  if (!name.has_filename()) name = name.parent_path();
  return WithScrExtension(fs::path(name.filename()).replace_extension());
}

std::optional<std::string> LargePayloadWarning(uint64_t payload_bytes, const StoreOptions& store) {
  if (payload_bytes <= kLargePayloadBytes || store.max_size) return std::nullopt;
  return "the payload holds " + std::to_string(payload_bytes / (1024 * 1024)) +
         " MiB, more than 1 GiB; --max-size 3840x2160 stores the pictures no larger than a 4K screen";
}

PackResult PackSaver(const PayloadSpec& contents, const fs::path& player, fs::path output, const WriteProgressFn& progress,
                     const StoreOptions& store) {
  std::error_code ec;
  if (!fs::is_regular_file(player, ec)) throw PackError(PathText(player) + ": no such player program file");
  CheckSpecFiles(contents);
  output = WithScrExtension(std::move(output));
  PackResult result;
  PayloadSpec stored = WithStoredPictures(contents, store);
  SetDeflateLevels(stored);
  result.layout = WritePayload(player, output, stored, progress);
  result.output = output;
  if (auto warning =
          LargePayloadWarning(static_cast<uint64_t>(result.layout.file_length - result.layout.payload_start), store))
    result.warnings.push_back(std::move(*warning));
  return result;
}

}  // namespace lf::author
