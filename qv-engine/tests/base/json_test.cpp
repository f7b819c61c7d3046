#include "qv/base/json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

std::string reread(std::string_view text, const qv::JsonReadOptions& options = {}) {
  auto value = qv::json_read(text, options);
  if (!value) return "error: " + value.error().text();
  return qv::json_write(*value);
}

}  // namespace

TEST(FoundationJson, WritesBackWhatItReads) {
  // Compact input comes back byte for byte: numbers as written, members in
  // document order, non-ASCII text unescaped.
  for (const char* text : {
           "[1e999,123456789012345678901234567890123]",
           "{\"b\":1,\"a\":2}",
           "[-0,-0.0,1E+5,0.5e-3,1.50]",
           "{\"a\":[true,false,null],\"\":{},\"c\":[]}",
           "\"\\\"\\\\\\b\\f\\n\\r\\t\\u0000\\u001f\"",
           "\"\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\x7F/\"",
           "\"\"",
           "0",
       }) {
    EXPECT_EQ(reread(text), text);
  }
}

TEST(FoundationJson, ReadsIntoCompactForm) {
  const struct {
    const char* text;
    const char* written;
  } cases[] = {
      {"[1e999, 123456789012345678901234567890123]", "[1e999,123456789012345678901234567890123]"},
      {" \t\r\n[ 1 ,\n2 ] \n", "[1,2]"},
      {"\"\\u00e9\\uD834\\uDD1E\\/\"", "\"\xC3\xA9\xF0\x9D\x84\x9E/\""},
      {"{\"a\":1,\"a\":2}", "{\"a\":2}"},
      {"{\"a\":1,\"b\":2,\"a\":3}", "{\"a\":3,\"b\":2}"},  // a later value keeps the first place
  };
  for (const auto& c : cases) EXPECT_EQ(reread(c.text), c.written) << c.text;
}

TEST(FoundationJson, ErrorsNameLineAndColumn) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"hello", "expected a value at line 1 column 1"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"[1 2]", "expected ',' or ']' at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected ',' or '}' at line 1 column 8"},
      {"{\"a\" 1}", "expected ':' at line 1 column 6"},
      {"{1:2}", "expected a string key at line 1 column 2"},
      {"01", "leading zero in a number at line 1 column 2"},
      {"[-]", "invalid number at line 1 column 3"},
      {"1.", "invalid number at line 1 column 3"},
      {"1e+", "invalid number at line 1 column 4"},
      {".5", "expected a value at line 1 column 1"},
      {"+1", "expected a value at line 1 column 1"},
      {"NaN", "expected a value at line 1 column 1"},
      {"tru", "expected a value at line 1 column 1"},
      {"// note\n1", "expected a value at line 1 column 1"},
      {"\xEF\xBB\xBF{}", "expected a value at line 1 column 1"},
      {"[1] x", "unexpected text after the value at line 1 column 5"},
      {"", "unexpected end of input at line 1 column 1"},
      {"[", "unexpected end of input at line 1 column 2"},
      {"{\"a\":", "unexpected end of input at line 1 column 6"},
      {"\"abc", "unterminated string at line 1 column 5"},
      {"\"a\nb\"", "control character in a string at line 1 column 3"},
      {"\"\\x\"", "invalid escape at line 1 column 2"},
      {"\"\\u12g4\"", "invalid \\u escape at line 1 column 6"},
      {"\"\\ud800\"", "lone surrogate at line 1 column 2"},
      {"\"\\udc00\\ud800\"", "lone surrogate at line 1 column 2"},
      {"\"\\ud800\\u0041\"", "lone surrogate at line 1 column 2"},
      {"\"a\xC3\x28\"", "invalid UTF-8 at line 1 column 3"},
      {"\"\xC0\xAF\"", "invalid UTF-8 at line 1 column 2"},          // overlong '/'
      {"\"\xED\xA0\x80\"", "invalid UTF-8 at line 1 column 2"},      // encoded surrogate
      {"\"\xF4\x90\x80\x80\"", "invalid UTF-8 at line 1 column 2"},  // above U+10FFFF
      // Columns count characters, not bytes; only line feeds start lines.
      {"[\"\xC3\xA9\", x]", "expected a value at line 1 column 7"},
      {"{\r\n  \"\xC3\xA9\": 1,\n  \"b\" 2}", "expected ':' at line 3 column 7"},
  };
  for (const auto& c : cases) EXPECT_EQ(reread(c.text), std::string("error: ") + c.error) << c.text;
}

