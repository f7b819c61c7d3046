/*
 * Turns a CapabilityIndex into one flat byte string and back. ImageWriter and ImageReader both
 * pick a branch by a value's C++ type and, for a record, walk the member list that fields() gives,
 * so the two stay in step only while each branch writes and reads the same bytes in the same
 * order. The image opens with the magic and the caller's fingerprint, and a mismatch in either
 * ends the load before the index is read. The reader gathers failures in one flag, tested after
 * the whole index is read. Postings are not stored but made from the loaded items.
 */
#include "qv/question/index_image.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace qv {

namespace {

// Bumped whenever the layout below changes.
constexpr std::array<char, 8> IMAGE_MAGIC = {'Q', 'V', 'I', 'X', '0', '0', '2', '2'};
// Deeper Json values than the model data can hold mark a broken image.
constexpr unsigned JSON_DEPTH_LIMIT = 128;

// The members of every record of the index, in declaration order. The
// structured bindings fail to compile when a record gains or loses a
// member, so a member can never be left out of the image unnoticed.
template <class T>
auto fields(T& v) {
  using U = std::remove_const_t<T>;
  // Each branch returns references to the members of `v` itself, const for the writer and mutable
  // for the reader, so one list serves both. The order inside std::tie is the order of the bytes:
  // moving a name there changes the layout and needs a new magic.
  if constexpr (std::is_same_v<U, CapabilityIndex>) {
    // The postings are made again from the items after loading.
    auto& [items, vocabulary, templates, name_words, idf, symbols, signatures, kind_words, synonyms, result_words,
           model_words, capability_words, postings] = v;
    (void)postings;
    // With `postings` left out of this tie, a loaded index has them empty until read_index_image
    // fills them from `items`.
    return std::tie(items, vocabulary, templates, name_words, idf, symbols, signatures, kind_words, synonyms,
                    result_words, model_words, capability_words);
  } else if constexpr (std::is_same_v<U, CapabilityWords>) {
    // Where the Model's procedures are is bound after loading.
    auto& [procedures, said, first, count] = v;
    (void)said;
    (void)first;
    (void)count;
    // A loaded record holds its initial values in the three members left out here.
    return std::tie(procedures);
  } else if constexpr (std::is_same_v<U, ProcedureWords>) {
    auto& [key, name, name_search, name_qualifiers, name_last_head, all, about, inputs, inputs_without_relations,
           outputs, outputs_without_asides, output_search, output_heads, output_quantities, output_last_heads] = v;
    return std::tie(key, name, name_search, name_qualifiers, name_last_head, all, about, inputs,
                    inputs_without_relations, outputs, outputs_without_asides, output_search, output_heads,
                    output_quantities, output_last_heads);
  } else if constexpr (std::is_same_v<U, ModelWords>) {
    // Bindings go by position, so a name here stands for whatever member the struct declares at
    // that place. The compiler checks how many there are, not their names or order; keep this list
    // in step with the struct's declaration.
    auto& [measures, measured_nouns, sized_nouns, layer_nouns, stated_values, shared_values, refused_units,
           tag_words, ambiguous_units, place_words, time_steps, stream_sections, qualified_quantities, area_sides, other_quantities, ratios,
           reversing_words, dropped_subscripts, label_nouns, place_inputs, constants, counted_nouns, choice_words,
           output_names, asked_kinds, methods, method_nouns, method_generic, way_heads, way_things, own_words, own_parts, reference_lines, context_kinds, sized_things, watercourses, materials, comparison_before,
           comparison_bounds, comparison_after, comparison_names, read_for, abbreviations, sample_nouns,
           grade_nouns, falling_words, rising_words, nominal_sizes, customary_units, layer_places, hedges,
           trailing_hedges, placeholders, tolerance_marks, range_openers, range_picks, context_words, linking_words, case_nouns, revising_words, withdrawing_words, narrowing_words,
           revising_signals, correcting_marks, apart_marks, layers_lower_first, layers_upper_first, checking_words, reporting_words,
           entry_revising_words, months, day_names, when_words,
           clock_events, meeting_events, days_from_now, year_words, making_words, part_heads, load_nouns,
           doubting_words, correction_openers, method_telling, steady_words, word_roles, pointing_words, place_nouns,
           greeting_words, way_words,
           withdrawn_asks, asked_names] = v;
    // Binding a member above does not store it: a new name must be added to this tie as well,
    // since this list is what is written and read.
    return std::tie(measures, measured_nouns, sized_nouns, layer_nouns, stated_values, shared_values, refused_units,
                    tag_words, ambiguous_units, place_words, time_steps, stream_sections, qualified_quantities, area_sides,
                    other_quantities,
                    ratios, reversing_words, dropped_subscripts, label_nouns, place_inputs, constants, counted_nouns,
                    choice_words, output_names, asked_kinds, methods, method_nouns, method_generic, way_heads, way_things, own_words, own_parts, reference_lines, context_kinds, sized_things, watercourses, materials,
                    comparison_before, comparison_bounds, comparison_after, comparison_names, read_for, abbreviations,
                    sample_nouns, grade_nouns, falling_words, rising_words, nominal_sizes, customary_units,
                    layer_places, hedges, trailing_hedges, placeholders, tolerance_marks, range_openers, range_picks, context_words, linking_words, case_nouns,
                    revising_words, withdrawing_words, narrowing_words, revising_signals, correcting_marks, apart_marks, layers_lower_first, layers_upper_first,
                    checking_words, reporting_words, entry_revising_words, months, day_names, when_words, clock_events, meeting_events, days_from_now,
                    year_words, making_words, part_heads, load_nouns, doubting_words, correction_openers,
                    method_telling, steady_words, word_roles, pointing_words, place_nouns, greeting_words, way_words,
                    withdrawn_asks, asked_names);
  } else if constexpr (std::is_same_v<U, WordRoles>) {
    auto& [words, topics, capabilities] = v;
    return std::tie(words, topics, capabilities);
  } else if constexpr (std::is_same_v<U, MethodTelling>) {
    auto& [openers, doing, wanting, asking] = v;
    return std::tie(openers, doing, wanting, asking);
  } else if constexpr (std::is_same_v<U, CustomaryUnits>) {
    auto& [rows, system_words, angle_words] = v;
    return std::tie(rows, system_words, angle_words);
  } else if constexpr (std::is_same_v<U, CustomaryUnit>) {
    auto& [words, unit, over_only] = v;
    return std::tie(words, unit, over_only);
  } else if constexpr (std::is_same_v<U, SharedValueWords>) {
    auto& [phrases, input, measure, share] = v;
    return std::tie(phrases, input, measure, share);
  } else if constexpr (std::is_same_v<U, StatedValueWords>) {
    auto& [phrase, input, value, unit, absent, first_of] = v;
    return std::tie(phrase, input, value, unit, absent, first_of);
  } else if constexpr (std::is_same_v<U, AskedKind>) {
    auto& [asking, verbs, kinds, means] = v;
    return std::tie(asking, verbs, kinds, means);
  } else if constexpr (std::is_same_v<U, MethodWords>) {
    auto& [names, capabilities, said] = v;
    return std::tie(names, capabilities, said);
  } else if constexpr (std::is_same_v<U, OutputNames>) {
    auto& [capability, output, names, lowers, normals, pieces] = v;
    return std::tie(capability, output, names, lowers, normals, pieces);
  } else if constexpr (std::is_same_v<U, StatedConstant>) {
    auto& [unit, value, words] = v;
    return std::tie(unit, value, words);
  } else if constexpr (std::is_same_v<U, SizedNouns>) {
    auto& [nouns, units, measure, after_of] = v;
    return std::tie(nouns, units, measure, after_of);
  } else if constexpr (std::is_same_v<U, LayerNouns>) {
    auto& [nouns, unit, measure] = v;
    return std::tie(nouns, unit, measure);
  } else if constexpr (std::is_same_v<U, AmbiguousUnit>) {
    auto& [name, before] = v;
    return std::tie(name, before);
  } else if constexpr (std::is_same_v<U, TimeStepWords>) {
    auto& [nouns, qualifiers, inputs] = v;
    return std::tie(nouns, qualifiers, inputs);
  } else if constexpr (std::is_same_v<U, StreamSections>) {
    auto& [pairs, controls, upstream, downstream] = v;
    return std::tie(pairs, controls, upstream, downstream);
  } else if constexpr (std::is_same_v<U, StreamSections::Pair>) {
    auto& [capability, upstream, downstream] = v;
    return std::tie(capability, upstream, downstream);
  } else if constexpr (std::is_same_v<U, QualifiedQuantity>) {
    auto& [quantity, qualifier, other, one_way] = v;
    return std::tie(quantity, qualifier, other, one_way);
  } else if constexpr (std::is_same_v<U, RatioWords>) {
    auto& [inputs, not_inputs, run_first_meaning, run_first_words] = v;
    return std::tie(inputs, not_inputs, run_first_meaning, run_first_words);
  } else if constexpr (std::is_same_v<U, ChoiceWords>) {
    auto& [input, choice, words] = v;
    return std::tie(input, choice, words);
  } else if constexpr (std::is_same_v<U, DroppedSubscript>) {
    auto& [after, letters] = v;
    return std::tie(after, letters);
  } else if constexpr (std::is_same_v<U, IndexItem>) {
    auto& [key, name, topic, word_fields, snippets, method, kind] = v;
    return std::tie(key, name, topic, word_fields, snippets, method, kind);
  } else if constexpr (std::is_same_v<U, WordField>) {
    auto& [weight, words] = v;
    return std::tie(weight, words);
  } else if constexpr (std::is_same_v<U, NameWords>) {
    auto& [words, idf_total] = v;
    return std::tie(words, idf_total);
  } else if constexpr (std::is_same_v<U, FormTemplate>) {
    auto& [tokens, unit_marks, outcome, key, inputs, target] = v;
    return std::tie(tokens, unit_marks, outcome, key, inputs, target);
  } else if constexpr (std::is_same_v<U, Token>) {
    // A table's cell and a word that is no unit are marks of one question
    // only: the index keeps none.
    auto& [lower, text, number, after_space, after_line, kind, word, pieces, unit, not_unit, also, label, in_table] = v;
    // `not_unit` and `in_table` are bound above but not stored, so a loaded token has them at
    // their initial values.
    return std::tie(lower, text, number, after_space, after_line, kind, word, pieces, unit, also, label);
  } else if constexpr (std::is_same_v<U, WordForm>) {
    auto& [bare, normal] = v;
    return std::tie(bare, normal);
  } else if constexpr (std::is_same_v<U, TemplateInput>) {
    auto& [symbol, source] = v;
    return std::tie(symbol, source);
  } else if constexpr (std::is_same_v<U, SlotSource>) {
    auto& [form, token] = v;
    return std::tie(form, token);
  } else if constexpr (std::is_same_v<U, FixedSource>) {
    auto& [value] = v;
    return std::tie(value);
  } else {
    // A type that no branch of put or get handles ends up here, and the build stops if it is not
    // ValueForm. This also catches a member of a plain type the image has no form for, such as an
    // int.
    static_assert(std::is_same_v<U, ValueForm>, "a record of the index without its member list");
    auto& [kind, integer, unit, negated, index, brackets] = v;
    return std::tie(kind, integer, unit, negated, index, brackets);
  }
}

// One past the last value of each enumeration in the index.
constexpr unsigned enum_end(TokenKind) { return static_cast<unsigned>(TokenKind::Punct) + 1; }
// The reader refuses any number from this bound on. A value added after the one named here must
// take its place, or images that hold the new value will not load.
constexpr unsigned enum_end(ValueForm::Kind) { return static_cast<unsigned>(ValueForm::Kind::ListText) + 1; }

// The kinds of an index item are static texts; a loaded item points at these.
constexpr std::array<std::string_view, 2> ITEM_KINDS = {"procedure", "formula"};

// These traits tell put and get which container they hold: the primary template says no and the
// partial specialization says yes for a match.
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_pair : std::false_type {};
template <class A, class B>
struct is_pair<std::pair<A, B>> : std::true_type {};
template <class T>
struct is_set : std::false_type {};
// Hash and equality are left open so that a set with its own hasher still counts as a set.
template <class K, class H, class E>
struct is_set<std::unordered_set<K, H, E>> : std::true_type {};
template <class T>
struct is_map : std::false_type {};
template <class K, class V, class H, class E>
struct is_map<std::unordered_map<K, V, H, E>> : std::true_type {};
template <class T>
struct is_variant : std::false_type {};
template <class... T>
struct is_variant<std::variant<T...>> : std::true_type {};

// Appends values to `bytes` with no padding and no type marks except for the alternative of a
// variant and the type of a Json value. The bytes can therefore be read only by code that asks for
// the same types in the same order.
class ImageWriter {
 public:
  std::string bytes;

