/*
 * Parses JSON text into a tree of JsonValue by recursive descent. JsonParser walks the text once,
 * keeping a byte position and a line and column position in step. Each Value call looks at the
 * next character and hands over to Object, Array, String, Number or a literal, filling in the
 * private members of the JsonValue, whose friend it is. Every value records where it starts, and
 * every fault is thrown as a JsonError at the current position or at the start of the offending
 * key. The As* accessors then check a value's kind, and for integers its range, at that value's
 * own position.
 */
#include "author/json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "author/utf8.h"

namespace lf::author {

namespace {
// The top value is depth 0 and each member or element is one deeper, so a value at depth 65 is
// refused; this also bounds the recursion through Value, Object and Array.
constexpr int kMaxDepth = 64;
}  // namespace

class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : text_(text) {}

  // The text must hold exactly one value, with optional whitespace around it; for "1 2" the second
  // number is left over and is reported at its own position.
  JsonValue Document() {
    SkipSpace();
    JsonValue v = Value(0);
    SkipSpace();
    if (pos_ != text_.size()) Fail("unexpected text after the document");
    return v;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const { throw JsonError(here_, what); }

  bool AtEnd() const { return pos_ >= text_.size(); }
  // Past the end this gives '\0', so each check against an expected character simply fails there
  // instead of reading beyond the text.
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

  // A newline starts a new line at column 1; a byte of the form 10xxxxxx continues a UTF-8
  // character and adds no column, so the two bytes C3 A9 of "é" advance the column by one.
  void Step() {
    if (text_[pos_] == '\n') {
      ++here_.line;
      here_.column = 1;
    } else if ((static_cast<unsigned char>(text_[pos_]) & 0xC0) != 0x80) {
      ++here_.column;  // one column per character, not per byte
    }
    ++pos_;
  }

  // Only the four whitespace bytes JSON allows are skipped; anything else is left for the caller
  // to accept or refuse.
  void SkipSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) Step();
  }

  void Expect(char c, const char* what) {
    if (Peek() != c) Fail(std::string("expected ") + what);
    Step();
  }

  // Value has seen only the first letter, so the rest is matched byte by byte; "tru" or "nul"
  // fails at the first byte that differs.
  void Literal(std::string_view word) {
    for (char c : word) {
      if (Peek() != c) Fail("unknown word; expected a value");
      Step();
    }
  }

  // The position is taken before anything of the value is read, so later As* errors point at its
  // first character. For null the default kind is kept, and "false" relies on bool_'s default.
  JsonValue Value(int depth) {
    if (depth > kMaxDepth) Fail("nested too deeply");
    JsonValue v;
    v.at_ = here_;
    switch (Peek()) {
      case '{': Object(v, depth); break;
      case '[': Array(v, depth); break;
      case '"':
        v.kind_ = JsonValue::Kind::kString;
        v.string_ = String();
        break;
      case 't':
        Literal("true");
        v.kind_ = JsonValue::Kind::kBool;
        v.bool_ = true;
        break;
      case 'f':
        Literal("false");
        v.kind_ = JsonValue::Kind::kBool;
        break;
      case 'n': Literal("null"); break;
      default:
        if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) {
          Number(v);
          break;
        }
        Fail(AtEnd() ? "unexpected end; expected a value" : "expected a value");
    }
    return v;
  }

  // Members keep document order in a vector. Each new key is compared with every earlier one, and
  // a duplicate is reported at the second key's opening quote.
  void Object(JsonValue& v, int depth) {
    v.kind_ = JsonValue::Kind::kObject;
    Step();
    SkipSpace();
    if (Peek() == '}') {
      Step();
      return;
    }
    for (;;) {
      SkipSpace();
      if (Peek() != '"') Fail("expected a member name in double quotes");
      const JsonPosition key_at = here_;
      std::string key = String();
      for (const auto& m : v.object_)
        if (m.first == key) throw JsonError(key_at, "duplicate member \"" + key + "\"");
      SkipSpace();
      Expect(':', "':' after the member name");
      SkipSpace();
      // where_ gains the key only after the key has been read and only while its value is parsed,
      // so a bad UTF-8 byte inside the key itself is reported with the enclosing path.
      const size_t outer = where_.size();
      if (outer > 0) where_ += '.';
      where_ += key;
      v.object_.emplace_back(std::move(key), Value(depth + 1));
      where_.resize(outer);
      SkipSpace();
      if (Peek() == ',') {
        Step();
        SkipSpace();
        if (Peek() == '}') Fail("trailing comma before '}'");
        continue;
      }
      Expect('}', "',' or '}'");
      return;
    }
  }

  // Elements are named by index in where_, so the third element of "items" appears as "items[2]".
  void Array(JsonValue& v, int depth) {
    v.kind_ = JsonValue::Kind::kArray;
    Step();
    SkipSpace();
    if (Peek() == ']') {
      Step();
      return;
    }
    for (;;) {
      SkipSpace();
      const size_t outer = where_.size();
      where_ += '[';  // piece by piece: GCC 12 misreports "[" + ... here
      where_ += std::to_string(v.array_.size());
      where_ += ']';
      v.array_.push_back(Value(depth + 1));
      where_.resize(outer);
      SkipSpace();
      if (Peek() == ',') {
        Step();
        SkipSpace();
        if (Peek() == ']') Fail("trailing comma before ']'");
        continue;
      }
      Expect(']', "',' or ']'");
      return;
    }
  }

  // Exactly four hex digits of either case, most significant first, are read: "00e9" gives 0xE9.
  unsigned Hex4() {
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = Peek();
      unsigned d;
      if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
      else Fail("expected four hex digits after \\u");
      v = v * 16 + d;
      Step();
    }
    return v;
  }

  // One UTF-8 encoded character, checked for well-formedness. The error
  // names the member the text belongs to, as a manifest's author knows it.
  void Utf8Char(std::string& out) {
    // `end` is advanced over one character from pos_. Step then runs once per byte so that line
    // and column stay right, and the bytes are copied unchanged.
    size_t end = pos_;
    if (!DecodeUtf8(text_, end))
      Fail("text that is not UTF-8" + (where_.empty() ? std::string() : " in " + where_));
    const size_t start = pos_;
    while (pos_ < end) Step();
    out.append(text_.substr(start, end - start));
  }

  // The cursor must be on the opening quote. Raw bytes below 0x20 are refused, bytes from 0x80 are
  // checked as UTF-8, and escapes are decoded into UTF-8 in the result.
  std::string String() {
    Step();  // the opening quote
    std::string out;
    for (;;) {
      if (AtEnd()) Fail("unterminated string");
      const auto c = static_cast<unsigned char>(Peek());
      if (c == '"') {
        Step();
        return out;
      }
      if (c < 0x20) Fail("control character in a string (write it as an escape)");
      if (c >= 0x80) {
        Utf8Char(out);
        continue;
      }
      if (c != '\\') {
        out += static_cast<char>(c);
        Step();
        continue;
      }
      Step();
      // At the end Peek gives '\0', and the end check right after it refuses that before it is
      // used.
      const char e = Peek();
      if (AtEnd()) Fail("unterminated string");
      Step();
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          uint32_t cp = Hex4();
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (Peek() != '\\') Fail("unpaired surrogate in \\u escape");
            Step();
            if (Peek() != 'u') Fail("unpaired surrogate in \\u escape");
            Step();
            const uint32_t low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF) Fail("unpaired surrogate in \\u escape");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            Fail("unpaired surrogate in \\u escape");
          }
          AppendUtf8(out, cp);
          break;
        }
        default: Fail(std::string("unknown escape \\") + e);
      }
    }
  }

  // Follows JSON's number grammar: an optional minus, then 0 or a digit run not starting with 0,
  // then an optional fraction and an optional exponent. A leading '+' or a bare ".5" is refused.
  void Number(JsonValue& v) {
    v.kind_ = JsonValue::Kind::kNumber;
    const size_t start = pos_;
    bool integral = true;
    if (Peek() == '-') Step();
    if (Peek() == '0') {
      Step();
      if (Peek() >= '0' && Peek() <= '9') Fail("a number may not start with 0");
    } else if (Peek() >= '1' && Peek() <= '9') {
      while (Peek() >= '0' && Peek() <= '9') Step();
    } else {
      Fail("expected a digit");
    }
    if (Peek() == '.') {
      integral = false;
      Step();
      if (!(Peek() >= '0' && Peek() <= '9')) Fail("expected a digit after '.'");
      while (Peek() >= '0' && Peek() <= '9') Step();
    }
    if (Peek() == 'e' || Peek() == 'E') {
      integral = false;
      Step();
      if (Peek() == '+' || Peek() == '-') Step();
      if (!(Peek() >= '0' && Peek() <= '9')) Fail("expected a digit in the exponent");
      while (Peek() >= '0' && Peek() <= '9') Step();
    }
    // The literal is kept as written for NumberText. number_ always holds the strtod value, while
    // integer_ is filled only for literals with no fraction or exponent.
    v.string_ = text_.substr(start, pos_ - start);
    const std::string& literal = v.string_;
    v.number_ = std::strtod(literal.c_str(), nullptr);
    if (integral) {
      // from_chars must consume the whole literal without overflow. "9223372036854775807" is
      // integral, but "9223372036854775808" overflows and leaves integral_ false, so AsInt refuses
      // it while AsNumber still returns a double.
      const auto [end, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), v.integer_);
      v.integral_ = ec == std::errc() && end == literal.data() + literal.size();
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  JsonPosition here_;
  std::string where_;  // the member being read: "items[2].caption.text"
};

