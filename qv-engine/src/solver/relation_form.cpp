/*
 * Solves a relation for one target symbol by evaluating its closed forms, and words the outcome
 * for a user. evaluate_form first checks the signs of the known symbols, then passes each form to
 * one FormSolver, which picks the most trustworthy expression, polishes the value on the
 * relation's residual and records it, or the reason it failed, in a shared Candidates. When the
 * forms are done, evaluate_form turns those records into one FormOutcome by a fixed priority.
 * check_conditions takes that outcome and returns a message, or an empty string for a solved one.
 */
#include "solver/relation_form.hpp"

#include <cmath>
#include <limits>

#include "base/plain_text.hpp"
#include "qv/base/number_text.hpp"
#include "qv/runtime/py_format.hpp"
#include "solver/bounded_value.hpp"

namespace qv {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
// Below this magnitude a double is subnormal and loses digits, so try_form reports such a result
// as out of range.
constexpr double SMALLEST_NORMAL = 2.2250738585072014e-308;

enum class Sign { Any, Nonnegative, Positive };

// A word other than these two sets no limit on the value.
Sign sign_rule(std::string_view sign) {
  if (sign == "nonnegative") return Sign::Nonnegative;
  if (sign == "positive") return Sign::Positive;
  return Sign::Any;
}

// A NaN never breaks a sign.
bool breaks(Sign sign, double v) {
  if (sign == Sign::Nonnegative) return v < 0.0;
  if (sign == Sign::Positive) return v <= 0.0;
  return false;
}

const RelationSymbol* find_symbol(const std::vector<RelationSymbol>& symbols, std::string_view name) {
  for (const RelationSymbol& symbol : symbols) {
    if (symbol.name == name) return &symbol;
  }
  return nullptr;
}

double modulus(ComplexPair v) { return std::hypot(v.re, v.im); }

// The value of a tree when it evaluates with both parts finite.
std::optional<ComplexPair> finite_value(const ExprTree& tree, const SymbolEnv& env) {
  auto v = eval_complex(tree, env);
  if (!v.ok() || !std::isfinite(v.value().re) || !std::isfinite(v.value().im)) return std::nullopt;
  return v.value();
}

// Sums the terms in an environment whose target slot already holds x; trial
// values only overwrite that slot, so nothing is copied per trial.
std::optional<ResidualSum> residual_in(const std::vector<ExprTree>& terms, const SymbolEnv& trial) {
  ResidualSum total;
  for (const ExprTree& term : terms) {
    auto v = eval_real(term, trial);
    // The Newton steps need a real residual, so an imaginary part in a term fails the whole sum.
    if (!v.ok() || !std::isfinite(v.value().re) || v.value().im != 0.0) return std::nullopt;
    total.sum = total.sum + v.value().re;
    total.err = total.err + v.value().err;
  }
  return total;
}

// Gives the residual and its error bound, both relative to the larger of the terms' summed sizes
// and the bounded terms' summed sizes. Terms 5 and -4 with no bounded terms give 1 / 9, about
// 0.11. Unlike residual_in it accepts complex terms and takes the modulus of their sum.
std::optional<std::pair<double, double>> residual_of(const RelationSpec& relation, const SymbolEnv& env) {
  double s_re = 0.0, s_im = 0.0, sizes = 0.0, errors = 0.0;
  for (const ExprTree& term : relation.residual_terms) {
    auto v = eval_real(term, env);
    if (!v.ok() || !std::isfinite(v.value().re) || !std::isfinite(v.value().im)) return std::nullopt;
    s_re = s_re + v.value().re;
    s_im = s_im + v.value().im;
    sizes = sizes + std::hypot(v.value().re, v.value().im);
    errors = errors + v.value().err;
  }
  double bounded = 0.0;
  for (const ExprTree& term : relation.residual_bounded) {
    auto v = finite_value(term, env);
    if (!v) return std::nullopt;
    bounded = bounded + modulus(*v);
  }
  // A NaN bounded size leaves the terms' own size as the scale.
  const double scale = bounded > sizes ? bounded : sizes;
  if (scale > 0.0) return std::pair{std::hypot(s_re, s_im) / scale, errors / scale};
  // With a scale of zero there is nothing to divide by, and the residual counts as zero.
  return std::pair{0.0, 0.0};
}

// The state of one evaluate_form call: what the forms gave so far.
struct Candidates {
  // accepted and uncertainties run in parallel: entry i of one belongs to entry i of the other.
  // The flags below gather over the forms, and a later form overwrites the figures of an earlier
  // one.
  std::vector<double> accepted;
  std::vector<double> uncertainties;
  std::vector<double> sign_breaking;
  bool out_of_range = false;
  double out_of_range_log10 = 0.0;
  bool impossible_magnitude = false;
  double impossible_sign = 0.0;
  double impossible_log10 = 0.0;
  bool cancellation = false;

