/*
 * Carries out Python's str methods, chosen by name in py_str_method. Case mapping, title and join
 * work directly on UTF-8; the remaining methods get the text decoded once to UTF-32, so that an
 * index is a character position, and encode their results again. Arguments arrive as a span and
 * are checked by the helpers as each method reads them, with failures returned as Python errors.
 * Padding measures its result before building it, since a small call can ask for an enormous
 * string.
 */
#include <optional>
#include <string>
#include <vector>

#include "qv/base/unicode.hpp"
#include "qv/runtime/py_iter.hpp"
#include "qv/runtime/py_methods.hpp"
#include "runtime/py_utf8.hpp"

namespace qv {

namespace {

using Text = std::u32string;

bool is_lower(char32_t c) { return is_lowercase(c); }
bool is_upper(char32_t c) { return is_uppercase(c); }

std::string case_map(std::string_view utf8, bool upper) { return upper ? to_upper_full(utf8) : to_lower_full(utf8); }

PyValue str_value(const Text& t) { return py_new_str(utf8_encode(t)); }

// Decodes argument i, so that lengths and positions in it are counted in characters like those of
// the text.
Result<Text, PyError> arg_text(std::span<const PyValue> args, std::size_t i) {
  if (args.size() <= i) return PyError::type("missing argument");
  if (!args[i].is(PyValueKind::Str)) return PyError::type("a str is required");
  return utf8_decode(args[i].payload<StrObject>().text);
}

// The start of find, index and count: nullopt when the search finds nothing.
Result<std::optional<std::size_t>, PyError> search_start(std::span<const PyValue> args, std::size_t n) {
  if (args.size() < 2 || args[1].is(PyValueKind::None)) return std::optional<std::size_t>(0);
  QV_TRY(s, py_as_int(args[1]));
  const int64_t len = static_cast<int64_t>(n);
  // A negative start counts from the end and stops at 0: with 5 characters, -2 becomes 3 and -9
  // becomes 0.
  if (s < 0) return std::optional<std::size_t>(static_cast<std::size_t>(s + len < 0 ? 0 : s + len));
  // A start equal to the length is still valid, as an empty string can be found there; one beyond
  // it finds nothing, not even that.
  if (s > len) return std::optional<std::size_t>();
  return std::optional<std::size_t>(static_cast<std::size_t>(s));
}

// The argument is a set of characters, not a prefix or suffix: stripping "xy" from "xyabcyx"
// leaves "abc". Without it white space is removed, and an empty set removes nothing.
PyResult strip(const Text& t, std::span<const PyValue> args, bool left, bool right) {
  std::optional<Text> chars;
  if (!args.empty()) {
    QV_TRY(c, arg_text(args, 0));
    chars = std::move(c);
  }
  auto removable = [&](char32_t c) {
    return chars ? chars->find(c) != Text::npos : is_white_space(c);
  };
  std::size_t b = 0, e = t.size();
  if (left)
    while (b < e && removable(t[b])) ++b;
  // The b < e guards keep the two ends from crossing, so a text made up of removable characters
  // gives an empty string.
  if (right)
    while (e > b && removable(t[e - 1])) --e;
  return str_value(t.substr(b, e - b));
}

PyResult split(const Text& t, std::span<const PyValue> args) {
  std::vector<PyValue> pieces;
  if (args.empty()) {
    std::size_t i = 0;
    while (i < t.size()) {
      while (i < t.size() && is_white_space(t[i])) ++i;
      std::size_t start = i;
      while (i < t.size() && !is_white_space(t[i])) ++i;
      // Fails only when the text ends in white space, so this form of split yields no empty
      // pieces.
      if (i > start) pieces.push_back(str_value(t.substr(start, i - start)));
    }
    return py_new_list(std::move(pieces));
  }
  QV_TRY(sep, arg_text(args, 0));
  // Needs a path of its own: in the loop below, find would return the same position for an empty
  // separator without end.
  if (sep.empty()) {
    pieces.push_back(py_new_str(""));
    for (char32_t c : t) pieces.push_back(str_value(Text(1, c)));
    pieces.push_back(py_new_str(""));
    return py_new_list(std::move(pieces));
  }
  std::size_t last = 0;
  for (std::size_t at = t.find(sep); at != Text::npos; at = t.find(sep, last)) {
    pieces.push_back(str_value(t.substr(last, at - last)));
    last = at + sep.size();
  }
  // Whatever follows the last separator is a piece, even if empty: "a,b," split at "," gives "a",
  // "b" and "".
  pieces.push_back(str_value(t.substr(last)));
  return py_new_list(std::move(pieces));
}

PyResult replace(const Text& t, std::span<const PyValue> args) {
  QV_TRY(old_text, arg_text(args, 0));
  QV_TRY(new_text, arg_text(args, 1));
  Text out;
  // An empty search text matches before each character and at the end, so "ab" with "-" becomes
  // "-a-b-". The general loop would not advance on it.
  if (old_text.empty()) {
    for (char32_t c : t) {
      out += new_text;
      out += c;
    }
    out += new_text;
    return str_value(out);
  }
  std::size_t last = 0;
  // Searches the original text from behind the last match, so inserted text is not searched again:
  // replacing "a" by "aa" in "aa" gives "aaaa" and stops.
  for (std::size_t at = t.find(old_text); at != Text::npos; at = t.find(old_text, last)) {
    out.append(t, last, at - last);
    out += new_text;
    last = at + old_text.size();
  }
  out.append(t, last, Text::npos);
  return str_value(out);
}

// Serves both find and index; `raise` decides whether a missing substring is an error or -1.
PyResult find(const Text& t, std::span<const PyValue> args, bool raise) {
  QV_TRY(sub, arg_text(args, 0));
  QV_TRY(start, search_start(args, t.size()));
  std::size_t at = start ? t.find(sub, *start) : Text::npos;
  if (at == Text::npos) {
    if (raise) return PyError::value("substring not found");
    return PyValue::integer(-1);
  }
  return PyValue::integer(static_cast<int64_t>(at));
}

PyResult count(const Text& t, std::span<const PyValue> args) {
  QV_TRY(sub, arg_text(args, 0));
  QV_TRY(start, search_start(args, t.size()));
  if (!start) return PyValue::integer(0);
  // An empty string occurs at each position from the start to the end inclusive: 3 characters from
  // 1 give 3. It also must not reach the loop, which would stand still.
  if (sub.empty()) return PyValue::integer(static_cast<int64_t>(t.size() - *start + 1));
  int64_t k = 0;
  // Occurrences do not overlap: "aa" is counted twice in "aaaa".
  for (std::size_t at = t.find(sub, *start); at != Text::npos; at = t.find(sub, at + sub.size())) ++k;
  return PyValue::integer(k);
}

// Joins the stored UTF-8 directly, as putting valid sequences together needs no decoding. An item
// that is not a str fails the whole call.
PyResult join(std::string_view sep, std::span<const PyValue> args) {
  if (args.empty()) return PyError::type("join");
  QV_TRY(items, py_iter(args[0]));
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].is(PyValueKind::Str)) return PyError::type("a str is required");
    if (i > 0) out += sep;
    out += items[i].payload<StrObject>().text;
  }
  return py_new_str(out);
}