  void u8(unsigned v) { bytes.push_back(static_cast<char>(v)); }
  void u32(std::uint32_t v) {
    // The lowest byte goes first on every machine: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) u8((v >> (8 * i)) & 0xFF);
  }
  void u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) u8((v >> (8 * i)) & 0xFF);
  }
  void text(std::string_view s) {
    // The length comes first, in four bytes, and no terminator follows: "abc" takes seven bytes,
    // 03 00 00 00 and then the letters. The text may hold zero bytes.
    u32(static_cast<std::uint32_t>(s.size()));
    bytes.append(s);
  }

  template <class T>
  void put(const T& v) {
    // The types are compared exactly, with no conversions, so each stored type needs a branch here
    // and a matching one in ImageReader::get.
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
      text(v);
    } else if constexpr (std::is_same_v<T, bool>) {
      u8(v ? 1 : 0);
    } else if constexpr (std::is_enum_v<T>) {
      u8(static_cast<unsigned>(v));
    } else if constexpr (std::is_same_v<T, float>) {
      // The bit pattern is stored, not a decimal text, so the value comes back exactly, negative
      // zero included.
      u32(std::bit_cast<std::uint32_t>(v));
    } else if constexpr (std::is_same_v<T, double>) {
      u64(std::bit_cast<std::uint64_t>(v));
    } else if constexpr (std::is_same_v<T, std::size_t>) {
      // Eight bytes whatever the width of std::size_t on the machine that writes.
      u64(v);
    } else if constexpr (std::is_same_v<T, Json>) {
      json(v);
    } else if constexpr (is_vector<T>::value) {
      u32(static_cast<std::uint32_t>(v.size()));
      // Elements of a const std::vector<bool> come out as plain bools and take the bool branch
      // above; only the reader needs a separate case for that vector.
      for (const auto& e : v) put(e);
    } else if constexpr (is_set<T>::value || is_map<T>::value) {
      // Key order, not the hash order of this process.
      std::vector<const typename T::value_type*> sorted;
      // Pointers are sorted rather than elements, so no key or value is copied.
      sorted.reserve(v.size());
      for (const auto& e : v) sorted.push_back(&e);
      // Keys in a set or map are unique, so this order is the only one possible and equal contents
      // give equal bytes.
      std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) {
        if constexpr (is_map<T>::value) {
          return a->first < b->first;
        } else {
          return *a < *b;
        }
      });
      u32(static_cast<std::uint32_t>(sorted.size()));
      // A map's element is a std::pair and goes through the pair branch, key first and then value.
      for (const auto* e : sorted) put(*e);
    } else if constexpr (is_pair<T>::value) {
      put(v.first);
      put(v.second);
    } else if constexpr (is_optional<T>::value) {
      // An absent value takes one zero byte, and nothing follows it.
      u8(v ? 1 : 0);
      if (v) put(*v);
    } else if constexpr (is_variant<T>::value) {
      u8(static_cast<unsigned>(v.index()));
      std::visit([this](const auto& alternative) { this->put(alternative); }, v);
    } else {
      // The fold over the comma runs from left to right, which fixes the order of the members in
      // the image.
      std::apply([this](const auto&... member) { (this->put(member), ...); }, fields(v));
    }
  }

 private:
  void json(const Json& v) {
    // The type's number is part of the layout, so renumbering Json::Type calls for a new magic.
    u8(static_cast<unsigned>(v.type()));
    switch (v.type()) {
      case Json::Type::Null:
        break;
      case Json::Type::Bool:
        u8(v.as_bool() ? 1 : 0);
        break;
      case Json::Type::Number:
        // A number is stored as its text, which spares it a conversion to binary and back.
        text(v.number_text());
        break;
      case Json::Type::String:
        text(v.as_string());
        break;
      case Json::Type::Array:
        put(v.items());
        break;
      case Json::Type::Object:
        // Members are stored in the order the object holds them, unlike the maps above, which are
        // sorted.
        put(v.members());
        break;
    }
  }
};