  void set_out_of_range(double l) {
    out_of_range = true;
    out_of_range_log10 = l;
  }
};

// The first tree of the form (the form itself, then its variants) whose
// magnitude is known.
const ExprTree* magnitude_tree(const RelationForm& form, const SymbolEnv& env) {
  if (magnitude_known(form.form, env)) return &form.form;
  for (const ExprTree& variant : form.variants) {
    if (magnitude_known(variant, env)) return &variant;
  }
  return nullptr;
}

class FormSolver {
 public:
  FormSolver(const RelationSpec& relation, std::string_view target, Sign sign, const SymbolEnv& env)
      : relation_(relation), sign_(sign), env_(env), trial_(env) {
    // Creates the target's entry if env has none. slot_ points into this object's own trial_, so a
    // copy of the solver would still write into the original's environment.
    slot_ = &trial_[std::string(target)];
  }

  void try_form(const RelationForm& form, Candidates& found) {
    const ExprTree* chosen = nullptr;
    ComplexPair candidate;
    // A form that fails to evaluate ends the attempt at once; just a non-finite value leads on to
    // the variants and alt.
    if (auto v = eval_complex(form.form, env_); !v.ok()) {
      return;
    } else if (std::isfinite(v.value().re) && std::isfinite(v.value().im)) {
      chosen = &form.form;
      candidate = v.value();
    } else {
      for (const ExprTree& variant : form.variants) {
        if (auto w = finite_value(variant, env_)) {
          chosen = &variant;
          candidate = *w;
          break;
        }
      }
      // A finite alt takes precedence over a finite variant found above.
      if (form.alt) {
        if (auto w = finite_value(*form.alt, env_)) {
          chosen = &*form.alt;
          candidate = *w;
        }
      }
      if (chosen == nullptr) {
        magnitude_analysis(form, found);
        return;
      }
    }

    prefer_best_variant(form, chosen, candidate);

    // Overrides the choice by error bound: if the magnitude of the chosen tree is unknown, the
    // first finite variant with a known one is taken instead.
    if (!magnitude_known(*chosen, env_)) {
      for (const ExprTree& variant : form.variants) {
        if (!magnitude_known(variant, env_)) continue;
        if (auto w = finite_value(variant, env_)) {
          chosen = &variant;
          candidate = *w;
          break;
        }
      }
    }

    const double y = candidate.im;
    double x = candidate.re;
    // A subnormal result such as 1e-310 is recorded by its logarithm, -310, and not offered as a
    // value.
    if (y == 0.0 && std::isfinite(x) && std::fabs(x) > 0.0 && std::fabs(x) < SMALLEST_NORMAL) {
      found.set_out_of_range(std::log10(std::fabs(x)));
      return;
    }
    if (x == 0.0 && y == 0.0 && !zero_may_stand(form, *chosen, found)) return;
    // A small imaginary part is taken as rounding. At x = 200 the limit is 2e-7; below |x| = 1 it
    // stays at 1e-9.
    if (std::fabs(y) > 1e-9 * std::max(std::fabs(x), 1.0)) return;

    x = x + 0.0;  // a negative zero counts as zero
    auto bound = eval_real(*chosen, env_);
    double u = INF;
    // With x = 1e-17 and an error bound of 3e-17 even the sign is uncertain, so x becomes zero and
    // is not refined.
    if (x != 0.0 && bound.ok() && bound.value().err >= std::fabs(x)) {
      x = 0.0;  // no digit of it is known
    } else if (x != 0.0) {
      refine(x, u);
    }

    // Checked after refining, because polishing or the zero above can change which side of the
    // limit x lies on.
    if (breaks(sign_, x)) {
      found.sign_breaking.push_back(x);
      return;
    }
    *slot_ = x;
    // slot_ was just set to x again because refine leaves its last trial value there.
    auto residual = residual_of(relation_, trial_);
    // A residual above 1e-9 rejects x unless rounding may explain it: 1e-6 with an error bound of
    // 1e-7 is rejected, as 4e-7 falls short, while a bound of 3e-7 reaches 1.2e-6 and lets x pass.
    if (!residual || (residual->first > 1e-9 && 4.0 * residual->second < residual->first)) return;
    // Different forms often give the same root with different rounding. 2.0 and 2.000001 differ by
    // less than the limit of 2e-6, so the earlier one stands alone.
    for (double v : found.accepted) {
      if (std::fabs(x - v) <= 1e-6 * std::max(std::fabs(v), 1.0)) return;
    }
    // Two bounds exist, one from evaluating the form and one from refine; the smaller is kept.
    // When refine did not run or gave up, u is still infinite and the form's own bound decides.
    const double own = bound.ok() ? bound.value().err : INF;
    found.accepted.push_back(x);
    found.uncertainties.push_back(std::isnan(u) ? own : (own < u ? own : u));
  }