TEST(FoundationJson, NestingLimit) {
  // Far past the limit: an error at the limit, not a stack overflow.
  auto deep = qv::json_read(std::string(100000, '['));
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error().text(), "nested too deeply (limit 128 levels) at line 1 column 128");

  // The default limit accepts 127 levels and refuses 128.
  auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  EXPECT_TRUE(qv::json_read(nested(127)).ok());
  EXPECT_FALSE(qv::json_read(nested(128)).ok());

  // Objects count as levels too.
  const qv::JsonReadOptions three{.max_depth = 3};
  EXPECT_EQ(reread("{\"a\":[1]}", three), "{\"a\":[1]}");
  EXPECT_EQ(reread("{\"a\":{\"b\":[1]}}", three), "error: nested too deeply (limit 3 levels) at line 1 column 11");
  EXPECT_EQ(reread("[[[]]]", three), "error: nested too deeply (limit 3 levels) at line 1 column 3");
  EXPECT_EQ(reread("[[],[],{}]", three), "[[],[],{}]");
}

TEST(FoundationJson, DeepValuesAreFreedWithoutRecursion) {
  // A caller may raise the limit; freeing the value must not then overflow
  // the stack, neither for a whole value nor for a reading that fails deep down.
  const std::size_t levels = 1'000'000;
  const qv::JsonReadOptions raised{.max_depth = levels + 2};
  {
    auto deep = qv::json_read(std::string(levels, '[') + "{\"a\":1}" + std::string(levels, ']'), raised);
    ASSERT_TRUE(deep.ok());
    std::size_t depth = 0;
    for (const qv::Json* v = &*deep; v->is_array(); v = &v->items().front()) ++depth;
    EXPECT_EQ(depth, levels);
  }
  EXPECT_FALSE(qv::json_read(std::string(levels, '['), raised).ok());
}

TEST(FoundationJson, DeepValuesAreWrittenCopiedAndComparedWithoutRecursion) {
  // Arrays and objects in turn, deeper than the call stack could follow:
  // each operation must go below the depth at which it stops recursing.
  const std::size_t levels = 200'000;
  auto nest = [&](std::size_t count, const char* leaf) {
    qv::Json value(leaf);
    for (std::size_t i = 0; i < count; ++i) {
      qv::Json outer = i % 2 ? qv::Json::object() : qv::Json::array();
      if (i % 2) {
        outer.set("k", std::move(value));
      } else {
        outer.push_back(qv::Json::integer(static_cast<long long>(i)));
        outer.push_back(std::move(value));
      }
      value = std::move(outer);
    }
    return value;
  };
  const qv::Json deep = nest(levels, "leaf");
  const std::string text = qv::json_write(deep);
  EXPECT_EQ(text.substr(0, 16), "{\"k\":[199998,{\"k");
  EXPECT_NE(text.find("{\"k\":[0,\"leaf\"]}]}"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 8), "]}]}]}]}");
  auto reread = qv::json_read(text, {.max_depth = levels + 1});
  ASSERT_TRUE(reread.ok());
  EXPECT_TRUE(*reread == deep);

  const qv::Json copy = deep;
  EXPECT_TRUE(copy == deep);
  qv::Json assigned = qv::Json::array();
  assigned = deep;
  EXPECT_EQ(qv::json_write(assigned), text);
  // A difference at the bottom is found.
  EXPECT_FALSE(nest(levels, "leaf") == nest(levels, "leaves"));
  EXPECT_FALSE(nest(levels, "leaf") == nest(levels - 2, "leaf"));
}

TEST(FoundationJson, DuplicateKeys) {
  const qv::JsonReadOptions strict{.reject_duplicate_keys = true};
  EXPECT_EQ(reread("{\"a\":1,\n \"a\":2}", strict), "error: duplicate key \"a\" at line 2 column 2");
  EXPECT_EQ(reread("{\"x\":{\"a\":1},\"a\":{\"a\":2}}", strict), "{\"x\":{\"a\":1},\"a\":{\"a\":2}}");
  // An escaped spelling of the same key is the same key.
  EXPECT_EQ(reread("{\"ab\":1,\"a\\u0062\":2}", strict), "error: duplicate key \"ab\" at line 1 column 9");

  // Large objects are checked through an index.
  std::string big = "{";
  for (int i = 0; i < 40; ++i) big += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  EXPECT_EQ(reread(big + "\"k5\":true}", strict).substr(0, 29), "error: duplicate key \"k5\" at ");
  auto replaced = qv::json_read(big + "\"k5\":true,\"k40\":40}");
  ASSERT_TRUE(replaced.ok());
  EXPECT_EQ(replaced->size(), 41u);
  EXPECT_EQ(replaced->members()[5].first, "k5");
  EXPECT_EQ(replaced->members()[5].second, qv::Json(true));
  EXPECT_EQ(replaced->members()[40].first, "k40");
}

