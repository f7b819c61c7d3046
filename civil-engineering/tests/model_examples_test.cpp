// Every record's structured example and every SOLVED worked form of the
// model data solves: a record added to the data is checked here without new
// test code. SOLVED means the self-check, where a record has one, kept its
// residual within 1e-9.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "civil/model_instance.hpp"
#include "procedure_harness.hpp"
#include "qv/base/json.hpp"
#include "qv/figures/figures_entry.hpp"
#include "qv/solver/solve.hpp"

namespace {

// Checks the worked examples carried by the shared model data by running them through the solver
// and the figure builder. An example written as a call is split into arguments, rewritten as a key
// with JSON inputs and held in this struct, which then feeds either a solve check or a figure
// request. Forms whose inputs are already JSON skip the parsing and go straight to the solve
// check. Figures are built on a frozen clock so that two runs can be compared, and their SVG text
// is measured with regular expressions for overlaps with the edge, repeated units and inconsistent
// ticks. The tests loop over the model, so their coverage grows with it.
struct Example {
  std::string key;
  std::string inputs;  // a JSON object
};

// The top-level pieces of an argument list, split at commas outside quotes
// and brackets.
std::vector<std::string_view> arguments(std::string_view text) {
  std::vector<std::string_view> out;
  int depth = 0;
  char quote = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '[' || c == '(') {
      ++depth;
    } else if (c == ']' || c == ')') {
      --depth;
    } else if (c == ',' && depth == 0) {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // The tail is pushed even when empty, so the result holds at least one piece and callers may
  // read the first without a check.
  out.push_back(text.substr(start));
  return out;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A quoted literal of the example ('2 m') as a JSON string; numbers and
// lists of numbers are JSON already.
std::string json_literal(std::string_view value) {
  // The size test keeps a lone quote character from counting as both its own opening and closing
  // mark.
  if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front()) {
    return qv::json_write(qv::Json(value.substr(1, value.size() - 2)));
  }
  return std::string(value);
}

// solve('key', name=value, ...) as a key and a JSON object of inputs.
std::optional<Example> read_example(std::string_view text) {
  constexpr std::string_view head = "solve(";
  // The emptiness test must precede back(). A text that passes has at least the seven characters
  // of "solve()", so the length computed below cannot wrap under zero.
  if (text.substr(0, head.size()) != head || text.empty() || text.back() != ')') return std::nullopt;
  const auto args = arguments(text.substr(head.size(), text.size() - head.size() - 1));
  const std::string_view key = trimmed(args[0]);
  if (key.size() < 2 || key.front() != '\'' || key.back() != '\'') return std::nullopt;
  Example example{std::string(key.substr(1, key.size() - 2)), "{"};
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = trimmed(args[i]);
    // Splits at the first equals sign, so any later one stays part of the value.
    const std::size_t eq = arg.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    if (i > 1) example.inputs += ", ";
    example.inputs += qv::json_write(qv::Json(trimmed(arg.substr(0, eq)))) + ": ";
    example.inputs += json_literal(trimmed(arg.substr(eq + 1)));
  }
  example.inputs += "}";
  return example;
}

// The key is pasted in without escaping, so it must hold no quote or backslash; the inputs are
// already a JSON object and go in as they are.
qv::FigureRequest figure_request(const Example& example) {
  const std::string request = R"({"key":")" + example.key + R"(","inputs":)" + example.inputs + "}";
  return qv::read_figure_request(qv::json_read(request).value());
}

// The figures of a request on a clock that never moves, so that only the
// evaluation and work budgets end the sampling.
std::vector<qv::Figure> still_figures(const qv::FigureRequest& read) {
  const qv::MicrosecondClock still = [] { return std::uint64_t{1000}; };
  return qv::build_figures(civil::shared_model(), read.key, read.inputs, read.target, read.budget, read.ms,
                           std::nullopt, still);
}

// Wraps one case as a span of length one for the shared harness. The pointers come from the
// caller's strings, which stay alive for the whole call.
void expect_solved(const std::string& key, const std::string& inputs) {
  const SolveCase solved{key.c_str(), inputs.c_str(), "SOLVED", {}};
  expect_solves(std::span(&solved, 1));
}

// The list and the double-quoted text both contain commas that must not split an argument. The two
// refusals cover another function name and a key without quotes.
TEST(ModelExamples, ReaderOfTheStructuredExample) {
  const auto example = read_example("solve('parallel_pipes', Q='0.3 m^3/s', L=[800, 1200], n=2, s=\"a, b\")");
  ASSERT_TRUE(example.has_value());
  EXPECT_EQ(example->key, "parallel_pipes");
  EXPECT_EQ(example->inputs, R"({"Q": "0.3 m^3/s", "L": [800, 1200], "n": 2, "s": "a, b"})");
  EXPECT_FALSE(read_example("calc('x', a=1)").has_value());
  EXPECT_FALSE(read_example("solve(x, a=1)").has_value());
}