 private:
  // No form value is finite: judge the size of the value instead.
  void magnitude_analysis(const RelationForm& form, Candidates& found) const {
    const ExprTree* m = magnitude_tree(form, env_);
    if (m == nullptr) {
      if (contains_log1p(form.form)) found.cancellation = true;
      return;
    }
    auto l = log10_magnitude(*m, env_);
    // The negated comparison also turns away a NaN. A size within double range gives no reason to
    // record.
    if (!l || !(*l > 307.0)) return;
    auto s = sign_of(*m, env_);
    // The value is too large to hold, so its sign alone decides: unknown counts as cancellation, a
    // forbidden one as impossible, and any other as out of range.
    if (!s) {
      found.cancellation = true;
    } else if ((sign_ == Sign::Nonnegative && *s < 0.0) || (sign_ == Sign::Positive && *s <= 0.0)) {
      found.impossible_magnitude = true;
      found.impossible_sign = *s;
      found.impossible_log10 = *l;
    } else {
      found.set_out_of_range(*l);
    }
  }

  // A variant replaces the choice when its relative error bound is smaller.
  void prefer_best_variant(const RelationForm& form, const ExprTree*& chosen, ComplexPair& candidate) const {
    for (const ExprTree& variant : form.variants) {
      auto v = eval_real(variant, env_);
      // Evaluated anew on each pass because `chosen` may have changed. An error of 1e-10 on a
      // value of 2 is 5e-11 relative, and a variant must beat that. A zero candidate has an
      // infinite relative error, so a finite nonzero variant with a finite bound replaces it.
      auto current = eval_real(*chosen, env_);
      if (!v.ok() || !current.ok()) continue;
      const double size = modulus(candidate);
      const double current_relative = size > 0.0 ? current.value().err / size : INF;
      const double v_size = std::hypot(v.value().re, v.value().im);
      if (std::isfinite(v_size) && v_size > 0.0 && v.value().err / v_size < current_relative) {
        chosen = &variant;
        candidate = {v.value().re, v.value().im};
      }
    }
  }