TEST(FoundationJson, BuildsValues) {
  qv::Json object = qv::Json::object();
  object.set("b", qv::Json::integer(-12));
  object.set("a", "text");
  object.set("list", qv::Json::array());
  object.find("list")->push_back(qv::Json::number("1e999"));
  object.find("list")->push_back(nullptr);
  object.set("b", false);  // replaces in place
  EXPECT_EQ(qv::json_write(object), "{\"b\":false,\"a\":\"text\",\"list\":[1e999,null]}");
  EXPECT_EQ(object.size(), 3u);
  EXPECT_EQ(object.find("missing"), nullptr);
  EXPECT_EQ(qv::Json("x").find("x"), nullptr);
  EXPECT_EQ(object.find("a")->as_string(), "text");

  EXPECT_EQ(qv::json_write(qv::Json("q\"\\\n\x01\x7f \xC3\xA9")), "\"q\\\"\\\\\\n\\u0001\x7f \xC3\xA9\"");
  EXPECT_EQ(qv::json_write(qv::Json::integer(-9223372036854775807LL - 1)), "-9223372036854775808");

  // Integer-ness is decided by the text.
  for (const char* text : {"0", "-0", "12", "123456789012345678901234567890"}) {
    EXPECT_TRUE(qv::Json::number(text).is_integer_text()) << text;
  }
  for (const char* text : {"1.0", "1e5", "-2E-1"}) EXPECT_FALSE(qv::Json::number(text).is_integer_text()) << text;

  // Numbers compare by text, members by order.
  EXPECT_NE(qv::Json::number("1"), qv::Json::number("1.0"));
  EXPECT_EQ(*qv::json_read("{\"a\":[1,\"x\"]}"), *qv::json_read(" { \"a\" : [ 1 , \"x\" ] } "));
  EXPECT_NE(*qv::json_read("{\"a\":1,\"b\":2}"), *qv::json_read("{\"b\":2,\"a\":1}"));

  // A number written over any value, of the same size or not.
  qv::Json over = *qv::json_read("[[1,[2]],{\"k\":3}]");
  for (const char* text : {"0.758196882083", "2.0", "1e+300", "3.5", "-0.125"}) {
    over.assign_number(text);
    EXPECT_EQ(qv::json_write(over), text);
    EXPECT_EQ(over, qv::Json::number(text));
  }
  over = qv::Json("a text of no number");
  over.assign_number("12");
  EXPECT_EQ(over, qv::Json::number("12"));
  qv::Json null_value;
  null_value.assign_number("-7.25e-3");
  EXPECT_EQ(null_value, qv::Json::number("-7.25e-3"));
  // The text may lie inside the value it replaces.
  qv::Json holder = *qv::json_read("[123456789012345678901234567890]");
  holder.assign_number(holder.items()[0].number_text());
  EXPECT_EQ(holder, qv::Json::number("123456789012345678901234567890"));

  // A bare number converts to neither a boolean nor a string.
  static_assert(!std::is_constructible_v<qv::Json, int>);
  static_assert(!std::is_constructible_v<qv::Json, double>);
}

TEST(FoundationJson, NumberTextGrammar) {
  for (const char* text : {"0", "-0", "10", "1.5", "1e5", "1E-05", "-0.0e+0"}) {
    EXPECT_TRUE(qv::Json::is_number_text(text)) << text;
  }
  for (const char* text : {"", "-", "01", "1.", ".1", "+1", "1e", "inf", "1 ", "0x1"}) {
    EXPECT_FALSE(qv::Json::is_number_text(text)) << text;
  }
}

namespace {

// Reads {"name": ...} and gives the name, passing reading errors through.
qv::Result<std::string, qv::JsonError> name_of(std::string_view text) {
  QV_TRY(value, qv::json_read(text));
  const qv::Json* name = value.find("name");
  if (name == nullptr || !name->is_string()) return "(none)";
  return name->as_string();
}

}  // namespace

