/*
 * Finds a PE program's version text in two passes: VersionResource walks the headers, section
 * table and three-level resource directory through PeBytes, which checks every read against the
 * given length, and copies out the version resource; VersionText then walks that copy's tree of
 * length-prefixed nodes with ReadNode and Children and converts the chosen UTF-16 value with Utf8.
 * ProgramVersion turns a failing source read into no result.
 */
#include "author/program_version.h"

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace lf::author {

namespace {

constexpr uint32_t kVersionResourceType = 16;     // RT_VERSION
constexpr int64_t kMaxVersionResource = 64 * 1024;  // a real one is about 1 KiB
constexpr uint32_t kFixedInfoSignature = 0xFEEF04BD;

// Little-endian reads of the program's bytes; every position is checked in
// 64 bits against the program's length before the source is asked.
class PeBytes {
 public:
  PeBytes(ByteSource& source, int64_t length) : source_(source), length_(length) {}

  // Compares at with length_ - n, not at + n with length_, so the sum cannot overflow.
  bool Has(int64_t at, int64_t n) const { return at >= 0 && n >= 0 && at <= length_ - n; }
  std::optional<uint32_t> U16(int64_t at) { return Read(at, 2); }
  std::optional<uint32_t> U32(int64_t at) { return Read(at, 4); }
  bool Bytes(int64_t at, std::span<uint8_t> out) {
    if (!Has(at, static_cast<int64_t>(out.size()))) return false;
    source_.ReadAt(at, out);
    return true;
  }

 private:
  // For n == 2 the high bytes stay zero; b[3] is widened first because a byte promoted to int and
  // shifted by 24 can overflow int.
  std::optional<uint32_t> Read(int64_t at, int n) {
    std::array<uint8_t, 4> b{};
    if (!Bytes(at, std::span(b).first(n))) return std::nullopt;
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  }

  ByteSource& source_;
  int64_t length_;
};

struct Section {
  uint32_t address, virtual_size, raw_size, raw_at;
};

// The file position of relative virtual address `rva`, from the section table.
std::optional<int64_t> FileOffset(const std::vector<Section>& sections, uint32_t rva) {
  for (const Section& s : sections) {
    // The first section whose stored bytes cover rva wins: address 0x1000, raw_at 0x400 and rva
    // 0x1234 give 0x634.
    if (rva >= s.address && rva - s.address < s.raw_size) return int64_t{s.raw_at} + (rva - s.address);
  }
  return std::nullopt;
}

// The version resource's bytes: the first entry of type RT_VERSION, its first
// name and its first language.
std::optional<std::vector<uint8_t>> VersionResource(PeBytes& pe) {
  const auto mz = pe.U16(0);
  const auto pe_at = pe.U32(0x3C);
  if (!mz || *mz != 0x5A4D || !pe_at) return std::nullopt;
  const auto signature = pe.U32(*pe_at);
  if (!signature || *signature != 0x4550) return std::nullopt;  // "PE\0\0"
  // The COFF header follows the 4-byte signature; the optional header starts 20 bytes into it.
  const int64_t coff = int64_t{*pe_at} + 4;
  const auto sections = pe.U16(coff + 2);
  const auto optional_size = pe.U16(coff + 16);
  const int64_t opt = coff + 20;
  const auto magic = pe.U16(opt);
  if (!sections || !optional_size || !magic || (*magic != 0x10B && *magic != 0x20B)) return std::nullopt;
  // Data directories start 96 bytes into a PE32 optional header and 112 into a PE32+ one, with
  // their count just before; entry 2, eight bytes each, is the resource directory, so at least
  // three must exist.
  const int64_t directories = opt + (*magic == 0x20B ? 112 : 96);
  const auto directory_count = pe.U32(directories - 4);
  if (!directory_count || *directory_count < 3) return std::nullopt;
  const auto resources_rva = pe.U32(directories + 2 * 8);
  if (!resources_rva || *resources_rva == 0) return std::nullopt;

  std::vector<Section> table;
  for (uint32_t i = 0; i < *sections; ++i) {
    // Each 40-byte section entry, after the optional header's stated size, holds virtual size,
    // address, raw size and raw position at +8 to +20.
    const int64_t at = opt + *optional_size + int64_t{i} * 40;
    const auto vsize = pe.U32(at + 8), address = pe.U32(at + 12), raw_size = pe.U32(at + 16), raw_at = pe.U32(at + 20);
    if (!vsize || !address || !raw_size || !raw_at) return std::nullopt;
    table.push_back({*address, *vsize, *raw_size, *raw_at});
  }
  const auto root = FileOffset(table, *resources_rva);
  if (!root) return std::nullopt;

  // Three levels of directories (type, name, language); an entry's offset has
  // its top bit set when it leads to another directory.
  auto entry = [&](int64_t directory, std::optional<uint32_t> id) -> std::optional<uint32_t> {
    // Named entries come before numbered ones; with no id the first entry is taken, with one only
    // numbered entries can match.
    const auto named = pe.U16(directory + 12), ids = pe.U16(directory + 14);
    if (!named || !ids) return std::nullopt;
    for (uint32_t i = 0; i < *named + *ids; ++i) {
      const int64_t at = directory + 16 + int64_t{i} * 8;
      const auto name = pe.U32(at), target = pe.U32(at + 4);
      if (!name || !target) return std::nullopt;
      if (!id || (i >= *named && *name == *id)) return target;
    }
    return std::nullopt;
  };
  int64_t directory = *root;
  std::optional<uint32_t> wanted = kVersionResourceType;
  // Only the type level is chosen by id; name and language take their first entry. Levels 0 and 1
  // must lead to directories, level 2 to a data entry holding an RVA and size.
  for (int level = 0; level < 3; ++level) {
    const auto target = entry(directory, wanted);
    if (!target) return std::nullopt;
    const bool leads_to_directory = (*target & 0x80000000u) != 0;
    if (leads_to_directory != (level < 2)) return std::nullopt;
    directory = *root + (*target & 0x7FFFFFFFu);
    wanted = std::nullopt;
  }
  const auto data_rva = pe.U32(directory), data_size = pe.U32(directory + 4);
  if (!data_rva || !data_size || *data_size > kMaxVersionResource) return std::nullopt;
  const auto data_at = FileOffset(table, *data_rva);
  if (!data_at) return std::nullopt;
  std::vector<uint8_t> data(*data_size);
  if (!pe.Bytes(*data_at, data)) return std::nullopt;
  return data;
}

// One node of the version resource's tree: its key, its value's bytes and
// where its children lie.
struct Node {
  std::u16string key;
  std::span<const uint8_t> value;
  bool text = false;
  size_t children = 0, end = 0;
};

uint16_t Le16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
size_t Align4(size_t at) { return (at + 3) & ~size_t{3}; }

// A node is its length, value length and type (1 for text) as 16-bit words, then a nul-terminated
// UTF-16 key padded to four bytes, padding counted from b's start. Example: the key
// VS_VERSION_INFO ends with its nul at 36, so the value starts at Align4(38) = 40.
std::optional<Node> ReadNode(std::span<const uint8_t> b, size_t at, size_t limit) {
  if (limit > b.size() || at + 6 > limit) return std::nullopt;
  const size_t length = Le16(b, at), value_length = Le16(b, at + 2);
  if (length < 6 || length > limit - at) return std::nullopt;
  Node n;
  n.end = at + length;
  n.text = Le16(b, at + 4) == 1;
  size_t p = at + 6;
  for (;; p += 2) {
    if (p + 2 > n.end) return std::nullopt;
    const uint16_t c = Le16(b, p);
    if (c == 0) break;
    n.key += static_cast<char16_t>(c);
  }
  p = Align4(p + 2);
  // A text value's length counts UTF-16 units, a binary one's bytes.
  const size_t value_bytes = n.text ? value_length * size_t{2} : value_length;
  if (p > n.end || value_bytes > n.end - p) return std::nullopt;
  n.value = b.subspan(p, value_bytes);
  n.children = Align4(p + value_bytes);
  return n;
}

std::string Utf8(std::span<const uint8_t> utf16) {
  std::string out;
  // Stops at the first nul unit and ignores an odd trailing byte; units below 0x80 take one byte,
  // below 0x800 two, others three.
  for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
    const uint32_t c = Le16(utf16, i);
    if (c == 0) break;
    if (c < 0x80) out += static_cast<char>(c);
    else if (c < 0x800) out += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    else if (c >= 0xD800 && c < 0xE000) out += '?';  // versions are ASCII; a surrogate is damage
    else
      out += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
  }
  return out;
}

// The children of the node at `at`, each as read.
std::vector<Node> Children(std::span<const uint8_t> b, const Node& parent) {
  std::vector<Node> out;
  // Stops at the first unreadable child, keeping those before it.
  for (size_t at = parent.children; at + 6 <= parent.end;) {
    const auto child = ReadNode(b, at, parent.end);
    if (!child) break;
    out.push_back(*child);
    at = Align4(child->end);
  }
  return out;
}

std::optional<std::string> VersionText(std::span<const uint8_t> b) {
  const auto root = ReadNode(b, 0, b.size());
  if (!root || root->key != u"VS_VERSION_INFO") return std::nullopt;
  // The wanted key is the outer loop, so a ProductVersion in any table beats a FileVersion; values
  // converting to empty text are passed over.
  for (std::u16string_view wanted : {std::u16string_view(u"ProductVersion"), std::u16string_view(u"FileVersion")}) {
    for (const Node& info : Children(b, *root)) {
      if (info.key != u"StringFileInfo") continue;
      for (const Node& table : Children(b, info)) {
        for (const Node& s : Children(b, table)) {
          if (s.key == wanted && !Utf8(s.value).empty()) return Utf8(s.value);
        }
      }
    }
  }
  // VS_FIXEDFILEINFO: signature, struct version, file version (MS, LS), product version (MS, LS).
  if (root->value.size() >= 24) {
    // 32-bit fields are built from two 16-bit reads; 24 bytes reach the product version at 16 and
    // 20, so ms 0x00020005 and ls 0x00010003 read 2.5.1.3.
    auto u32 = [&](size_t at) { return Le16(root->value, at) | static_cast<uint32_t>(Le16(root->value, at + 2)) << 16; };
    if (u32(0) == kFixedInfoSignature) {
      const uint32_t ms = u32(16), ls = u32(20);
      return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." + std::to_string(ls >> 16) + "." +
             std::to_string(ls & 0xFFFF);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ProgramVersion(ByteSource& source, int64_t length) {
  if (length > source.size()) length = source.size();
  PeBytes pe(source, length);
  try {
    const auto data = VersionResource(pe);
    if (!data) return std::nullopt;
    return VersionText(*data);
  } catch (const SourceError&) {
    return std::nullopt;  // the source itself failed to read: no version to name
  }
}

}  // namespace lf::author