// Every read checks the bytes left; the first that fails marks the image
// broken and later reads give empty values.
class ImageReader {
 public:
  // The span is kept, not copied, so the bytes must outlive the reader.
  explicit ImageReader(std::span<const unsigned char> bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  // An image can read without failure and still be too long, so the caller has to ask this as well
  // as ok().
  bool at_end() const { return at_ == bytes_.size(); }

  unsigned u8() {
    if (!take(1)) return 0;
    // take() has already moved past the byte, hence the step back by one.
    return bytes_[at_ - 1];
  }
  std::uint32_t u32() { return little_endian<std::uint32_t>(); }
  std::uint64_t u64() { return little_endian<std::uint64_t>(); }
  std::string_view text() {
    const std::uint32_t n = u32();
    if (!take(n)) return {};
    // The view points into the image; a value that outlives the image must copy it.
    return std::string_view(reinterpret_cast<const char*>(bytes_.data()) + at_ - n, n);
  }
  // A count of elements, each at least one byte long.
  std::size_t count() {
    const std::uint32_t n = u32();
    // With 10 bytes left, a count of 11 cannot be true. Refusing it here keeps a damaged count
    // from making resize or reserve ask for a huge amount of memory.
    if (n > bytes_.size() - at_) fail();
    return ok_ ? n : 0;
  }
  void fail() { ok_ = false; }

  // Mirrors ImageWriter::put branch by branch. After a failure it may leave `v` partly filled, so
  // the value must not be used unless ok() still holds.
  template <class T>
  void get(T& v) {
    if constexpr (std::is_same_v<T, std::string>) {
      v = text();
    } else if constexpr (std::is_same_v<T, std::string_view>) {
      const std::string_view read = text();
      // The member is a view and would dangle once the image's bytes are gone, so it is pointed at
      // the equal text in ITEM_KINDS. A text that is not in that list breaks the image.
      const auto known = std::find(ITEM_KINDS.begin(), ITEM_KINDS.end(), read);
      if (known == ITEM_KINDS.end()) return fail();
      v = *known;
    } else if constexpr (std::is_same_v<T, bool>) {
      const unsigned b = u8();
      if (b > 1) return fail();
      v = b == 1;
    } else if constexpr (std::is_enum_v<T>) {
      const unsigned e = u8();
      // T{} only chooses the overload of enum_end; its value is not used. The test comes before
      // the cast so that no value outside the enumeration gets into the index.
      if (e >= enum_end(T{})) return fail();
      v = static_cast<T>(e);
    } else if constexpr (std::is_same_v<T, float>) {
      v = std::bit_cast<float>(u32());
    } else if constexpr (std::is_same_v<T, double>) {
      v = std::bit_cast<double>(u64());
    } else if constexpr (std::is_same_v<T, std::size_t>) {
      v = u64();
    } else if constexpr (std::is_same_v<T, Json>) {
      json(v, 0);
    } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
      // Elements of std::vector<bool> are proxies that cannot bind to a bool&, so each is read
      // into a local first. This case must stay ahead of the general vector case, which would
      // match it too.
      v.resize(count());
      for (std::size_t i = 0; i < v.size(); ++i) {
        bool b = false;
        get(b);
        v[i] = b;
      }
    } else if constexpr (is_vector<T>::value) {
      v.resize(count());
      for (auto& e : v) get(e);
    } else if constexpr (is_set<T>::value) {
      const std::size_t n = count();
      v.reserve(n);
      // Stopping at the first failure matters here: a large count would otherwise go on trying to
      // insert empty values.
      for (std::size_t i = 0; i < n && ok_; ++i) {
        typename T::value_type e;
        get(e);
        // The writer takes its keys from a set, so a key met twice shows that the image is
        // damaged.
        if (!v.insert(std::move(e)).second) fail();
      }
    } else if constexpr (is_map<T>::value) {
      const std::size_t n = count();
      v.reserve(n);
      for (std::size_t i = 0; i < n && ok_; ++i) {
        // The map's own value_type has a const key, which could not be read into; hence a pair
        // with a plain key.
        std::pair<typename T::key_type, typename T::mapped_type> e;
        get(e);
        if (!v.insert(std::move(e)).second) fail();
      }
    } else if constexpr (is_pair<T>::value) {
      get(v.first);
      get(v.second);
    } else if constexpr (is_optional<T>::value) {
      const unsigned present = u8();
      if (present > 1) return fail();
      if (present == 0) {
        v.reset();
      } else {
        get(v.emplace());
      }
    } else if constexpr (is_variant<T>::value) {
      // The index byte is read once, before the call, and then compared with each alternative's
      // number.
      get_alternative(v, u8(), std::make_index_sequence<std::variant_size_v<T>>{});
    } else {
      std::apply([this](auto&... member) { (this->get(member), ...); }, fields(v));
    }
  }