TEST(FoundationJson, ResultCarriesValueOrError) {
  auto found = name_of("{\"name\":\"weir\"}");
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(*found, "weir");
  EXPECT_EQ(found->size(), 4u);
  EXPECT_EQ(*name_of("[]"), "(none)");

  auto failed = name_of("{\"name\":}");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(), "expected a value at line 1 column 9");
  const qv::JsonError moved = std::move(failed).error();
  EXPECT_EQ(moved.column, 9u);
}

// Strings are scanned several bytes at a time: a quote, escape, control byte
// or bad UTF-8 must stop the scan wherever it falls in a long run.
TEST(FoundationJson, LongStringsStopAtEveryOffset) {
  for (std::size_t n = 0; n < 20; ++n) {
    const std::string run(n, 'x');
    EXPECT_EQ(reread("\"" + run + "\""), "\"" + run + "\"");
    EXPECT_EQ(reread("\"" + run + "\\n" + run + "\""), "\"" + run + "\\n" + run + "\"");
    EXPECT_EQ(reread("\"" + run + "\\u0001\\\"" + run + "\""), "\"" + run + "\\u0001\\\"" + run + "\"");
    EXPECT_EQ(reread("\"" + run + "\xC3\xA9" + run + "\""), "\"" + run + "\xC3\xA9" + run + "\"");
    const std::string column = std::to_string(n + 2);
    EXPECT_EQ(reread("\"" + run + "\n\"   "), "error: control character in a string at line 1 column " + column);
    EXPECT_EQ(reread("\"" + run + "\x7F\"   "), "\"" + run + "\x7F\"");
    EXPECT_EQ(reread("\"" + run + "\xC3\x28" + run + "\""), "error: invalid UTF-8 at line 1 column " + column);
    EXPECT_EQ(reread("\"" + run + std::string(1, '\0') + "\"   "),
              "error: control character in a string at line 1 column " + column);
  }
}

// The writer makes room ahead of each piece: pieces larger than the room
// asked for at the start, and escapes that need more room than their text,
// must come out whole after what the text already held.
TEST(FoundationJson, WriterGrowsAroundEveryPiece) {
  const std::string escapes = std::string("\"\\\b\f\n\r\t\x1f", 8) + '\0';
  const std::string escaped = R"("\"\\\b\f\n\r\t\u001f\u0000")";
  // The longest piece outgrows every room made ahead.
  const std::string longest(4096, 'y');
  for (std::size_t room : {0, 1, 7, 64, 2048}) {
    std::string out = "head:";
    qv::JsonWriter writer(out, room);
    writer.raw('[');
    writer.string(escapes);
    writer.raw(',');
    writer.string(std::string(40, 'x'));
    writer.raw(',');
    writer.value(qv::json_read(R"({"a":[1e999,true,null],"b":"\u00e9"})").value());
    writer.raw(',');
    writer.raw(longest);
    writer.raw("]");
    writer.finish();
    EXPECT_EQ(out, "head:[" + escaped + ",\"" + std::string(40, 'x') + "\",{\"a\":[1e999,true,null],\"b\":\"\xC3\xA9\"}," +
                       longest + "]")
        << room;
  }
  std::string out = "x";
  qv::json_write_string(escapes, out);
  EXPECT_EQ(out, "x" + escaped);
}

TEST(FoundationJson, DocumentViewsReadAsTheTree) {
  // A document of views holds what json_read builds and fails where it fails.
  for (const char* text : {
           " {\"a\":[1e999, -0.5, true, null], \"b\":{\"c\":\"x\\u00e9\\n\"}, \"a\":{}} ",
           "\"only \\\"quoted\\\" text\"",
           "[[], {}, [[\"\\uD834\\uDD1E\"]], 12345678901234567890]",
           "[1, [2, [3, {}], []], {\"a\": [4, {\"b\": null, \"c\": [false, \"y\"]}], \"d\": \"x\"}, true, [[[[5]]]]]",
           "{\"k0\":0,\"k1\":1,\"k2\":2,\"k3\":3,\"k4\":4,\"k5\":5,\"k6\":6,\"k7\":7,\"k8\":8,\"k9\":9,"
           "\"k10\":10,\"k11\":11,\"k12\":12,\"k13\":13,\"k14\":14,\"k15\":15,\"k16\":16,\"k17\":17,\"k3\":\"again\"}",
           "[1,]",
           "{\"a\":\"\\x\"}",
           "{\"a\" 1}",
           "[1] x",
       }) {
    auto tree = qv::json_read(text);
    auto document = qv::json_read_document(text);
    ASSERT_EQ(tree.ok(), document.ok()) << text;
    if (!tree.ok()) {
      EXPECT_EQ(document.error().text(), tree.error().text()) << text;
      continue;
    }
    EXPECT_EQ(qv::json_write(document->root().to_json()), qv::json_write(*tree)) << text;
  }

  // Keys known to be unique are not compared, past the indexed size too.
  qv::JsonReadOptions unique;
  unique.keys_unique = true;
  const std::string wide = R"({"k0":0,"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9,)"
                           R"("k10":10,"k11":11,"k12":12,"k13":13,"k14":14,"k15":15,"k16":16,"k17":{"x":[17]}})";
  auto document = qv::json_read_document(wide, {}, true, unique);
  ASSERT_TRUE(document.ok());
  EXPECT_EQ(qv::json_write(document->root().to_json()), qv::json_write(qv::json_read(wide).value()));
  ASSERT_NE(document->root().find("k17"), nullptr);
  EXPECT_EQ(qv::json_write(document->root().find("k17")->to_json()), R"({"x":[17]})");
}

