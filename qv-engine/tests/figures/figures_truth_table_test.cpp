#include <gtest/gtest.h>

#include <sstream>

#include "figures/builders.hpp"
#include "figures/figure_fixture.hpp"

namespace {

using figure_fixture::Call;
using qv::FigureContext;
using qv::InputValue;
using qv::Json;
using qv::NativeResult;

// y is the length of the note; regime says whether a formula of literals
// joined by "and" or "or" holds. With `words`, the digits 1 and 0 are refused.
NativeResult by_note(const Call& c, bool words) {
  // Tokens are split at whitespace and combined strictly from left to right, with no precedence
  // between "and" and "or". Starting from true with a conjunction makes the first operand the
  // initial result.
  std::istringstream in(c.text("note"));
  std::vector<std::string> tokens;
  for (std::string token; in >> token;) tokens.push_back(token);
  bool result = true;
  bool conjunction = true;
  for (const std::string& token : tokens) {
    if (token == "and" || token == "or") {
      conjunction = token == "and";
      continue;
    }
    // Only tokens that are exactly 1 or 0 are refused; "1," with its comma is not.
    if (words && (token == "1" || token == "0")) return NativeResult::no_answer();
    const bool value = token == "1" || token == "true";
    // Any other token counts as false. For "0 or 1" the result goes true, then false after 0, then
    // true after 1.
    result = conjunction ? result && value : result || value;
  }
  return NativeResult::outputs(
      {{"y", figure_fixture::number(static_cast<double>(c.text("note").size()))}, {"regime", Json(result)}}, 0.0);
}

FigureContext context_of(const std::string& note, bool words = false) {
  // The lambda copies words because it is called after this function has returned.
  figure_fixture::answer_with([words](const Call& c) { return by_note(c, words); });
  FigureContext context = figure_fixture::context_of({{"note", InputValue::text(note)}});
  // Clearing comes last, so calls made while the context was being built are not counted.
  figure_fixture::calls().clear();
  return context;
}

std::vector<std::string> notes_tried() {
  std::vector<std::string> out;
  for (const Call& call : figure_fixture::calls()) out.push_back(call.text("note"));
  return out;
}

TEST(FiguresTruthTable, AnAssignmentTextIsEvaluatedRowByRow) {
  FigureContext context = context_of("a = 1, b = 0");
  qv::SampleBudget budget = figure_fixture::budget_of(400);
  std::optional<qv::FigureDraft> draft = qv::truth_table_figure(budget, context);
  ASSERT_TRUE(draft);
  // The row a = 1, b = 0 is the user's own note, so it is not asked again: four rows need three
  // calls.
  EXPECT_EQ(notes_tried(), (std::vector<std::string>{"a = 0, b = 0", "a = 0, b = 1", "a = 1, b = 1"}));
  EXPECT_EQ(draft->title, "Truth table: y for every value of a, b");
  // y is the length of the note, 12 characters here, and never zero for these notes, hence 4 of 4.
  EXPECT_EQ(draft->caption,
            "Deflection for each of the 4 assignments of 0 and 1 to a, b, each computed with that assignment as note "
            "and your other inputs as entered; 4 of 4 give a nonzero value. Ringed row: your note (a = 1, b = 0) "
            "gives y = 12.");
  EXPECT_NE(draft->body.find(R"(<rect class="qvp-k")"), std::string::npos);

  // Too few samples: nothing evaluated.
  budget = figure_fixture::budget_of(2);
  figure_fixture::calls().clear();
  EXPECT_FALSE(qv::truth_table_figure(budget, context));
  EXPECT_TRUE(figure_fixture::calls().empty());
  // Three samples are exactly enough for the three rows that still need a call.
  budget = figure_fixture::budget_of(3);
  EXPECT_TRUE(qv::truth_table_figure(budget, context));
  EXPECT_EQ(figure_fixture::calls().size(), 3u);
}

TEST(FiguresTruthTable, RowsWriteValuesInTheFormTheUserUsed) {
  // A value keeps the style of the one it replaces: word or letter, capitalised, upper or lower
  // case. A mixed form such as tRUE falls back to lower case. The separators of the note stay as
  // typed.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"a = True, b = T", {"a = False, b = F", "a = False, b = T", "a = True, b = F"}},
      {"a = 1, b = tRUE", {"a = 0, b = false", "a = 0, b = true", "a = 1, b = false"}},
      {"a: TRUE; b = f", {"a: FALSE; b = t", "a: TRUE; b = t"}},
  };
  for (const auto& [note, tried] : cases) {
    FigureContext context = context_of(note);
    qv::SampleBudget budget = figure_fixture::budget_of(400);
    qv::truth_table_figure(budget, context);
    std::vector<std::string> notes = notes_tried();
    // A case listing two notes leaves out the first one tried, the row with both variables false.
    if (tried.size() == 2) notes.erase(notes.begin());
    EXPECT_EQ(notes, tried) << note;
  }
}

