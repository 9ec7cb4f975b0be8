#pragma once
// A small strict JSON reader (RFC 8259) for the manifest of `lumaframer pack`.
//
// Every value remembers the line and column where it starts, so the code
// that interprets a document can point at the offending value. Duplicate
// keys, trailing commas, comments and bytes that are not UTF-8 are errors.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lf::author {

struct JsonPosition {
  int line = 1;
  int column = 1;
  std::string ToString() const { return std::to_string(line) + ":" + std::to_string(column); }
};

// A syntax error, or a value of the wrong kind; the message starts with the position.
class JsonError : public std::runtime_error {
 public:
  JsonError(JsonPosition at, const std::string& what) : std::runtime_error(at.ToString() + ": " + what), at_(at) {}
  JsonPosition at() const { return at_; }

 private:
  JsonPosition at_;
};

class JsonValue {
 public:
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  using Member = std::pair<std::string, JsonValue>;

  Kind kind() const { return kind_; }
  JsonPosition at() const { return at_; }
  bool is_null() const { return kind_ == Kind::kNull; }
  bool is_string() const { return kind_ == Kind::kString; }
  bool is_number() const { return kind_ == Kind::kNumber; }
  bool is_array() const { return kind_ == Kind::kArray; }
  bool is_object() const { return kind_ == Kind::kObject; }

  // Typed access; each throws JsonError at this value's position when the
  // value is of another kind or out of range.
  bool AsBool() const;
  const std::string& AsString() const;
  int64_t AsInt(int64_t min, int64_t max) const;
  double AsNumber() const;
  // A number as it was written ("1.0" stays "1.0"), for writing it back.
  const std::string& NumberText() const;
  const std::vector<JsonValue>& AsArray() const;
  const std::vector<Member>& AsObject() const;
  // Member `key` of an object, or null when absent.
  const JsonValue* Find(std::string_view key) const;

  [[noreturn]] void Fail(const std::string& what) const { throw JsonError(at_, what); }

  static const char* KindName(Kind kind);

 private:
  friend class JsonParser;
  Kind kind_ = Kind::kNull;
  JsonPosition at_;
  bool bool_ = false;
  double number_ = 0;
  bool integral_ = false;  // the literal had no fraction or exponent and fits 64 bits
  int64_t integer_ = 0;
  std::string string_;  // a string's text, or a number's literal
  std::vector<JsonValue> array_;
  std::vector<Member> object_;
};

// Parses a whole document; throws JsonError with the position of the fault.
JsonValue ParseJson(std::string_view text);

}  // namespace lf::author