  // An exact zero: false when it stands for an underflow or a cancellation
  // (recorded in `found`), true when it may be an answer.
  bool zero_may_stand(const RelationForm& form, const ExprTree& chosen, Candidates& found) const {
    if (!magnitude_known(chosen, env_) && contains_log1p(chosen)) {
      const ExprTree* m = magnitude_tree(form, env_);
      if (m == nullptr) {
        found.cancellation = true;
        return false;
      }
      // A positive target cannot be zero, so the zero is explained by a tree of known magnitude:
      // below 1e-307 it is an underflow, otherwise the digits cancelled. For other signs the zero
      // goes on as a candidate.
      if (sign_ == Sign::Positive) {
        auto l = log10_magnitude(*m, env_);
        if (l && *l < -307.0) {
          found.set_out_of_range(*l);
        } else {
          found.cancellation = true;
        }
        return false;
      }
    }
    // Where no underflow is shown the zero passes here, and try_form then records it as breaking
    // the positive sign.
    if (sign_ == Sign::Positive) {
      auto l = log10_magnitude(chosen, env_);
      if (l && *l < -307.0) {
        found.set_out_of_range(*l);
        return false;
      }
    }
    return true;
  }

  std::optional<ResidualSum> residual_at_trial(double x) {
    *slot_ = x;
    return residual_in(relation_.residual_terms, trial_);
  }

  // Newton steps on the residual; u becomes the error bound of x.
  void refine(double& x, double& u) {
    // If the residual cannot be evaluated at the start, x stays as it is and u stays infinite.
    auto r = residual_at_trial(x);
    if (!r) return;
    const double start = x;
    double d = 0.0;
    for (int step = 0; step < 6; ++step) {
      // The step is a ten-millionth of x, and the floor of 1e-300 keeps it above zero for a tiny
      // x.
      const double h = std::max(std::fabs(x), 1e-300) * 1e-7;
      auto plus = residual_at_trial(x + h);
      auto minus = plus ? residual_at_trial(x - h) : std::nullopt;
      // Without both neighbours there is no slope; x goes back to the form's own value, dropping
      // earlier steps, and u remains infinite.
      if (!plus || !minus) {
        x = start;
        return;
      }
      d = (plus->sum - minus->sum) / (2.0 * h);
      // Stops once the residual is within twice its error bound, since further steps would follow
      // rounding noise.
      if (r->sum == 0.0 || std::fabs(r->sum) <= 2.0 * r->err || d == 0.0 || !std::isfinite(d)) break;
      // For x * x - 2 at x = 1.4143 the residual is about 2.445e-4 and the slope 2.8286, so the
      // next x is about 1.4142136.
      const double next = x - r->sum / d;
      // Refinement polishes a root already found. A step of more than a thousandth of x could lead
      // to another root and is refused.
      if (!std::isfinite(next) || std::fabs(next - x) > 1e-3 * std::max(std::fabs(x), 1e-300)) break;
      auto r_next = residual_at_trial(next);
      if (!r_next) {
        x = start;
        return;
      }
      // A step that does not shrink the residual is dropped, leaving x and r as a matching pair.
      if (std::fabs(r_next->sum) >= std::fabs(r->sum)) break;
      x = next;
      r = r_next;
    }
    if (d == 0.0 || !std::isfinite(d)) return;
    // Dividing by the slope turns an error in the residual into one in x: a residual of 1e-12 with
    // a bound of 3e-12 and a slope of 4 gives 1e-12.
    u = (r->err + std::fabs(r->sum)) / std::fabs(d);
  }

  // relation_ and env_ are references, so the caller's objects must outlive the solver.
  const RelationSpec& relation_;
  Sign sign_;
  const SymbolEnv& env_;
  SymbolEnv trial_;  // env with the target's slot
  double* slot_ = nullptr;
};

FormOutcome outcome_of(FormOutcome::Kind kind, std::string_view symbol) {
  FormOutcome out;
  out.kind = kind;
  out.symbol = std::string(symbol);
  return out;
}

}  // namespace