// The text with `before` and `after` fill characters around it, the first
// `kept` characters staying ahead of the fill before. Built as UTF-8 after
// its size is checked: a width may ask for more than memory holds.
PyResult padded(const Text& t, uint64_t before, uint64_t after, char32_t fill, std::size_t kept = 0) {
  const std::string text = utf8_encode(t);
  const std::string fill_text = utf8_encode(Text(1, fill));
  // Computed in 128 bits because the fill count can come close to the 64-bit signed limit and a
  // fill character takes up to 4 bytes.
  const unsigned __int128 bytes =
      static_cast<unsigned __int128>(before + after) * fill_text.size() + text.size();
  if (bytes > COUNTED_RESULT_MAX_BYTES) return PyError::overflow();
  // Converts `kept` from characters to bytes, the unit in which the encoded text is cut.
  const std::size_t split = utf8_encode(t.substr(0, kept)).size();
  std::string out;
  out.reserve(static_cast<std::size_t>(bytes));
  auto fill_with = [&](uint64_t count) {
    if (fill_text.size() == 1) {
      out.append(static_cast<std::size_t>(count), fill_text[0]);
    } else {
      for (uint64_t i = 0; i < count; ++i) out += fill_text;
    }
  };
  out.append(text, 0, split);
  fill_with(before);
  out.append(text, split);
  fill_with(after);
  return PyValue::shared(PyValueKind::Str, new StrObject(std::move(out)));
}