TEST(FoundationJson, DeferredMembersAreCheckedButKeptAsText) {
  const std::string_view deferred[] = {"later"};
  auto document = qv::json_read_document("{\"a\":1, \"later\":[1, {\"b\":2}] , \"c\":[\"x\"], \"later\":{\"z\":[]}}", deferred);
  ASSERT_TRUE(document.ok());
  const qv::JsonView& root = document->root();
  ASSERT_EQ(root.size(), 3u);
  EXPECT_EQ(root.keys()[1], "later");
  const qv::JsonView* later = root.find("later");
  ASSERT_NE(later, nullptr);
  EXPECT_TRUE(later->is_deferred());
  // The last value of a repeated key, as it stands in the text.
  EXPECT_EQ(later->deferred_text(), "{\"z\":[]}");
  EXPECT_EQ(root.find("c")->items()[0].as_string(), "x");
  EXPECT_FALSE(root.find("a")->is_deferred());

  // Unchecked, the value's end is found by its brackets alone: brackets,
  // quotes and backslashes inside strings must not count, wherever they
  // fall in the blocks the text is scanned in.
  for (std::size_t pad = 0; pad < 140; ++pad) {
    const std::string value = "[\"" + std::string(pad, 'p') + "\", \"x\\\"]}\\\\\", {\"k\": [\"]\", {}]}, [[]]]";
    const std::string text = "{\"later\": " + value + ", \"after\": [1]}";
    for (const bool check : {true, false}) {
      auto read = qv::json_read_document(text, deferred, check);
      ASSERT_TRUE(read.ok()) << text;
      EXPECT_EQ(read->root().find("later")->deferred_text(), value) << text;
      EXPECT_EQ(read->root().find("after")->size(), 1u) << text;
    }
  }

  // A fault inside a deferred member fails the reading, as json_read does.
  const char* broken = "{\"later\":[1, {\"b\":2,}]}";
  auto failed = qv::json_read_document(broken, deferred);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().text(), qv::json_read(broken).error().text());
  // So does a key given twice where duplicates are refused.
  auto strict = qv::json_read_document("{\"later\":{\"q\":1,\"q\":2}}", deferred, true, {.reject_duplicate_keys = true});
  ASSERT_FALSE(strict.ok());
  EXPECT_EQ(strict.error().text(), "duplicate key \"q\" at line 1 column 17");
}

// The writer tests whole words of a string for bytes to escape, the last
// word overlapping the one before: one such byte at any place, in strings
// around each word size, must come out escaped and nothing else.
TEST(FoundationJson, WriterEscapesAtEveryPlaceOfAWord) {
  const std::pair<char, std::string_view> escapes[] = {
      {'"', "\\\""}, {'\\', "\\\\"}, {'\n', "\\n"}, {'\x1f', "\\u001f"}, {'\0', "\\u0000"}};
  for (std::size_t n = 1; n <= 40; ++n) {
    // Bytes that are one bit away from one to escape stay as they are.
    std::string plain;
    for (std::size_t i = 0; i < n; ++i) plain += "a!#[]\x7F\xC3\xA9 ~"[i % 10];
    std::string out;
    qv::json_write_string(plain, out);
    EXPECT_EQ(out, "\"" + plain + "\"") << n;
    for (std::size_t at = 0; at < n; ++at) {
      for (const auto& [c, escaped] : escapes) {
        std::string text = plain;
        text[at] = c;
        out.clear();
        qv::json_write_string(text, out);
        EXPECT_EQ(out, "\"" + plain.substr(0, at) + std::string(escaped) + plain.substr(at + 1) + "\"")
            << n << " " << at << " " << int(c);
      }
    }
  }
}

