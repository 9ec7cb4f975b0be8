/*
 * Builds minimal 64-bit PE programs in memory, each carrying a version resource, and checks what
 * ProgramVersion reads from them through a MemorySource. Node encodes the nested length,
 * value-length, type and key records of a version resource. Text, FixedInfo and VersionResource
 * compose such records, and Program wraps the encoded bytes in headers and a three-level resource
 * directory. The tests check the order ProductVersion, then FileVersion, then the fixed numbers.
 * They also check that a cut length or a damaged 16-bit field never yields a wrong version and
 * never stops the call from returning.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "author/program_version.h"
#include "payload/byte_source.h"

namespace lf::author {
namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian, low byte first; any bits above the lowest 16 are dropped.
void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  // Low half first, so the 32 bits land little-endian.
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}
void Pad4(Bytes& b) {
  while (b.size() % 4) b.push_back(0);
}

// A node of a version resource, as resource compilers write it.
struct Node {
  std::u16string key;
  Bytes value;  // binary value, or the text's UTF-16 with its terminator
  bool text = false;
  std::vector<Node> children;

  // The 6 header bytes are reserved first and filled in at the end, once the total size is known.
  Bytes Encode() const {
    Bytes b(6);
    // The key is written as UTF-16LE, two bytes per char16_t.
    for (char16_t c : key) b.insert(b.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
    b.insert(b.end(), {0, 0});
    // Values and children must start on 4-byte boundaries within the record.
    Pad4(b);
    b.insert(b.end(), value.begin(), value.end());
    for (const Node& c : children) {
      Pad4(b);
      const Bytes cb = c.Encode();
      b.insert(b.end(), cb.begin(), cb.end());
    }
    // The length covers the header, key, value and every child with its padding, but not padding
    // after the last child.
    Put16(b, 0, static_cast<uint32_t>(b.size()));
    // Text values count char16_t units, binary ones bytes: "0.1.0" plus its terminator is 12
    // bytes, so 6.
    Put16(b, 2, static_cast<uint32_t>(text ? value.size() / 2 : value.size()));
    Put16(b, 4, text ? 1 : 0);
    return b;
  }
};

Node Text(std::u16string key, std::u16string value) {
  Bytes v;
  // Appending u'\0' makes the terminator part of the value, and so part of its counted length.
  for (char16_t c : value + u'\0') v.insert(v.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
  return {std::move(key), v, true, {}};
}

Bytes FixedInfo(uint32_t ms, uint32_t ls) {
  // The 52-byte block starts with its signature; the version pairs are written twice, at 8 and 12
  // and again at 16 and 20.
  Bytes v(52);
  Put32(v, 0, 0xFEEF04BD);
  Put32(v, 8, ms);
  Put32(v, 12, ls);
  Put32(v, 16, ms);
  Put32(v, 20, ls);
  return v;
}

Bytes VersionResource(std::vector<Node> strings, Bytes fixed = FixedInfo(0x00010002, 0x00030004)) {
  Node table{u"040904B0", {}, true, std::move(strings)};
  Node info{u"StringFileInfo", {}, true, {table}};
  return Node{u"VS_VERSION_INFO", std::move(fixed), false, {info}}.Encode();
}

// A 64-bit PE program of headers and one resource section holding `resource`
// as its RT_VERSION entry 1, language 0x409.
Bytes Program(const Bytes& resource, uint32_t type = 16) {
  // The PE header sits at 0x40, the optional header after its 24-byte file header, and the section
  // table after the 0xF0-byte optional header; section data starts at 0x200.
  constexpr size_t kPe = 0x40, kOpt = kPe + 24, kSections = kOpt + 0xF0, kRaw = 0x200;
  constexpr uint32_t kRva = 0x1000;
  Bytes b(kRaw);
  // The values written here are the "MZ" signature, the offset of the PE header at 0x3C, the
  // "PE\0\0" signature and the x64 machine type.
  Put16(b, 0, 0x5A4D);
  Put32(b, 0x3C, kPe);
  Put32(b, kPe, 0x4550);
  Put16(b, kPe + 4, 0x8664);
  Put16(b, kPe + 6, 1);  // one section
  // These are the optional header's size, the PE32+ magic and the count of 16 data directories.
  Put16(b, kPe + 20, 0xF0);
  Put16(b, kOpt, 0x20B);
  Put32(b, kOpt + 108, 16);
  // Data directories start at 112 in a PE32+ optional header, 8 bytes each; entry 2, the resource
  // table, is at +16.
  Put32(b, kOpt + 112 + 16, kRva);
  // Directories: type -> name -> language -> data entry -> the bytes.
  Bytes r(0x58);
  // Each level has one ID entry (its count at 0x0E). An offset with the high bit set points to the
  // next directory: type at 0x00, name at 0x18, language at 0x30.
  Put16(r, 0x0E, 1);
  Put32(r, 0x10, type);
  Put32(r, 0x14, 0x80000018);
  Put16(r, 0x18 + 0x0E, 1);
  Put32(r, 0x28, 1);
  Put32(r, 0x2C, 0x80000030);
  Put16(r, 0x30 + 0x0E, 1);
  Put32(r, 0x40, 0x409);
  // Without the high bit, this offset points to the data entry at 0x48, whose RVA lies just past
  // the 0x58-byte directory block.
  Put32(r, 0x44, 0x48);
  Put32(r, 0x48, kRva + 0x58);
  Put32(r, 0x4C, static_cast<uint32_t>(resource.size()));
  r.insert(r.end(), resource.begin(), resource.end());
  Pad4(r);
  const size_t s = kSections;
  // The section's virtual size, address, raw size and file offset all describe `r`, appended at
  // 0x200.
  Put32(b, s + 8, static_cast<uint32_t>(r.size()));
  Put32(b, s + 12, kRva);
  Put32(b, s + 16, static_cast<uint32_t>(r.size()));
  Put32(b, s + 20, kRaw);
  b.insert(b.end(), r.begin(), r.end());
  return b;
}

std::optional<std::string> VersionOf(const Bytes& program, int64_t length = -1) {
  MemorySource source(program);
  // A negative length means the whole buffer; a smaller one tells ProgramVersion that only that
  // prefix belongs to the program.
  return ProgramVersion(source, length < 0 ? static_cast<int64_t>(program.size()) : length);
}

TEST(ProgramVersion, ReadsTheProductVersionElseTheFileVersionElseTheNumbers) {
  const struct {
    const char* name;
    Bytes program;
    std::optional<std::string> expected;
  } cases[] = {
      {"product version",
       Program(VersionResource({Text(u"FileVersion", u"0.1.0"), Text(u"ProductVersion", u"0.2.0+12.gabc1234")})),
       "0.2.0+12.gabc1234"},
      {"file version only (players before 0.2)", Program(VersionResource({Text(u"FileVersion", u"0.1.0")})), "0.1.0"},
      {"numbers only", Program(VersionResource({})), "1.2.3.4"},
      {"no version resource", Program(VersionResource({}), /*type=*/14), std::nullopt},
      {"not a program", Bytes(4096, 'x'), std::nullopt},
      {"nothing", Bytes{}, std::nullopt},
  };
  // Type 14 in place of 16 leaves the version entry out, so no version is found even though the
  // bytes are there.
  for (const auto& c : cases) EXPECT_EQ(VersionOf(c.program), c.expected) << c.name;
}

TEST(ProgramVersion, NeverReadsPastTheProgramOrTrustsDamagedLengths) {
  const Bytes program = Program(VersionResource({Text(u"ProductVersion", u"0.2.0")}));
  // The payload after the program is not the program's: cut anywhere, the
  // version is read whole or not at all.
  for (int64_t cut = 0; cut < static_cast<int64_t>(program.size()); cut += 7) {
    // Cut every 7 bytes, a version may vanish but must never come back truncated or wrong.
    const auto v = VersionOf(program, cut);
    EXPECT_TRUE(!v || *v == "0.2.0") << cut;
  }
  // A length beyond the buffer must still give the whole version, not a failure.
  EXPECT_EQ(VersionOf(program, static_cast<int64_t>(program.size()) + 1000), "0.2.0");
  // Every 16-bit field set to its largest value in turn.
  for (size_t at = 0; at + 1 < program.size(); at += 2) {
    Bytes damaged = program;
    // The result is ignored; each damaged copy only has to return without a crash or an exception.
    Put16(damaged, at, 0xFFFF);
    (void)VersionOf(damaged);
  }
}

}  // namespace
}  // namespace lf::author