// Supplies the "found ..." wording of kind errors. The final return covers a value outside the
// enum.
const char* JsonValue::KindName(Kind kind) {
  switch (kind) {
    case Kind::kNull: return "null";
    case Kind::kBool: return "true or false";
    case Kind::kNumber: return "a number";
    case Kind::kString: return "a string";
    case Kind::kArray: return "an array";
    case Kind::kObject: return "an object";
  }
  return "?";
}

bool JsonValue::AsBool() const {
  if (kind_ != Kind::kBool) Fail(std::string("expected true or false, found ") + KindName(kind_));
  return bool_;
}

const std::string& JsonValue::AsString() const {
  if (kind_ != Kind::kString) Fail(std::string("expected a string, found ") + KindName(kind_));
  return string_;
}

// Kind is checked first, then wholeness, then range. A value of 5 asked for 1 to 3 fails with "5
// is outside 1 to 3", and "2.0" fails as not whole even though its value is.
int64_t JsonValue::AsInt(int64_t min, int64_t max) const {
  if (kind_ != Kind::kNumber) Fail(std::string("expected a whole number, found ") + KindName(kind_));
  if (!integral_) Fail("expected a whole number");
  if (integer_ < min || integer_ > max)
    Fail(std::to_string(integer_) + " is outside " + std::to_string(min) + " to " + std::to_string(max));
  return integer_;
}

double JsonValue::AsNumber() const {
  if (kind_ != Kind::kNumber) Fail(std::string("expected a number, found ") + KindName(kind_));
  return number_;
}

const std::string& JsonValue::NumberText() const {
  if (kind_ != Kind::kNumber) Fail(std::string("expected a number, found ") + KindName(kind_));
  return string_;
}

const std::vector<JsonValue>& JsonValue::AsArray() const {
  if (kind_ != Kind::kArray) Fail(std::string("expected an array, found ") + KindName(kind_));
  return array_;
}

const std::vector<JsonValue::Member>& JsonValue::AsObject() const {
  if (kind_ != Kind::kObject) Fail(std::string("expected an object, found ") + KindName(kind_));
  return object_;
}

// Goes through AsObject, so asking a non-object throws at that value instead of returning null.
// The search is linear, in document order.
const JsonValue* JsonValue::Find(std::string_view key) const {
  for (const auto& m : AsObject())
    if (m.first == key) return &m.second;
  return nullptr;
}

JsonValue ParseJson(std::string_view text) {
  // A UTF-8 byte order mark is tolerated: some editors write one.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return JsonParser(text).Document();
}

}  // namespace lf::author
