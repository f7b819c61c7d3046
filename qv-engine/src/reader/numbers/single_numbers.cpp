#include "qv/reader/single_numbers.hpp"

#include "context_values.hpp"
#include "free_inputs.hpp"
#include "number_assignment.hpp"
#include "number_scores.hpp"
#include "number_values.hpp"
#include "number_words.hpp"
#include "ordered_runs.hpp"
#include "respectively.hpp"
#include "stated_numbers.hpp"

namespace qv {

namespace {

// The passes in the order they run. The words of a number are read before
// any input is scored, the scores are complete before the assignment, and
// the values are written once nothing more is placed or held back.
constexpr NumberPass NUMBER_PASSES[] = {
    // The numbers and what their words say of them.
    collect_stated_numbers,
    refuse_split_numbers,
    own_compound_nouns,
    read_of_nouns,
    release_origin_zeros,
    read_greek_symbols,
    collect_free_inputs,
    read_qualifier_words,
    read_measured_nouns,
    read_reference_lines,
    read_of_named,
    // Their candidates.
    mark_written_sides,
    judge_fits,
    hold_record_lengths,
    score_windows,
    hold_story_sentences,
    favour_label_ordinals,
    favour_only_taker,
    place_ordered_runs,
    hold_end_values,
    place_paired_values,
    favour_named_phrases,
    favour_symbols_before,
    favour_asked_station,
    pair_respectively,
    mark_repeated_values,
    // The pairs.
    assign_numbers,
    place_linked_members,
    place_lone_number,
    place_by_elimination,
    place_from_to_places,
    place_stream_sections,
    free_wordless_optionals,
    merge_repeated_values,
    // What speaks against them, the values, and what is left over.
    drop_absent_zeros,
    drop_stated_constants,
    hold_rivals,
    unplace_origin_zeros,
    write_values,
    drop_describing_values,
    set_aside_record_lengths,
    set_aside_context_values,
    set_aside_story_values,
    count_unread,
};

}  // namespace

void place_single_numbers(ReadingState& state) {
  NumberReading numbers(state);
  for (const NumberPass pass : NUMBER_PASSES) pass(numbers);
}

}  // namespace qv