TEST(ModelExamples, EveryStructuredExampleSolves) {
  const qv::Model& model = civil::shared_model();
  for (const qv::ProcedureSpec& record : model.procedures) {
    const auto example = read_example(record.structured_example);
    ASSERT_TRUE(example.has_value()) << record.key << ": " << record.structured_example;
    // Catches an example copied from another record, which could solve perfectly well under the
    // wrong key.
    EXPECT_EQ(example->key, record.key);
    expect_solved(example->key, example->inputs);
  }
}

TEST(ModelExamples, EveryWorkedFormSolves) {
  std::size_t worked = 0;
  for (const qv::Json& form : civil::shared_model().forms) {
    const qv::Json* outcome = form.find("outcome");
    if (outcome == nullptr || !outcome->is_string() || outcome->as_string() != "SOLVED") continue;
    ++worked;
    const qv::Json* key = form.find("key");
    const qv::Json* inputs = form.find("inputs");
    ASSERT_TRUE(key != nullptr && key->is_string() && inputs != nullptr) << qv::json_write(form);
    expect_solved(key->as_string(), qv::json_write(*inputs));
  }
  // Keeps the loop from passing on too few forms: the total of SOLVED forms must be exactly twice
  // the number of records.
  EXPECT_EQ(worked, 2 * civil::shared_model().procedures.size());
}

// The figures of every structured example.
TEST(ModelExamples, EveryStructuredExampleHasAtMostFourRepeatableFigures) {
  bool choice_bars = false;
  for (const qv::ProcedureSpec& record : civil::shared_model().procedures) {
    const auto example = read_example(record.structured_example);
    ASSERT_TRUE(example.has_value()) << record.key;
    const qv::FigureRequest read = figure_request(*example);
    const auto figures = still_figures(read);
    EXPECT_LE(figures.size(), 4u) << record.key;
    for (const qv::Figure& figure : figures) {
      EXPECT_NE(figure.caption.find(" Your inputs: "), std::string::npos) << record.key;
      EXPECT_TRUE(figure.caption.ends_with(".")) << record.key;
      if (record.key == "terzaghi_bearing_capacity")
        choice_bars = choice_bars || figure.title.ends_with("for each choice of footing shape: strip, square or "
                                                            "circular");
    }
    // A second build from the same request must serialize to identical JSON, which shows up any
    // dependence on state left by the first.
    const auto again = still_figures(read);
    EXPECT_EQ(qv::figures_to_json(again), qv::figures_to_json(figures)) << record.key;
  }
  EXPECT_TRUE(choice_bars);
}

