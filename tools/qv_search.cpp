// qv-search: the question index from the shell, one JSON line out.
//
//   qv-search [--model FILE] [--count N] [--] "query"      ranked hits
//   qv-search [--model FILE] --match [--] "question"       documented matches
//   qv-search --tokens [--] "text"                         tokens and trim
//
// --model reads a model data document instead of the embedded model. -h or
// --help prints the usage on standard output; a wrong command line prints it
// on standard error and exits 2.

#include <cmath>
#include <charconv>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "civil/model_instance.hpp"
#include "civil/question_index.hpp"
#include "qv/base/json.hpp"
#include "qv/base/number_text.hpp"
#include "qv/question/index_cache.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/search.hpp"
#include "qv/question/search_words.hpp"

namespace {

// Parses the command line into one mode, one text and the optional settings, then prints a single
// JSON value. Token mode finishes before a model is chosen, while search and match run on either
// the loaded file or the shared civil model. Token and match modes tokenize and trim the text in
// the same way, so the printed trim shows which tokens a match is tried on.
constexpr const char* USAGE =
    "usage: qv-search [--model FILE] [--count N] [--match | --tokens] [--] TEXT";

// Returns the exit status, so that main can end with it directly from any branch.
int usage() {
  std::cerr << USAGE << '\n';
  return 2;
}

// JSON has no infinity or NaN, so such values are written as null.
qv::Json number_or_null(double x) { return std::isfinite(x) ? qv::Json::number(qv::float_repr(x)) : qv::Json(); }

std::string tokens_json(std::string_view text) {
  const std::vector<qv::Token> tokens = qv::tokenize_question(text);
  qv::Json list = qv::Json::array();
  for (const qv::Token& t : tokens) {
    qv::Json token = qv::Json::object();
    token.set("kind", qv::Json(qv::token_kind_name(t.kind)));
    token.set("text", qv::Json(t.text));
    token.set("lower", qv::Json(t.lower));
    token.set("number", t.kind == qv::TokenKind::Number ? number_or_null(t.number) : qv::Json());
    token.set("after_space", qv::Json(t.after_space));
    list.push_back(std::move(token));
  }
  // The trim is a half-open index range into the full token list: with start 1 and end 4, tokens
  // 1, 2 and 3 remain.
  const auto [start, end] = qv::trim_question(tokens);
  qv::Json trim = qv::Json::array();
  trim.push_back(qv::Json::integer(static_cast<long long>(start)));
  trim.push_back(qv::Json::integer(static_cast<long long>(end)));
  qv::Json out = qv::Json::object();
  out.set("tokens", std::move(list));
  out.set("trim", std::move(trim));
  return qv::json_write(out);
}

std::string matches_json(const qv::CapabilityIndex& index, std::string_view question) {
  std::vector<qv::Token> tokens = qv::tokenize_question(question);
  const auto [start, end] = qv::trim_question(tokens);
  // The span points into the tokens vector, which must stay alive and unchanged while the
  // templates are tried.
  const std::span<const qv::Token> span(tokens.data() + start, end - start);
  qv::Json out = qv::Json::array();
  for (const qv::FormTemplate& form : index.templates) {
    const std::optional<qv::InputList> values = qv::match_documented_question(form, span);
    // Tests only whether there was a match: one with an empty input list is still reported.
    if (!values) continue;
    qv::Json match = qv::Json::object();
    match.set("key", qv::Json(form.key));
    match.set("outcome", qv::Json(form.outcome));
    match.set("inputs", qv::input_list_to_json(*values));
    out.push_back(std::move(match));
  }
  return qv::json_write(out);
}

// Prints the reason itself on either failure, so the caller needs only to exit when the result is
// empty.
std::optional<qv::Model> read_model(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::cerr << "qv-search: cannot read " << path << '\n';
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  auto loaded = qv::load_pack(text.str());
  if (!loaded) {
    std::cerr << "qv-search: " << path << " does not load: " << loaded.error() << '\n';
    return std::nullopt;
  }
  return std::move(loaded).value();
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> model_path;
  std::size_t count = 10;
  enum class Mode { Search, Match, Tokens } mode = Mode::Search;
  std::optional<std::string> text;
  // Cleared by "--", after which even "--tokens" is taken as the text.
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "-h" || arg == "--help")) {
      std::cout << USAGE << '\n';
      return 0;
    } else if (options && arg == "--model" && i + 1 < argc) {
      model_path = argv[++i];
    } else if (options && arg == "--count" && i + 1 < argc) {
      const std::string_view n = argv[++i];
      const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), count);
      // The whole argument must be a number: "10x" parses as 10 but stops at the x, and is
      // refused.
      if (ec != std::errc() || end != n.data() + n.size()) return usage();
    } else if (options && arg == "--match" && mode == Mode::Search) {
      mode = Mode::Match;
    } else if (options && arg == "--tokens" && mode == Mode::Search) {
      mode = Mode::Tokens;
    } else if (options && arg.starts_with("-") && arg.size() > 1) {
      return usage();
    } else if (!text) {
      text = std::string(arg);
    } else {
      return usage();
    }
  }
  if (!text) return usage();

  if (mode == Mode::Tokens) {
    std::cout << tokens_json(*text) << '\n';
    return 0;
  }
  std::optional<qv::Model> own;
  if (model_path) {
    own = read_model(*model_path);
    if (!own) return 2;
  } else {
    civil::ensure_model_loaded();
  }
  // Refers to the loaded file's model without copying it, so own must outlive this reference.
  const qv::Model& model = own ? *own : civil::shared_model();
  if (mode == Mode::Search) {
    std::cout << qv::search_capabilities(model, *text, count) << '\n';
  } else {
    std::cout << matches_json(*qv::capability_index(model), *text) << '\n';
  }
  return 0;
}
