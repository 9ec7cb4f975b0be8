#pragma once
// The studio's JSON documents: the manifest as the page edits it and the
// API's answers. Members keep their order and numbers their literal text, so
// a manifest written by hand comes back out as it was, except for what was
// edited. Reading goes through the authoring library's strict reader.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lf::studio {

class Json {
 public:
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  using Member = std::pair<std::string, Json>;

  Json() = default;  // null
  Json(bool b) : kind_(Kind::kBool), bool_(b) {}  // NOLINT: values read naturally in answers
  Json(int v) : Json(static_cast<int64_t>(v)) {}
  Json(int64_t v) : kind_(Kind::kNumber), text_(std::to_string(v)) {}
  Json(uint64_t v) : kind_(Kind::kNumber), text_(std::to_string(v)) {}
  Json(std::string s) : kind_(Kind::kString), text_(std::move(s)) {}
  Json(const char* s) : Json(std::string(s)) {}
  Json(std::initializer_list<Member> members) : kind_(Kind::kObject), members_(members) {}

  static Json Array(std::vector<Json> items = {});
  static Json Object() { return Json(std::initializer_list<Member>{}); }
  // A number written as `literal`, which must be a JSON number.
  static Json Number(std::string literal);

  Kind kind() const { return kind_; }
  bool is_null() const { return kind_ == Kind::kNull; }
  bool is_bool() const { return kind_ == Kind::kBool; }
  bool is_number() const { return kind_ == Kind::kNumber; }
  bool is_string() const { return kind_ == Kind::kString; }
  bool is_array() const { return kind_ == Kind::kArray; }
  bool is_object() const { return kind_ == Kind::kObject; }

  bool as_bool() const { return bool_; }
  // A string's text, or a number's literal.
  const std::string& text() const { return text_; }
  // A whole number within [min, max], or `fallback`.
  int64_t as_int(int64_t fallback, int64_t min = INT64_MIN, int64_t max = INT64_MAX) const;

  std::vector<Json>& items() { return items_; }
  const std::vector<Json>& items() const { return items_; }
  std::vector<Member>& members() { return members_; }
  const std::vector<Member>& members() const { return members_; }

  const Json* Find(std::string_view key) const;
  Json* Find(std::string_view key);
  // Sets member `key`, in its place when it exists, else appended.
  Json& Set(std::string_view key, Json value);
  bool Erase(std::string_view key);
  void Push(Json value) { items_.push_back(std::move(value)); }

  // Same kind and content, numbers as written, members in order.
  friend bool operator==(const Json& a, const Json& b);

 private:
  Kind kind_ = Kind::kNull;
  bool bool_ = false;
  std::string text_;
  std::vector<Json> items_;
  std::vector<Member> members_;
};

// Parses a document; throws author::JsonError ("line:column: reason").
Json ParseJsonText(std::string_view text);

// The document as text: `pretty` puts each member of a larger container on
// its own line, indented by two spaces; a container whose text is short
// stays on one line.
std::string WriteJson(const Json& value, bool pretty = false);

}  // namespace lf::studio
