#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "question/text_chars.hpp"
#include "qv/base/unicode.hpp"
#include "qv/question/model_words.hpp"
#include "qv/question/matching.hpp"
#include "qv/reader/context_numbers.hpp"

// The greeting and signature of a message, and the numbers of its body that
// name or place something, stay out of the reading.
namespace {

using Texts = std::vector<std::string>;

struct Letter {
  std::string body;
  Texts aside;
};

Letter letter_of(const std::string& text) {
  const qv::LetterBody letter = qv::letter_body(qv::decode_chars(text, text.size()));
  return {qv::utf8_encode(letter.body), letter.aside};
}

// The telephone numbers of `text` and the numbers marked as context, as
// their aside texts with their grounds.
Texts context_of(const std::string& text) {
  std::vector<qv::Token> tokens = qv::tokenize_question(text);
  Texts out = qv::take_phone_numbers(tokens);
  qv::mark_unit_tokens(tokens);
  std::vector<bool> labels(tokens.size(), false);
  qv::mark_context_numbers(tokens, labels);
  const Texts rest = qv::aside_texts(tokens, labels, qv::no_model_words());
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

TEST(AskContextNumbers, GreetingAndSignatureAreCut) {
  const Letter a = letter_of(
      "Hi Tom,\n\nThe wall is 4.2 m high. What thrust?\n\nThanks,\nPriya Nair\nTel +44 20 7946 0958\nRef J2231-R2");
  EXPECT_EQ(a.body, "\n\nThe wall is 4.2 m high. What thrust?\n\n");
  EXPECT_EQ(a.aside, (Texts{"+44 20 7946 0958 (a phone number)", "Ref J2231-R2 (in the greeting or signature)"}));
  // A greeting alone on its line, a signature after "--", an address line.
  const Letter b = letter_of("Hello Chen\nRoute this flood.\nCheers,\nElla\n--\nAquaSite Ltd, 41 Cable Street, Leeds LS2 7EH");
  EXPECT_EQ(b.body, "\nRoute this flood.\n");
  EXPECT_EQ(b.aside, (Texts{"41 (in the greeting or signature)", "LS2 7EH (in the greeting or signature)"}));
}

TEST(AskContextNumbers, WhatLooksLikeALetterButAsksStays) {
  // A sign-off followed by a question or a value is no signature; a first
  // word of greeting before a number, or a greeting with nothing below it,
  // is the question's.
  const struct {
    const char* text;
    const char* body;
  } cases[] = {
      {"Hi, the pipe is 300 mm.\nThanks,\nwhat is the flow?", " the pipe is 300 mm.\nThanks,\nwhat is the flow?"},
      {"Channel 3 m wide.\nThanks,\nb = 3 m", "Channel 3 m wide.\nThanks,\nb = 3 m"},
      {"Hello 3 m wide channel, depth?", "Hello 3 m wide channel, depth?"},
      {"Hi what is the normal depth", "Hi what is the normal depth"},
  };
  for (const auto& c : cases) {
    const Letter letter = letter_of(c.text);
    EXPECT_EQ(letter.body, c.body) << c.text;
    EXPECT_TRUE(letter.aside.empty()) << c.text;
  }
}

TEST(AskContextNumbers, NumbersThatNameOrPlace) {
  const struct {
    const char* text;
    Texts aside;
  } cases[] = {
      {"call 07700 900418 or (406) 555-0143, or t: 028 9018 2230", {"07700 900418 (a phone number)", "(406) 555-0143 (a phone number)", "028 9018 2230 (a phone number)"}},
      {"Section 5.3 of the report, room 4.17, ext. 3307", {"Section 5.3 (a part of a text)", "room 4.17 (a reference)", "ext. 3307 (a reference)"}},
      {"the tank at 22 Harbour Road and 9 Quayside Way", {"22 (an address)", "9 (an address)"}},
      {"our ref. GW/22/118 and KB-C-101", {"ref. GW/22/118 (a reference)", "KB-C-101 (a reference)"}},
      // Values with units, after "=", or written as a ratio stay values.
      {"section 2.5 m deep, ext = 0.3, side slope 2H:1V, depth 0.0008 at 22 m", {}},
      {"a 3 m wide road, 120 Road Street", {}},
      // A street named with a street's word; a sample's depth, but no rate a code runs at.
      {"the office at 14 Quay Street", {"14 (an address)"}},
      // A run of houses; a range of depths is no address.
      {"Re: 14–22 Elm Street and 3/5 Mill Lane", {"14-22 (an address)", "3/5 (an address)"}},
      {"pipes 14-22 m deep and 3/5 full at 20 Mill Lane", {"20 (an address)"}},
      {"sample BH4 at 3.5 m; run PB2 at 1,800 m³/day", {"3.5 m (the depth of a sample)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(context_of(c.text), c.aside) << c.text;
}

}  // namespace
