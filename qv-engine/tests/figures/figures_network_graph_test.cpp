/*
 * Checks the network figure that qv::graph_figure draws from edges written as text or returned as
 * an output. The tests build a FigureContext with network(), pass it in, and compare the title,
 * the caption and pieces of the SVG body of the returned draft. An empty result stands for no
 * figure, so a draft is asserted before it is read. The captions show which rule was taken: circle
 * or coordinates, values under the nodes, nodes filled or ringed.
 */
#include <gtest/gtest.h>

#include "figures/builders.hpp"
#include "figures/figure_fixture.hpp"
#include "figures/figure_text_count.hpp"
#include "figures/sweep.hpp"

namespace {

using figure_fixture::number;
using figure_fixture::occurrences;
using qv::FigureContext;
using qv::FigureOutput;
using qv::InputValue;
using qv::Json;

Json list(const std::vector<double>& values) {
  Json out = Json::array();
  for (double v : values) out.push_back(number(v));
  return out;
}

// Unwraps the parse result at once, so the text given here has to be valid JSON.
Json read(const std::string& text) { return qv::json_read(text).value(); }

// The edge text goes in first as "net", and the further inputs follow in the order given. The
// specs come from the fixture's "probe", whatever inputs a test adds.
FigureContext network(const std::string& pipes, qv::InputList more = {}, std::vector<FigureOutput> outputs = {}) {
  FigureContext context;
  context.input_specs = qv::figure_input_specs(figure_fixture::model(), "probe");
  context.inputs = {{"net", InputValue::text(pipes)}};
  // The list was taken by value, so its items can be moved out without touching the caller's.
  for (auto& input : more) context.inputs.push_back(std::move(input));
  context.outputs = std::move(outputs);
  return context;
}

TEST(FiguresNetworkGraph, APipeNetworkOnACircleWithItsHeadsUnderTheNodes) {
  // Five flows match the five edges and four heads match the four nodes, so the lengths tell which
  // list belongs under the nodes.
  const std::vector<FigureOutput> outputs = {
      {"flows", "m^3/s", "", list({0.07, 0.03, -0.02, -0.05, -0.002})},
      {"head_loss", "m", "", list({0, 1.5, 2.25, 3.125})},
  };
  std::optional<qv::FigureDraft> draft = qv::graph_figure(network("1-2, 2-3, 3-4, 4-1, 2-4", {}, outputs));
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->title, "The network of net (4 nodes, 5 edges)");
  EXPECT_EQ(draft->caption, "The 5 edges as given, drawn with the nodes on a circle. Under each node: its head_loss.");
  EXPECT_NE(draft->body.find(R"(<circle class="qvp-n" cx="300.0" cy="56.0" r="13"/>)"
                             R"(<text class="qvp-nt" x="300.0" y="60.5" text-anchor="middle">1</text>)"
                             R"(<text class="qvp-vt" x="300.0" y="84.0" text-anchor="middle">0</text>)"),
            std::string::npos);
  // Node 1 is at the top, (300, 56); node 2 lies a quarter turn on, to the right and 109 lower.
  // The edge runs from centre to centre.
  EXPECT_NE(draft->body.find(R"(<line class="qvp-k" x1="300.0" y1="56.0" x2="436.2" y2="165.0"/>)"), std::string::npos);

  // As many pipes as nodes: the flows come first and label the nodes.
  draft =
      qv::graph_figure(network("1-2, 2-3, 3-4, 4-1", {}, {{"flows", "", "", list({0.5, 0.25, 0.125, 1})}, outputs[1]}));
  ASSERT_TRUE(draft);
  // head_loss has four values here too, so this ending also shows that a single list is placed
  // under the nodes.
  EXPECT_TRUE(draft->caption.ends_with(" Under each node: its flows."));

  // Weights are written on at most 30 edges, yet always named.
  draft = qv::graph_figure(network("a-b 2.5, b-c 4"));
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->caption, "The 2 edges as given (weights written on them), drawn with the nodes on a circle.");
  // No output is given, so these value texts can come from the two weights alone.
  EXPECT_EQ(occurrences(draft->body, "class=\"qvp-vt\""), 2u);
  std::string many;
  // The remainders by 20 and 7 repeat together after 140 steps, so the 31 edges are all different,
  // yet they use just 27 node names (20 with n, 7 with m). That puts the edge count over 30 while
  // the node count still gives a figure.
  for (int i = 0; i < 31; ++i) many += (i ? ", n" : "n") + std::to_string(i % 20) + "-m" + std::to_string(i % 7) + " 1";
  draft = qv::graph_figure(network(many));
  ASSERT_TRUE(draft);
  EXPECT_EQ(occurrences(draft->body, "class=\"qvp-vt\""), 0u);
  EXPECT_NE(draft->caption.find("(weights written on them)"), std::string::npos);
}

