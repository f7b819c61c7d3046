#pragma once

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "app_state.hpp"
#include "search.hpp"
#include "theme.hpp"

namespace desktop {

inline constexpr std::size_t SEARCH_PANEL_LIMIT = 60;
// The selection when no hit is the page shown.
inline constexpr std::uint64_t NO_HIT = UINT64_MAX;

// The keys the search field saw this frame.
struct SearchKeys {
  bool focused = false;     // the field had the keyboard focus
  bool lost_focus = false;  // and gave it up this frame
  bool down = false;
  bool up = false;
  bool escape = false;
  bool enter = false;
};

struct SearchKeyAction {
  bool clear = false;
  std::optional<std::size_t> open;  // the hit to open
};

// Moves the selection within the hits and says what the keys ask for; an
// arrow with no hit selected selects the first.
SearchKeyAction search_keys_action(std::uint64_t& selected, std::size_t hits, const SearchKeys& keys);

// Selects the hit of the page shown (none for a page of no capability, or
// one the hits do not list) when another page has been shown since the last
// call: the highlight follows a page opened from a hit, a question or Home.
void follow_page_shown(DesktopApp& app, const std::vector<SearchEntry>& hits);

// The fill of the row of the page shown: the accent scaled by 0.22 (dark) or
// 0.10 (light), alpha included, as straight alpha. The selected row, which
// Enter opens, is outlined in the accent.
ImU32 hit_fill(ImU32 accent, bool dark);

void search_box_ui(DesktopApp& app, const Palette& palette);
void search_results_ui(DesktopApp& app, const Palette& palette, const std::vector<SearchEntry>& hits);
void search_result_row_ui(const SearchEntry& entry, ImU32 text, ImU32 weak);

}  // namespace desktop
