#pragma once

#include <string>
#include <vector>

namespace qv {

// "Update: width now 3.125 m.": a value given anew for what its words name,
// which the question itself does not tie to one value; each reading
// matches the words to one of its inputs.
struct NamedRevision {
  std::vector<std::string> words;  // normalised, as said before the value
  std::string number;              // as written
  std::string unit;                // the unit's text; empty for a bare number
  std::string written;             // the whole revision, as written
};

}  // namespace qv