TEST(FiguresTruthTable, FiveVariablesMakeAKarnaughMap) {
  FigureContext context = context_of("a=1, b=0, c=0, d=0, e=1");
  qv::SampleBudget budget = figure_fixture::budget_of(400);
  const std::optional<qv::FigureDraft> draft = qv::truth_table_figure(budget, context);
  ASSERT_TRUE(draft);
  // Five variables give 32 assignments, less the one the user already entered.
  EXPECT_EQ(figure_fixture::calls().size(), 31u);
  EXPECT_NE(draft->caption.find("a, b, c, d, e (cells ordered as a Karnaugh map), each"), std::string::npos);
  EXPECT_NE(draft->caption.find(" Ringed cell: your note"), std::string::npos);
  EXPECT_NE(draft->body.find(R"(<text class="qvp-lt")"), std::string::npos);
}

TEST(FiguresTruthTable, FormulasGetAColumnWhenTheyMatter) {
  FigureContext context = context_of("a and b");
  qv::SampleBudget budget = figure_fixture::budget_of(400);
  std::optional<qv::FigureDraft> draft = qv::truth_table_figure(budget, context);
  ASSERT_TRUE(draft);
  // The lone literals 1 and 0 are tried before the four rows. Both have length one, so y is equal
  // for them and only regime differs.
  EXPECT_EQ(notes_tried(), (std::vector<std::string>{"1", "0", "0 and 0", "0 and 1", "1 and 0", "1 and 1"}));
  EXPECT_EQ(draft->title, "Truth table of note over a, b");
  EXPECT_EQ(draft->caption,
            "Every assignment of true (1) and false (0) to a, b (4 rows), each computed with the variables of note "
            "replaced by those values. Column note: the formula's value in that row; 1 of 4 rows make it true.");

  // A capability refusing the digits is asked with words.
  context = context_of("b or a", true);
  budget = figure_fixture::budget_of(400);
  draft = qv::truth_table_figure(budget, context);
  ASSERT_TRUE(draft);
  const std::vector<std::string> notes = notes_tried();
  // The digit 1 gets no answer, so the figure switches to true and false and writes its rows with
  // those words too.
  EXPECT_EQ(std::vector<std::string>(notes.begin(), notes.begin() + 4),
            (std::vector<std::string>{"1", "true", "false", "false or false"}));
  EXPECT_TRUE(draft->caption.ends_with("3 of 4 rows make it true."));

  // Seven variables are too many.
  context = context_of("a and b and c and d and e and f and g");
  // Seven variables mean 128 rows, which 400 samples would cover, so the refusal comes from the
  // variable count. Not even the lone literals are tried.
  budget = figure_fixture::budget_of(400);
  EXPECT_FALSE(qv::truth_table_figure(budget, context));
  EXPECT_TRUE(figure_fixture::calls().empty());
}

TEST(FiguresTruthTable, AnObjectOfVariablesRingsItsRow) {
  FigureContext context = context_of("a and b");
  Json pick = Json::object();
  // One value is a boolean and the other an integer, and both are read as truth values.
  pick.set("a", Json(true));
  pick.set("b", Json::integer(0));
  Json wrong = Json::object();
  wrong.set("a", Json("yes"));
  // The object with the unusable value "yes" goes in front, so the figure has to pass over it to
  // find pick.
  context.outputs.insert(context.outputs.begin(), {"bad", "", "", wrong});
  context.outputs.push_back({"pick", "", "", pick});
  qv::SampleBudget budget = figure_fixture::budget_of(400);
  const std::optional<qv::FigureDraft> draft = qv::truth_table_figure(budget, context);
  ASSERT_TRUE(draft);
  // The assignment 1, 0 is row 2, so its ring starts at 124 + 24 for the header + 2 * 24 = 196.
  EXPECT_TRUE(draft->caption.ends_with(" Ringed: pick (a = 1, b = 0)."));
  // Two variables and one column: rows from y 124, the third row at 196.
  EXPECT_NE(draft->body.find(R"(<rect class="qvp-k" x="150.0" y="196.0" width="220.0" height="24.0"/>)"),
            std::string::npos);
}

}  // namespace
