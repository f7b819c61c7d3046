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

// Moves the selection within the hits and says what the keys ask for.
SearchKeyAction search_keys_action(std::uint64_t& selected, std::size_t hits, const SearchKeys& keys);

// The selected row's fill: the accent scaled by 0.22 (dark) or 0.10 (light),
// alpha included, as straight alpha.
ImU32 hit_fill(ImU32 accent, bool dark);

void search_box_ui(DesktopApp& app, const Palette& palette);
void search_results_ui(DesktopApp& app, const Palette& palette, const std::vector<SearchEntry>& hits);
void search_result_row_ui(const SearchEntry& entry, ImU32 text, ImU32 weak);

}  // namespace desktop