// A document read into again reuses its storage: what it held before, an
// error in between, or a copy that still shares the storage must not leak
// into the next reading.
TEST(FoundationJson, DocumentReadAgainHoldsOnlyTheLastText) {
  qv::JsonDocument document;
  const std::string first = "{\"a\":\"x\\ty\",\"b\":[1,2,{\"c\":null}]}";
  ASSERT_FALSE(qv::json_read_document_into(document, first));
  const qv::JsonDocument copy = document;

  const char* broken = "{\"a\":[1,\n 2,]}";
  auto error = qv::json_read_document_into(document, broken);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->text(), "trailing comma at line 2 column 4");
  EXPECT_TRUE(document.root().is_null());

  for (const char* text : {"{\"k\":\"v\\u00e9\",\"n\":[true]}", "[]", "{\"k\":[\"w\"],\"z\":{}}"}) {
    ASSERT_FALSE(qv::json_read_document_into(document, text)) << text;
    EXPECT_EQ(qv::json_write(document.root().to_json()), qv::json_write(*qv::json_read(text)));
  }
  // The copy kept the first reading.
  EXPECT_EQ(qv::json_write(copy.root().to_json()), qv::json_write(*qv::json_read(first)));
}

// A spare document taken while another is in use on the same thread is a
// document of its own: the outer reading stays whole.
TEST(FoundationJson, NestedSpareDocumentsAreIndependent) {
  const std::string outer_text = "{\"outer\":[1,\"a\\nb\"]}";
  qv::SpareJsonDocument outer;
  ASSERT_FALSE(qv::json_read_document_into(*outer, outer_text));
  for (int round = 0; round < 2; ++round) {
    qv::SpareJsonDocument inner;
    ASSERT_FALSE(qv::json_read_document_into(*inner, "{\"inner\":[\"c\\td\",{\"e\":2}]}"));
    EXPECT_EQ(inner->root().find("inner")->items()[0].as_string(), "c\td");
    auto tree = qv::json_read("[\"tree\", {\"f\": [3]}]");
    ASSERT_TRUE(tree.ok());
    EXPECT_EQ(qv::json_write(*tree), "[\"tree\",{\"f\":[3]}]");
  }
  EXPECT_EQ(qv::json_write(outer->root().to_json()), "{\"outer\":[1,\"a\\nb\"]}");
}

// Unchecked deferred values are skipped by counting brackets a block at a
// time: nesting that rises and falls within and across blocks, with
// brackets inside strings, must end where the checked reading ends.
TEST(FoundationJson, DeferredDeepValuesEndWhereTheyEnd) {
  const std::string_view deferred[] = {"later"};
  for (int depth : {1, 3, 40, 70, 130}) {
    std::string value;
    for (int d = 0; d < depth; ++d) value += d % 2 ? "{\"k\":" : "[\"[{\",";
    value += "0";
    for (int d = depth - 1; d >= 0; --d) value += d % 2 ? "}" : ",\"]\"]";
    const std::string text = "{\"later\":" + value + ",\"after\":[\"}\"]}";
    for (const bool check : {true, false}) {
      auto read = qv::json_read_document(text, deferred, check, {.max_depth = 200});
      ASSERT_TRUE(read.ok()) << depth;
      EXPECT_EQ(read->root().find("later")->deferred_text(), value) << depth;
      EXPECT_EQ(read->root().find("after")->items()[0].as_string(), "}") << depth;
    }
  }
}

// A deferred array splits into the texts of its items: brackets, commas and
// escaped quotes inside strings stay in their item.
TEST(FoundationJson, ArrayItemTextsEndWhereEachItemEnds) {
  const std::vector<std::string_view> items = {
      R"({"a":[1,{"b":"],}"}],"c":"\"[{"})", "[]", R"("x\\\",]")", "-1.5e3", "true", "null", R"([[["\\"]]])", "{}"};
  std::string text = "[";
  for (std::size_t i = 0; i < items.size(); ++i) text += std::string(i ? " ,\n " : " ") + std::string(items[i]);
  text += "\t]";
  ASSERT_TRUE(qv::json_read(text).ok()) << text;
  EXPECT_EQ(qv::json_array_item_texts(text), items);
  EXPECT_TRUE(qv::json_array_item_texts("[ ]").empty());
  EXPECT_TRUE(qv::json_array_item_texts(R"({"a":1})").empty());
  EXPECT_TRUE(qv::json_array_item_texts("").empty());
}
