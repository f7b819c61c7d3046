#pragma once

#include <string>

// A question pasted from a web page, a chat or a word processor carries
// markup that is no text: "**4.2 m**", "<b>5 m</b>", "12&nbsp;m/d", an emoji.
// The question is read as the plain text it shows.
namespace qv {

// Removes markup (HTML tags, Markdown emphasis, emoji), writes character
// entities as their characters and "per cent" as "%".
void make_plain(std::u32string& text);

// A question written all in capitals ("CRITICAL DEPTH FOR 14 M3/S") is read
// in lower case: letter case does not matter. So "mg/m³" shouted or typed
// all in lower case is a density in megagrams.
void lower_shouting(std::u32string& text);

// "16 ft 4.85 in": feet and inches written as one length in feet.
void join_feet_and_inches(std::u32string& text);

}  // namespace qv
