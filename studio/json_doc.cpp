/*
 * Implements the ordered JSON document. Parsed text comes from the authoring library's reader and
 * is copied into Json values, with number literals kept as written. Writing has two forms. Compact
 * puts a space after each comma and colon. Pretty keeps a container on one line when it fits
 * within 100 columns of its indent, and otherwise gives each element its own line. Member lookup,
 * setting and erasing scan the member list in order, so when a key repeats, the first member with
 * that key is the one used.
 */
#include "studio/json_doc.h"

#include <charconv>

#include "author/json.h"

namespace lf::studio {

namespace {

// Converts recursively. Numbers keep their source text through NumberText, and object members are
// appended in the order the reader gives them.
Json FromValue(const author::JsonValue& v) {
  using K = author::JsonValue::Kind;
  switch (v.kind()) {
    case K::kNull: return {};
    case K::kBool: return Json(v.AsBool());
    case K::kNumber: return Json::Number(v.NumberText());
    case K::kString: return Json(v.AsString());
    case K::kArray: {
      Json out = Json::Array();
      for (const auto& item : v.AsArray()) out.Push(FromValue(item));
      return out;
    }
    case K::kObject: {
      Json out = Json::Object();
      for (const auto& [key, value] : v.AsObject()) out.members().emplace_back(key, FromValue(value));
      return out;
    }
  }
  return {};
}

void WriteString(std::string& out, const std::string& s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20) {
          out += "\\u00";
          out += kHex[u >> 4];
          out += kHex[u & 15];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void WriteCompact(std::string& out, const Json& v) {
  switch (v.kind()) {
    case Json::Kind::kNull: out += "null"; break;
    case Json::Kind::kBool: out += v.as_bool() ? "true" : "false"; break;
    // A number is written as its stored literal, so a value read as 1.50 comes out as 1.50.
    case Json::Kind::kNumber: out += v.text(); break;
    case Json::Kind::kString: WriteString(out, v.text()); break;
    case Json::Kind::kArray:
      out += '[';
      for (size_t i = 0; i < v.items().size(); ++i) {
        if (i > 0) out += ", ";
        WriteCompact(out, v.items()[i]);
      }
      out += ']';
      break;
    case Json::Kind::kObject:
      out += '{';
      for (size_t i = 0; i < v.members().size(); ++i) {
        if (i > 0) out += ", ";
        WriteString(out, v.members()[i].first);
        out += ": ";
        WriteCompact(out, v.members()[i].second);
      }
      out += '}';
      break;
  }
}

// The column limit for pretty output; the indent counts toward it.
constexpr size_t kLineWidth = 100;

// Each level first writes its value compactly to measure it, so a value nested d levels deep is
// written compactly d+1 times. The measure covers the indent and the value only. For example, at
// indent 4 an array of 96 characters stays on one line (4+96=100), while one of 97 is broken up.
void WritePretty(std::string& out, const Json& v, size_t indent) {
  std::string one_line;
  WriteCompact(one_line, v);
  const bool container = v.is_array() || v.is_object();
  if (!container || indent + one_line.size() <= kLineWidth) {
    out += one_line;
    return;
  }
  // Children sit two spaces deeper than the container, and the closing bracket returns to the
  // container's own indent.
  const std::string inner(indent + 2, ' ');
  out += v.is_array() ? "[\n" : "{\n";
  const size_t n = v.is_array() ? v.items().size() : v.members().size();
  for (size_t i = 0; i < n; ++i) {
    out += inner;
    if (v.is_array()) {
      WritePretty(out, v.items()[i], indent + 2);
    } else {
      WriteString(out, v.members()[i].first);
      out += ": ";
      WritePretty(out, v.members()[i].second, indent + 2);
    }
    // Every element but the last is followed by a comma.
    out += i + 1 < n ? ",\n" : "\n";
  }
  out += std::string(indent, ' ');
  out += v.is_array() ? ']' : '}';
}

}  // namespace

Json Json::Array(std::vector<Json> items) {
  Json out;
  out.kind_ = Kind::kArray;
  out.items_ = std::move(items);
  return out;
}

Json Json::Number(std::string literal) {
  Json out;
  out.kind_ = Kind::kNumber;
  out.text_ = std::move(literal);
  return out;
}

// from_chars accepts only an optional minus sign and decimal digits. A literal such as 1.0, 1e3,
// or one beyond the int64 range therefore gives the fallback, and so does any value outside [min,
// max]; for example, "42" with max 10 returns the fallback.
int64_t Json::as_int(int64_t fallback, int64_t min, int64_t max) const {
  if (kind_ != Kind::kNumber) return fallback;
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(text_.data(), text_.data() + text_.size(), v);
  if (ec != std::errc() || end != text_.data() + text_.size() || v < min || v > max) return fallback;
  return v;
}

// A linear scan; when keys repeat, the first member with the key is returned.
const Json* Json::Find(std::string_view key) const {
  for (const auto& m : members_)
    if (m.first == key) return &m.second;
  return nullptr;
}

Json* Json::Find(std::string_view key) {
  for (auto& m : members_)
    if (m.first == key) return &m.second;
  return nullptr;
}

// An existing member is overwritten where it stands, so the order of members is kept. The returned
// reference points into members_, and a later append can invalidate it.
Json& Json::Set(std::string_view key, Json value) {
  if (Json* existing = Find(key)) return *existing = std::move(value);
  members_.emplace_back(std::string(key), std::move(value));
  return members_.back().second;
}

// Removes only the first member with the key, and returns whether one was found.
bool Json::Erase(std::string_view key) {
  for (auto it = members_.begin(); it != members_.end(); ++it) {
    if (it->first != key) continue;
    members_.erase(it);
    return true;
  }
  return false;
}

// Compares every field, including fields the kind does not use. Members are compared in order, so
// {"a","b"} differs from {"b","a"}, and the number 1.0 differs from 1.
bool operator==(const Json& a, const Json& b) {
  return a.kind_ == b.kind_ && a.bool_ == b.bool_ && a.text_ == b.text_ && a.items_ == b.items_ &&
         a.members_ == b.members_;
}

// The reader's JsonError passes through unchanged.
Json ParseJsonText(std::string_view text) { return FromValue(author::ParseJson(text)); }

// Pretty output ends with a newline; compact output has none.
std::string WriteJson(const Json& value, bool pretty) {
  std::string out;
  if (pretty) {
    WritePretty(out, value, 0);
    out += '\n';
  } else {
    WriteCompact(out, value);
  }
  return out;
}

}  // namespace lf::studio