 private:
  template <class U>
  U little_endian() {
    if (!take(sizeof(U))) return 0;
    // take() has moved the position already, so the number starts sizeof(U) bytes back.
    const unsigned char* at = bytes_.data() + at_ - sizeof(U);
    U v = 0;
    if constexpr (std::endian::native == std::endian::little) {
      // A number may start at any offset, as texts of any length come before it; memcpy reads it
      // without needing alignment.
      std::memcpy(&v, at, sizeof(U));
    } else {
      // Goes from the last byte to the first: 04 03 02 01 gives 0x01, 0x0102, 0x010203 and then
      // 0x01020304.
      for (std::size_t i = sizeof(U); i-- > 0;) v = static_cast<U>((v << 8) | at[i]);
    }
    return v;
  }

  // All reads pass through here. The position moves only on success, so it stays within the span
  // and the subtraction cannot wrap; adding `n` to the position instead could overflow. Once the
  // image is broken, even a read of zero bytes fails.
  bool take(std::size_t n) {
    if (!ok_ || n > bytes_.size() - at_) {
      ok_ = false;
      return false;
    }
    at_ += n;
    return true;
  }

  // Turns an index known only at run time into the compile-time one that emplace needs. The fold
  // compares it with each position and at most one matches: index 1 makes the second alternative
  // and reads into it.
  template <class V, std::size_t... I>
  void get_alternative(V& v, unsigned index, std::index_sequence<I...>) {
    if (index >= sizeof...(I)) return fail();
    ((index == I ? get(v.template emplace<I>()) : void()), ...);
  }