TEST(FiguresNetworkGraph, CoordinatesFromAMatrixWhoseRowsNameTheNodes) {
  const Json four = read("[[0, 0], [1, 0], [1, 1], [0, 1]]");
  std::optional<qv::FigureDraft> draft =
      qv::graph_figure(network("1-2, 2-3, 3-4, 4-1", {{"grid", InputValue::json(four)}}));
  ASSERT_TRUE(draft);
  // Rows count from zero, so node 4 would need a fifth row. With four rows the matrix is passed
  // over and the circle is used; the next matrix has five rows, and its row 0 belongs to no node.
  EXPECT_TRUE(draft->caption.ends_with("with the nodes on a circle."));
  draft = qv::graph_figure(
      network("1-2, 2-3, 3-4, 4-1", {{"grid", InputValue::json(read("[[0, 0], [0, 0], [2, 0], [2, 1], [0, 1]]"))}}));
  ASSERT_TRUE(draft);
  EXPECT_TRUE(draft->caption.ends_with("at the given coordinates."));
  // One scale: x spans 2 of the 4.06 wide view, centred on 1.
  EXPECT_NE(draft->body.find(R"(cx="199.1" cy="211.4")"), std::string::npos) << draft->body;

  // Edges from an output: "+2" is row 2, "-1" and "2.0" are not.
  const std::pair<std::string, bool> names[] = {{"+2", true}, {"-1", false}, {"2.0", false}};
  for (const auto& [name, used] : names) {
    // The empty edge text leaves the output as the source of edges. Its second pair joins the text
    // "0" to the number 1, so both kinds of entry name nodes.
    FigureContext context = network("", {{"grid", InputValue::json(four)}},
                                    {{"edges", "", "", read(R"([[")" + name + R"(", "0"], ["0", 1]])")}});
    draft = qv::graph_figure(context);
    ASSERT_TRUE(draft) << name;
    EXPECT_EQ(draft->title, "The computed edges as a graph");
    // A name that is no row number still gives a figure, just without the coordinates.
    EXPECT_EQ(draft->caption.ends_with("at the given coordinates."), used) << name;
  }
  // An edge entry that is not a pair gives up the figure.
  EXPECT_FALSE(qv::graph_figure(network("", {}, {{"edges", "", "", read(R"([["a", "b"], ["c"]])")}})));
}

TEST(FiguresNetworkGraph, NodesNamedByTheAnswerAreFilledAndByTheInputsRinged) {
  const std::string loop = "1-2, 2-3, 3-4, 4-1";
  // Returns what follows "circle." (7 characters), so the inputs must lead to the circle layout.
  // An empty text means a figure without notes, while "none" means no figure.
  const auto caption = [&](qv::InputList inputs, std::vector<FigureOutput> outputs) {
    std::optional<qv::FigureDraft> draft = qv::graph_figure(network(loop, std::move(inputs), std::move(outputs)));
    return draft ? draft->caption.substr(draft->caption.find("circle.") + 7) : "none";
  };
  // A text and a whole number both name node 3, and the node is listed once for each output.
  EXPECT_EQ(caption({}, {{"best_node", "", "", Json("3")}, {"nearest", "", "", Json::integer(3)}}),
            " Filled: nodes named by the answer (3, 3).");
  // The value is the same "3" as above, so it is the symbol that decides whether an output names a
  // node.
  EXPECT_EQ(caption({}, {{"other", "", "", Json("3")}}), "");
  EXPECT_EQ(caption({}, {{"path", "", "", read(R"(["2", "3"])")}}), " Filled: nodes named by the answer (2, 3).");
  // A path through all four nodes marks none of them, and it is not written under them as values
  // either. Changing 4 to 4.5 makes it no list of node names, and its four numbers then go under
  // the four nodes.
  EXPECT_EQ(caption({}, {{"path", "", "", read("[1, 2, 3, 4]")}}), "");
  EXPECT_EQ(caption({}, {{"path", "", "", read("[1, 2, 3, 4.5]")}}), " Under each node: its path.");
  EXPECT_EQ(caption({{"loads", InputValue::text("2, 3")}}, {}), " Ringed: nodes named in the inputs (2, 3).");
  // Node 9 does not exist, so the whole list is dropped, including the 2 that does.
  EXPECT_EQ(caption({{"loads", InputValue::text("2, 9")}}, {}), "");
  EXPECT_EQ(caption({{"p", InputValue::text(" 3 ")}}, {}), " Ringed: nodes named in the inputs (3).");

  // The same rule for an output: 3 is not in this network, so node 2 is not filled either.
  std::optional<qv::FigureDraft> pair = qv::graph_figure(network("1-2", {}, {{"path", "", "", read(R"(["2", "3"])")}}));
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->caption, "The 1 edges as given, drawn with the nodes on a circle.");
}

TEST(FiguresNetworkGraph, ManyNodesAndLongNames) {
  std::string chain;
  // Sixteen links give a chain of 17 nodes.
  for (int i = 1; i < 17; ++i) chain += (i > 1 ? ", " : "") + std::to_string(i) + "-" + std::to_string(i + 1);
  std::optional<qv::FigureDraft> draft = qv::graph_figure(network(chain, {{"p", InputValue::text("1")}}));
  ASSERT_TRUE(draft);
  // The nodes shrink to radius 9, against 13 in the network of four. The one circle of radius 14.0
  // goes with the input p, which names node 1.
  EXPECT_NE(draft->body.find(R"(r="14.0"/>)"), std::string::npos);
  EXPECT_EQ(occurrences(draft->body, R"(r="9"/>)"), 17u);

  draft = qv::graph_figure(network("station-b"));
  ASSERT_TRUE(draft);
  // A name of seven letters is already cut, down to its first letter and three dots.
  EXPECT_NE(draft->body.find(">s...<"), std::string::npos);

  std::string wide;
  // A star of 33 edges has 34 nodes with its hub, and that gives no figure.
  for (int i = 0; i < 33; ++i) wide += (i ? ", a" : "a") + std::to_string(i) + "-hub";
  EXPECT_FALSE(qv::graph_figure(network(wide)));
  EXPECT_FALSE(qv::graph_figure(network("")));
  // Commas, semicolons and blanks all separate names, and a run of them or one at either end gives
  // no empty name.
  EXPECT_EQ(qv::name_tokens(" a, b;c  d ,"), (std::vector<std::string>{"a", "b", "c", "d"}));
}

}  // namespace
