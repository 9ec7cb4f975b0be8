// What `pack` reads: a folder of pictures and clips, a manifest, or one
// picture; and the name that titles and outputs come from.

#include <algorithm>
#include <array>
#include <fstream>

#include "author/file_kinds.h"
#include "author/name_title.h"
#include "author/pack.h"
#include "payload/path_text.h"

namespace lf::author {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNoItem = "not a picture or video clip";

std::string FoldCase(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool IsManifestExtension(const fs::path& p) { return FoldCase(PathText(p.extension())) == ".json"; }

bool HasItemExtension(const fs::path& p) {
  return AcceptedExtension(p, Use::kPicture).has_value() || AcceptedExtension(p, Use::kVideo).has_value();
}

// A picture or clip file of a source, and what it is stored as.
struct ItemFile {
  fs::path file;
  std::string ext;  // its own extension, or the kind its content says where that differs
};

// The extension `file` is stored under: its own where the content fits it,
// else the kind the content says; none, with `why`, for a file that is no
// picture or clip whatever its extension says.
std::optional<std::string> ItemExtension(const fs::path& file, std::string& why) {
  std::optional<std::string> own = AcceptedExtension(file, Use::kPicture);
  if (!own) own = AcceptedExtension(file, Use::kVideo);
  if (!own) {
    why = kNoItem;
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::array<uint8_t, 64> head{};
  in.read(reinterpret_cast<char*>(head.data()), head.size());
  if (in.bad() || (!in && !in.eof())) {
    why = "cannot read the file";
    return std::nullopt;
  }
  const std::span<const uint8_t> got(head.data(), static_cast<size_t>(in.gcount()));
  if (ContentFitsExtension(*own, got)) return own;
  if (auto sniffed = SniffedItemExtension(got)) return sniffed;
  why = std::string(kNoItem) + ", whatever its extension says";
  return std::nullopt;
}

// The title: the one given, else the source's name spelt in the payload's
// code page.
std::string TitleFor(const std::string& name, const fs::path& source, const PackOverrides& overrides) {
  if (overrides.title) return PayloadText(*overrides.title, kExtraStringMax, "title");
  if (name.empty()) throw PackError(PathText(source) + ": has no name to give the screen saver a title");
  return TitleFromName(name);
}

// A screen saver of `files` in their order, with every effect.
PayloadSpec SpecOfFiles(const std::vector<ItemFile>& files, const std::string& title, const PackOverrides& overrides) {
  PayloadSpec contents;
  contents.header.background_picture_mode = 1;
  for (int n = 1; n <= 116; ++n) contents.extra[ExtraString::kEffect] += static_cast<char>(n);
  for (const auto& f : files) {
    PayloadSpec::Media m;
    m.record.ext = f.ext;
    m.data = ItemData::FromFile(f.file);
    m.data.label = PathText(f.file);
    contents.images.push_back(std::move(m));
  }
  contents.extra[ExtraString::kTitle] = title;
  if (overrides.preview) contents.preview = ItemData::FromFile(*overrides.preview);
  if (overrides.background) {
    contents.background = ItemData::FromFile(*overrides.background);
    contents.header.background_ext = PathText(overrides.background->extension());
  }
  for (const auto& track : overrides.music) {
    PayloadSpec::Media m;
    m.record.ext = PathText(track.extension());
    m.data = ItemData::FromFile(track);
    contents.music.push_back(std::move(m));
  }
  return contents;
}

PayloadSpec SpecFromPicture(const fs::path& file, const PackOverrides& overrides) {
  std::string why;
  const auto ext = ItemExtension(file, why);
  if (!ext) throw PackError(PathText(file) + ": " + why);
  return SpecOfFiles({{file, *ext}}, TitleFor(SourceName(file), file, overrides), overrides);
}

}  // namespace

std::string SourceName(const fs::path& source) {
  std::error_code ec;
  fs::path p = fs::absolute(source, ec).lexically_normal();
  if (ec) p = source.lexically_normal();
  if (!p.has_relative_path()) return {};
  if (!p.has_filename()) p = p.parent_path();
  if (fs::is_directory(p, ec)) return PathText(p.filename());
  if (IsManifestExtension(p) || HasItemExtension(p)) return PathText(p.stem());
  return PathText(p.filename());
}

PayloadSpec SpecFromFolder(const fs::path& folder, const PackOverrides& overrides, std::vector<SkippedFile>* skipped) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw PackError(PathText(folder) + ": not a folder");
  std::vector<ItemFile> files;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file()) continue;
    const fs::path& p = entry.path();
    const std::string name = PathText(p.filename());
    if (!name.empty() && name[0] == '.') continue;  // hidden files
    std::string why;
    if (auto ext = ItemExtension(p, why)) {
      files.push_back({p, std::move(*ext)});
    } else if (skipped) {
      skipped->push_back({name, why});
    }
  }
  if (ec) throw PackError(PathText(folder) + ": cannot list the folder: " + ec.message());
  if (files.empty()) throw PackError(PathText(folder) + ": no picture or video clip in the folder");
  std::sort(files.begin(), files.end(), [](const ItemFile& a, const ItemFile& b) {
    const std::string na = PathText(a.file.filename()), nb = PathText(b.file.filename());
    const std::string fa = FoldCase(na), fb = FoldCase(nb);
    return fa != fb ? fa < fb : na < nb;
  });
  return SpecOfFiles(files, TitleFor(SourceName(folder), folder, overrides), overrides);
}

PackSource ReadPackSource(const fs::path& source, const PackOverrides& overrides) {
  PackSource out;
  out.name = SourceName(source);
  std::error_code ec;
  const auto status = fs::status(source, ec);
  if (!fs::exists(status)) {
    const bool file = IsManifestExtension(source) || HasItemExtension(source);
    throw PackError(PathText(source) + (file ? ": no such file" : ": no such folder"));
  }
  if (fs::is_directory(status)) {
    out.spec = SpecFromFolder(source, overrides, &out.skipped);
  } else if (IsManifestExtension(source)) {
    out.spec = SpecFromManifest(source, overrides);
  } else if (HasItemExtension(source)) {
    out.spec = SpecFromPicture(source, overrides);
  } else {
    throw PackError(PathText(source) + ": not a folder, a manifest (.json), a picture or a video clip");
  }
  return out;
}

}  // namespace lf::author