  void json(Json& v, unsigned depth) {
    // The outermost value has depth 0, so 128 levels are read and the next one fails. The bound
    // keeps a damaged image from exhausting the stack, since each level is a recursive call.
    if (depth >= JSON_DEPTH_LIMIT) return fail();
    switch (u8()) {
      case static_cast<unsigned>(Json::Type::Null):
        v = Json();
        return;
      case static_cast<unsigned>(Json::Type::Bool): {
        bool b = false;
        get(b);
        v = Json(b);
        return;
      }
      case static_cast<unsigned>(Json::Type::Number): {
        const std::string_view number = text();
        // The text is checked before Json::number gets it, since a damaged image can hold any
        // bytes here.
        if (!Json::is_number_text(number)) return fail();
        v = Json::number(std::string(number));
        return;
      }
      case static_cast<unsigned>(Json::Type::String):
        v = Json(text());
        return;
      case static_cast<unsigned>(Json::Type::Array): {
        v = Json::array();
        std::vector<Json>& items = v.items();
        // The array is sized first and its elements are then read in place, one level deeper than
        // the array itself.
        items.resize(count());
        for (Json& item : items) json(item, depth + 1);
        return;
      }
      case static_cast<unsigned>(Json::Type::Object): {
        v = Json::object();
        Json::Members& members = v.members();
        members.resize(count());
        for (auto& [key, value] : members) {
          get(key);
          json(value, depth + 1);
        }
        return;
      }
      default:
        return fail();
    }
  }