// What a reader of a figure would trip over, one text per fault: a unit
// written twice, text drawn past the 520 x 340 document, an axis whose ticks
// mix plain and exponent forms.
std::vector<std::string> figure_faults(const qv::Figure& figure) {
  std::vector<std::string> faults;
  // The back-reference demands the same bracketed text again after one space, so "(kPa) (kPa)"
  // matches and "(kPa) (m)" does not.
  static const std::regex twice(R"((\([^()]+\)) \1)");
  for (const std::string* text : {&figure.title, &figure.caption, &figure.svg}) {
    std::smatch m;
    if (std::regex_search(*text, m, twice)) faults.push_back("unit twice: " + m.str());
  }
  // Width per character of each text class, from its font size (monospace
  // 0.6 em, proportional type about as wide on average).
  const auto char_width = [](const std::string& cls, double size) {
    if (size > 0) return 0.6 * size;
    if (cls == "qvp-t") return 8.4;
    if (cls == "qvp-l" || cls == "qvp-mt") return 9.0;
    return 7.8;
  };
  static const std::regex element(R"re(<text class="([a-z0-9-]+)"([^>]*)>([^<]*)</text>)re");
  // The leading space keeps x and y from matching inside longer attribute names such as dx.
  static const std::regex number_attr(R"re( (x|y|font-size)="([-0-9.]+)")re");
  static const std::regex rotated(R"re(translate\(([-0-9.]+),([-0-9.]+)\) rotate\(-90\))re");
  std::vector<std::string> x_ticks, y_ticks;
  for (std::sregex_iterator it(figure.svg.begin(), figure.svg.end(), element), end; it != end; ++it) {
    const std::string cls = (*it)[1];
    const std::string attrs = (*it)[2];
    // An entity such as &lt; is drawn as one character, so it is reduced to one before counting.
    std::string content = std::regex_replace((*it)[3].str(), std::regex("&[a-z]+;"), "&");
    std::size_t chars = 0;
    // Counts UTF-8 characters by skipping continuation bytes: "m²" is three bytes but counts as
    // two.
    for (unsigned char c : content) chars += (c & 0xC0) != 0x80;
    double x = 0, y = 0, size = 0;
    for (std::sregex_iterator a(attrs.begin(), attrs.end(), number_attr), e; a != e; ++a) {
      const double v = std::stod((*a)[2]);
      if ((*a)[1] == "x") x = v;
      if ((*a)[1] == "y") y = v;
      if ((*a)[1] == "font-size") size = v;
    }
    const double w = char_width(cls, size) * static_cast<double>(chars);
    std::smatch r;
    if (std::regex_search(attrs, r, rotated)) {
      // Text turned by 90 degrees spreads its width along the height of the document, centred on
      // the second translate number. Twenty qvp-l characters are 180 wide, so at 170 they run from
      // 80 to 260. The horizontal test below does not apply to them.
      const double cy = std::stod(r[2]);
      if (cy - w / 2 < 0 || cy + w / 2 > 340) faults.push_back("rotated text past the edge: " + content);
      continue;
    }
    const bool middle = attrs.find("\"middle\"") != std::string::npos;
    const bool end_anchor = attrs.find("\"end\"") != std::string::npos;
    // The anchor decides which way the text extends from x. Ten qvp-t characters are 84 wide: at x
    // = 50 a middle anchor starts them at 8, while an end anchor starts them at -34, a fault.
    const double left = middle ? x - w / 2 : end_anchor ? x - w : x;
    if (left < 0 || left + w > 520 || y > 340 || y < 10) faults.push_back("text past the edge: " + content);
    // Tick labels are recognised by their exact coordinates, so 298 and 90 must follow the layout
    // of the drawing.
    if (cls == "qvp-t" && y == 298) x_ticks.push_back(content);
    if (cls == "qvp-t" && x == 90) y_ticks.push_back(content);
  }
  for (const auto* ticks : {&x_ticks, &y_ticks}) {
    std::size_t exponent = 0, plain = 0;
    static const std::regex exponent_form(R"(-?[0-9.]+e[-+][0-9]+)");
    static const std::regex plain_form(R"(-?[0-9]+(\.[0-9]+)?)");
    for (const std::string& t : *ticks) {
      // Zero is written plainly on either kind of axis; counting it would report 0, 1e+06, 2e+06
      // as mixed.
      if (t == "0") continue;
      if (std::regex_match(t, exponent_form)) ++exponent;
      if (std::regex_match(t, plain_form)) ++plain;
    }
    if (exponent > 0 && plain > 0) faults.push_back("an axis mixes plain and exponent ticks");
  }
  return faults;
}

}  // namespace

// Every structured example's figures read cleanly, and the first figure of
// an answer that is a number shows that number.
TEST(ModelExamples, EveryStructuredExamplesFiguresReadCleanlyAndOpenWithThePrimaryOutput) {
  std::size_t figure_count = 0;
  for (const qv::ProcedureSpec& record : civil::shared_model().procedures) {
    const auto example = read_example(record.structured_example);
    ASSERT_TRUE(example.has_value()) << record.key;
    const qv::FigureRequest read = figure_request(*example);
    const auto figures = still_figures(read);
    figure_count += figures.size();
    for (const qv::Figure& figure : figures) {
      for (const std::string& fault : figure_faults(figure)) ADD_FAILURE() << figure.slug << ": " << fault;
    }
    const qv::Solution base = qv::solve(civil::shared_model(), read.key, read.inputs, read.target);
    bool number = false;
    for (const qv::SolutionValue& value : base.values) number = number || (value.symbol == record.primary && value.value.is_number());
    // Only a numeric primary output with at least one figure has a title to compare; the fault
    // checks above have already run for the rest.
    if (!number || figures.empty()) continue;
    std::string meaning;
    for (const qv::OutputSpec& output : record.outputs) {
      if (output.symbol == record.primary) meaning = output.meaning;
    }
    // Drops a trailing bracketed part, taking the last one: "head (total) (m)" becomes "head
    // (total)".
    if (const std::size_t unit = meaning.rfind(" ("); unit != std::string::npos && meaning.ends_with(")"))
      meaning.resize(unit);
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    meaning[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(meaning[0])));
    // Compares at most the first 20 bytes, so a title may word the rest differently.
    const std::string head = meaning.substr(0, std::min<std::size_t>(meaning.size(), 20));
    EXPECT_TRUE(figures.front().title.starts_with(head)) << record.key << ": " << figures.front().title;
  }
  // A floor on the total, so that the test cannot pass merely because few figures were built.
  EXPECT_GT(figure_count, 150u);
}