std::optional<ResidualSum> residual_at(const std::vector<ExprTree>& terms, const SymbolEnv& env, std::string_view name,
                                       double x) {
  // Works on a copy, leaving the caller's environment unchanged; an existing value for `name` is
  // replaced in the copy.
  SymbolEnv trial = env;
  trial[std::string(name)] = x;
  return residual_in(terms, trial);
}

std::optional<std::pair<double, double>> relation_residual(const RelationSpec& relation, const SymbolEnv& env) {
  return residual_of(relation, env);
}

FormOutcome evaluate_form(const RelationSpec& relation, std::string_view target, const SymbolEnv& env) {
  // Known values are checked before solving, and the first one in symbol order that breaks its
  // sign is reported. A target that already has a value in env is checked too.
  for (const RelationSymbol& symbol : relation.symbols) {
    auto known = env.find(std::string_view(symbol.name));
    if (known != env.end() && breaks(sign_rule(symbol.sign), known->second)) {
      FormOutcome out = outcome_of(FormOutcome::Kind::InputSign, symbol.name);
      out.value = known->second;
      return out;
    }
  }
  const RelationSymbol* target_symbol = find_symbol(relation.symbols, target);
  const Sign sign = target_symbol ? sign_rule(target_symbol->sign) : Sign::Any;
  auto forms = relation.forms.find(std::string(target));
  if (forms == relation.forms.end() || forms->second.empty()) return outcome_of(FormOutcome::Kind::NoRealValue, target);

  Candidates found;
  FormSolver solver(relation, target, sign, env);
  for (const RelationForm& form : forms->second) solver.try_form(form, found);

  // The order of the tests below is the priority: an accepted value outranks the recorded
  // failures, and a size out of range outranks a cancellation or a broken sign.
  if (found.accepted.size() == 1) {
    const double x = found.accepted.front();
    const double u = found.uncertainties.front();
    FormOutcome out = outcome_of(FormOutcome::Kind::Solved, target);
    // A finite uncertainty at least as large as x cannot tell x from zero: 1e-20 with 3e-18 is
    // reported as 0, or as impossible if the target must be positive. An unknown uncertainty
    // leaves x as it is.
    if (u < std::fabs(x) || !std::isfinite(u)) {
      out.value = x;
    } else if (sign == Sign::Positive) {
      out = outcome_of(FormOutcome::Kind::Impossible, target);
      out.values = {0.0};
      return out;
    } else {
      out.value = 0.0;
    }
    out.uncertainty = u;
    return out;
  }
  if (found.accepted.size() > 1) {
    FormOutcome out = outcome_of(FormOutcome::Kind::Several, target);
    out.values = std::move(found.accepted);
    return out;
  }
  if (found.out_of_range) {
    FormOutcome out = outcome_of(FormOutcome::Kind::OutOfRange, target);
    out.log10 = found.out_of_range_log10;
    return out;
  }
  if (found.impossible_magnitude) {
    FormOutcome out = outcome_of(FormOutcome::Kind::ImpossibleMagnitude, target);
    out.sign = found.impossible_sign;
    out.log10 = found.impossible_log10;
    return out;
  }
  if (found.cancellation) return outcome_of(FormOutcome::Kind::Cancellation, target);
  if (!found.sign_breaking.empty()) {
    FormOutcome out = outcome_of(FormOutcome::Kind::Impossible, target);
    out.values = std::move(found.sign_breaking);
    return out;
  }
  return outcome_of(FormOutcome::Kind::NoRealValue, target);
}

// Without a description the kind is used, with spaces for underscores: flow_rate reads as flow
// rate.
std::string symbol_description(const RelationSymbol& symbol) {
  return symbol.desc.empty() ? plain_text::replace_all(symbol.kind, "_", " ") : symbol.desc;
}