  std::span<const unsigned char> bytes_;
  std::size_t at_ = 0;
  // Goes from true to false and is not set back, so one test at the end covers all the reads
  // before it.
  bool ok_ = true;
};

}  // namespace

// Puts out eight bytes of magic and eight of fingerprint, so the index itself starts at byte 16.
// read_index_image must be given the same fingerprint to accept the result.
std::string write_index_image(const CapabilityIndex& index, std::uint64_t fingerprint) {
  ImageWriter out;
  out.bytes.append(IMAGE_MAGIC.data(), IMAGE_MAGIC.size());
  out.u64(fingerprint);
  out.put(index);
  // `bytes` is a member of a local, not a local itself, so without the move the return would copy
  // the whole image.
  return std::move(out.bytes);
}

// Gives nullopt for any image it cannot accept and does not say why; a partly read index is
// dropped, not returned.
std::optional<CapabilityIndex> read_index_image(std::span<const unsigned char> bytes, std::uint64_t fingerprint) {
  // The size is tested first because memcmp reads all eight bytes of the magic.
  if (bytes.size() < IMAGE_MAGIC.size() ||
      std::memcmp(bytes.data(), IMAGE_MAGIC.data(), IMAGE_MAGIC.size()) != 0) {
    return std::nullopt;
  }
  ImageReader in(bytes.subspan(IMAGE_MAGIC.size()));
  // The order matters: u64() must run before ok() can tell whether it succeeded. A cut-off
  // fingerprint reads as 0 and would match a fingerprint of 0, so equality alone is not enough.
  if (in.u64() != fingerprint || !in.ok()) return std::nullopt;
  CapabilityIndex index;
  in.get(index);
  // Bytes left over mean that the image does not have the layout that was just read, even if each
  // read succeeded.
  if (!in.ok() || !in.at_end()) return std::nullopt;
  // The words of the output names are read by a name's position.
  const auto fits = [](const OutputNames& row) {
    // With three names, each of the other lists must have three entries too. The reader takes each
    // list by its own count, so a difference between them would not show before this test.
    const std::size_t n = row.names.size();
    return row.lowers.size() == n && row.normals.size() == n && row.pieces.size() == n;
  };
  const std::vector<OutputNames>& rows = index.model_words.output_names;
  if (!std::all_of(rows.begin(), rows.end(), fits)) return std::nullopt;
  // Must come after the items are read, and only accepted images get this far, so no postings are
  // made for one that is refused.
  index.postings = word_postings(index.items);
  return index;
}

}  // namespace qv