// Here 'r' puts all the fill on the left, 'c' divides it, and otherwise it goes on the right.
PyResult justify(const Text& t, std::span<const PyValue> args, char how) {
  if (args.empty()) return PyError::type("width");
  QV_TRY(w, py_as_int(args[0]));
  char32_t fill = U' ';
  if (args.size() >= 2) {
    QV_TRY(f, arg_text(args, 1));
    // Only the first character of the fill argument is used; an empty one leaves the space.
    if (!f.empty()) fill = f[0];
  }
  const int64_t n = static_cast<int64_t>(t.size());
  // Text that is already wide enough is returned unchanged, which also keeps the difference below
  // positive for the unsigned cast.
  if (w <= n) return str_value(t);
  const uint64_t d = static_cast<uint64_t>(w - n);
  uint64_t left = 0;
  // When centring leaves an odd character over, it goes left if the width is odd and right if it
  // is even: "ab" in 5 gets 2 and 1, "a" in 4 gets 1 and 2.
  if (how == 'r') left = d;
  else if (how == 'c') left = d / 2 + ((d % 2 == 1 && w % 2 != 0) ? 1 : 0);
  return padded(t, left, d - left, fill);
}

PyResult zfill(const Text& t, std::span<const PyValue> args) {
  if (args.empty()) return PyError::type("zfill");
  QV_TRY(w, py_as_int(args[0]));
  const int64_t n = static_cast<int64_t>(t.size());
  if (w <= n) return str_value(t);
  // A leading sign stays ahead of the zeros: "-5" to width 4 has a kept part of 1 and becomes
  // "-005".
  const std::size_t sign = !t.empty() && (t[0] == U'+' || t[0] == U'-') ? 1 : 0;
  return padded(t, static_cast<uint64_t>(w - n), 0, U'0', sign);
}

// Words are separated by the space character alone; each gets its first character in upper case
// and the rest in lower. Repeated spaces make empty pieces, so they are all preserved.
std::string title(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    std::size_t space = text.find(' ', start);
    std::string_view piece = text.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start);
    if (!piece.empty()) {
      // Byte length of the first character, so that a multi-byte letter is not cut apart.
      std::size_t first = utf8::seq_len(static_cast<unsigned char>(piece[0]));
      out += case_map(piece.substr(0, first), true);
      out += case_map(piece.substr(first), false);
    }
    if (space == std::string_view::npos) break;
    out += ' ';
    start = space + 1;
  }
  return out;
}

// True for an empty text, which is why callers such as isdigit test for that themselves, while
// isascii accepts it.
template <class Pred>
bool all_of(const Text& t, Pred p) {
  for (char32_t c : t)
    if (!p(c)) return false;
  return true;
}

// One character of the opposite case is enough to fail, and at least one letter is required: for
// upper case "A1" passes, while "12" and "Ab" do not.
bool cased(const Text& t, bool want_upper) {
  bool alpha = false;
  for (char32_t c : t) {
    if (want_upper ? is_lower(c) : is_upper(c)) return false;
    if (is_alphabetic(c)) alpha = true;
  }
  return alpha;
}

}  // namespace

// A value of another kind gives an empty string, which the caller cannot tell from an empty str.
std::string text_of_str(const PyValue& v) {
  return v.is(PyValueKind::Str) ? v.payload<StrObject>().text : std::string();
}

PyResult py_str_method(std::string_view text, std::string_view name, std::span<const PyValue> args) {
  if (name == "upper") return py_new_str(case_map(text, true));
  if (name == "lower") return py_new_str(case_map(text, false));
  if (name == "title") return py_new_str(title(text));
  if (name == "join") return join(text, args);
  // Decoding comes after the methods that work on UTF-8, so they do not pay for it.
  const Text t = utf8_decode(text);
  if (name == "strip") return strip(t, args, true, true);
  if (name == "lstrip") return strip(t, args, true, false);
  if (name == "rstrip") return strip(t, args, false, true);
  if (name == "split") return split(t, args);
  if (name == "replace") return replace(t, args);
  if (name == "find") return find(t, args, false);
  if (name == "index") return find(t, args, true);
  if (name == "count") return count(t, args);
  if (name == "center") return justify(t, args, 'c');
  if (name == "ljust") return justify(t, args, 'l');
  if (name == "rjust") return justify(t, args, 'r');
  if (name == "zfill") return zfill(t, args);
  // Accepts the ASCII digits 0 to 9 and no digits of other scripts.
  if (name == "isdigit")
    return PyValue::boolean(!t.empty() && all_of(t, [](char32_t c) { return c >= U'0' && c <= U'9'; }));
  if (name == "isascii") return PyValue::boolean(all_of(t, [](char32_t c) { return c < 128; }));
  if (name == "isalpha") return PyValue::boolean(!t.empty() && all_of(t, is_alphabetic));
  if (name == "isspace") return PyValue::boolean(!t.empty() && all_of(t, is_white_space));
  if (name == "isupper") return PyValue::boolean(cased(t, true));
  if (name == "islower") return PyValue::boolean(cased(t, false));
  return PyError::unsupported("str." + std::string(name));
}

}  // namespace qv