std::string check_conditions(const std::vector<RelationSymbol>& symbols, const Model& model, const FormOutcome& outcome,
                             const std::unordered_map<std::string, std::string>& texts) {
  const RelationSymbol* symbol = find_symbol(symbols, outcome.symbol);
  if (symbol == nullptr) return "";
  const std::string desc = symbol_description(*symbol);
  std::string unit;
  // A unit of "1" marks a plain number, so nothing is printed after the value.
  if (auto kind = model.kinds.find(symbol->kind); kind != model.kinds.end() && kind->second.unit != "1") {
    unit = kind->second.unit;
  }
  const std::string unit_suffix = unit.empty() ? "" : " " + unit;
  const Sign sign = sign_rule(symbol->sign);
  const std::string sign_word = sign == Sign::Nonnegative ? "zero or more"
                                : sign == Sign::Positive  ? "greater than zero"
                                                          : "valid";
  auto written = [&](double x) { return format_sig(x, 4) + unit_suffix; };
  const std::string named = desc + " (" + symbol->name + ")";
  const std::string hint = "These inputs cannot all hold at once: check each value and its unit.";
  // Rounds down to a whole power of ten: 308.7 becomes 308 and -310.2 becomes -311.
  auto exponent = [](double l) { return fixed_digits(std::floor(l), 0); };

  switch (outcome.kind) {
    case FormOutcome::Kind::Solved: return "";
    case FormOutcome::Kind::InputSign: {
      auto given = texts.find(symbol->name);
      // Prefers the caller's own text for the input, so the user sees it as given; otherwise the
      // number is formatted with its unit.
      const std::string value = given != texts.end() ? given->second : written(outcome.value);
      return named + " must be " + sign_word + ", but it was given as " + value + ". Check this input.";
    }
    case FormOutcome::Kind::Impossible:
      if (outcome.values.empty()) return "";
      // With several sign-breaking values just the first is shown.
      return "with these inputs, " + named + " would come out as " + written(outcome.values.front()) +
             ", which is impossible: it must be " + sign_word + ". " + hint;
    case FormOutcome::Kind::NoRealValue:
      return "with these inputs, no real value of " + named +
             " satisfies the formula (it would need, for example, the square root or logarithm of a negative "
             "number, or a division by zero). " +
             hint;
    case FormOutcome::Kind::Several: {
      if (outcome.values.empty()) return "";
      std::string values;
      for (double v : outcome.values) {
        if (!values.empty()) values += ", ";
        values += written(v);
      }
      return "these inputs allow " + std::to_string(outcome.values.size()) + " values of " + named + ": " + values +
             ". The formula alone cannot choose between them; use a capability or a condition that tells them "
             "apart.";
    }
    case FormOutcome::Kind::OutOfRange:
      // The sign of the logarithm tells the two ends of the range apart: negative means too small,
      // otherwise too large.
      if (outcome.log10 < 0.0) {
        return "with these inputs, " + named + " comes out at about 1e" + exponent(outcome.log10) + unit_suffix +
               ", smaller than the smallest number this program can represent (about 1e-308): it is effectively "
               "zero.";
      }
      return "with these inputs, " + named + " comes out at about 1e" + exponent(outcome.log10) + unit_suffix +
             ", larger than the largest number this program can represent (about 1e308).";
    case FormOutcome::Kind::Cancellation:
      return "with these inputs " + named +
             " cannot be computed reliably: nearly equal quantities cancel in the formula and no digit of the "
             "result survives in double precision. Check each value and its unit.";
    case FormOutcome::Kind::ImpossibleMagnitude:
      return "with these inputs, " + named + " would come out at about " + (outcome.sign < 0.0 ? "-" : "") + "1e" +
             exponent(outcome.log10) + unit_suffix + ", which is impossible: it must be " + sign_word + ". " + hint;
  }
  return "";
}

}  // namespace qv
