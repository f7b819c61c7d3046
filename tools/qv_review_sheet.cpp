// Prints every capability's document content for reading in one sitting:
// name, purpose, formula text, conditions and both explanations rendered on
// the worked example. Formulas that cannot be evaluated are marked.
//
//   qv-review-sheet <content folder>
#include <cstdio>
#include <string>
#include <vector>

#include "document_checks.hpp"
#include "model_document.hpp"

// Takes the capabilities from the "civil_engineering" document and uses the folder argument only
// for the declarations that say which formulas are not evaluated. The keys are copied out and
// sorted first, so the sheet's order does not depend on how the caps container iterates. Each key
// then gives one block, ending with the result of solving its form with a null Json in place of
// inputs. A wrong argument count exits with 2, a missing document with 1 and no message.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qv-review-sheet <civil-engineering/data/document>\n");
    return 2;
  }
  const auto declarations = docgen::read_declarations(argv[1]);
  const desktop::ModelDocument* doc = desktop::model_document("civil_engineering");
  if (doc == nullptr) return 1;
  std::vector<std::string> keys;
  for (const auto& [key, cap] : doc->caps) keys.push_back(key);
  std::sort(keys.begin(), keys.end());
  for (const std::string& key : keys) {
    const desktop::CapData& cap = doc->caps.at(key);
    std::string formula;
    for (const desktop::EqPiece& piece : cap.eq) {
      // Flattens styled pieces to plain text: "x" followed by "2" in style 1 reads x^(2), in style
      // 2 x_2.
      formula += piece.style == 1 ? "^(" + piece.text + ")" : piece.style == 2 ? "_" + piece.text : piece.text;
    }
    std::printf("== %s (%s)\n", cap.name.c_str(), key.c_str());
    std::printf("purpose:  %s\n", cap.purpose.empty() ? "(not written)" : cap.purpose.c_str());
    std::printf("formula:  %s\n", formula.c_str());
    if (const auto d = declarations.find(key); d != declarations.end() && !d->second.unevaluated.empty()) {
      std::printf("          (not evaluated: %s)\n", d->second.unevaluated.c_str());
    }
    for (std::size_t i = 0; i < cap.conditions.size(); ++i) {
      // The math trees pair with the conditions by index, but their list may be shorter, so the
      // bound is tested before the element is read.
      const bool tree = i < cap.cond_math.size() && cap.cond_math[i].has_value();
      std::printf("holds:    %s%s\n", cap.conditions[i].is_string() ? cap.conditions[i].as_string().c_str() : "?",
                  tree ? "" : "   [text]");
    }
    if (const auto solved = docgen::solve_form(key, qv::Json(), *doc)) {
      const char* labels[] = {"standard", "short"};
      for (std::size_t i = 0; i < solved->rendered.size(); ++i) {
        std::printf("%s: %s\n", labels[i], solved->rendered[i] ? solved->rendered[i]->c_str() : "(does not render)");
      }
    } else {
      std::printf("(the worked example does not solve)\n");
    }
    std::printf("\n");
  }
  return 0;
}
