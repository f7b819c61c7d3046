/*
 * Draws the search box with its list of hits, and an overview of the model index in the list's
 * place while the search text is blank. Each frame search_box_ui runs the search, lets
 * follow_page_shown move the selection if another page was opened, applies the keys through
 * search_keys_action, and then draws the rows. The selection lives in the app state as an index
 * into the hits, and an index past their end counts as no selection. Keys and clicks both open a
 * page through open_capability and then hand the keyboard back to the search field.
 */
#include "search_panel.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <set>
#include <string>

#include "model_index.hpp"
#include "open_capability.hpp"
#include "pages.hpp"
#include "ui/ui.hpp"

namespace desktop {

namespace {

ui::Text coloured(ImU32 colour) {
  ui::Text style;
  style.colour = colour;
  return style;
}

// The repeat flag is on, so a held arrow key keeps moving the selection.
bool key_pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), true); }

// The sections only note what was clicked; the page is changed after the loop, so every section of
// a frame is drawn against the same current page. The reveal request is taken out of the app state
// first and so serves one frame.
void overview_ui(DesktopApp& app, const Palette& palette) {
  const Picked reveal = app.reveal;
  app.reveal.reset();
  Picked current;
  if (const CapabilityPage* page = app.capability_page()) current = CapabilityRef{OWN_MODEL_ID, page->key};
  std::optional<std::string> open_model;
  Picked picked;
  // Several records can share a field; the set gives each field one section, at the place of its
  // first record.
  std::set<std::string> seen;
  for (const IndexModel& record : model_index())
    if (seen.insert(record.field).second)
      model_overview_section(record.field, reveal, current, palette.weak, open_model, picked);
  if (picked) {
    open_capability(app, picked->first, picked->second, true);
    // Opened from the panel, so already in view.
    app.reveal.reset();
    keyboard_to_form(app, false);
  }
  if (open_model) {
    app.page = ModelPage{*open_model};
    app.scroll_to_top = true;
    app.give_keyboard_to("ask");
  }
}

}  // namespace

// With 3 hits and nothing selected, Down gives 0, further presses give 1 and 2, and then it stays
// at 2: the selection does not wrap. The press that selects the first hit does not also move on
// from it.
SearchKeyAction search_keys_action(std::uint64_t& selected, std::size_t hits, const SearchKeys& keys) {
  SearchKeyAction action;
  if (keys.focused) {
    if (selected >= hits) {
      if ((keys.down || keys.up) && hits > 0) selected = 0;
    } else {
      if (keys.down && selected + 1 < hits) ++selected;
      if (keys.up && selected > 0) --selected;
    }
    action.clear = keys.escape;
  }
  // Enter counts only in the frame in which the field gave up the keyboard, so an Enter pressed
  // elsewhere opens nothing. The bound also rules out NO_HIT and an empty list.
  if (keys.lost_focus && keys.enter && selected < hits) action.open = std::size_t(selected);
  return action;
}

// Pages are told apart by serial, with 0 for a page of no capability. While the serial stays the
// same the function returns early, which leaves the user's own arrow moves alone.
void follow_page_shown(DesktopApp& app, const std::vector<SearchEntry>& hits) {
  const CapabilityPage* page = app.capability_page();
  const std::uint64_t shown = page != nullptr ? page->serial : 0;
  if (shown == app.hit_page) return;
  app.hit_page = shown;
  app.selected_hit = NO_HIT;
  if (page == nullptr) return;
  const std::string_view model_id = page->model != nullptr ? std::string_view(page->model->id) : OWN_MODEL_ID;
  for (std::size_t i = 0; i < hits.size(); ++i)
    if (hits[i].model_id == model_id && hits[i].key == page->key) app.selected_hit = i;
}

// A channel of 200 becomes 44 in dark mode (200 * 0.22 + 0.5 = 44.5, cut down) and 20 in light
// mode.
ImU32 hit_fill(ImU32 accent, bool dark) {
  const float factor = dark ? 0.22f : 0.10f;
  std::uint8_t channels[4];
  for (int k = 0; k < 4; ++k) {
    const float scaled = float((accent >> (8 * k)) & 0xFF) * factor + 0.5f;
    channels[k] = std::uint8_t(std::clamp(scaled, 0.0f, 255.0f));
  }
  // The scaled accent is premultiplied; drawn as it is, its alpha would
  // darken it twice.
  return ImGui::ColorConvertFloat4ToU32(straight_alpha({channels[0], channels[1], channels[2], channels[3]}));
}

void search_box_ui(DesktopApp& app, const Palette& palette) {
  const bool focus = app.focus_search;
  app.focus_search = false;
  if (app.give_keyboard && app.give_keyboard->id == "search")
    ui::give_field("search", app.search, app.give_keyboard->select_all);
  const ui::FieldResult field =
      ui::text_field("search", &app.search, "Search this model  (Ctrl+K)", ui::avail_width(), ImVec2(8, 5), focus);
  SearchKeys keys;
  keys.lost_focus = field.lost_focus;
  // On the frame that ends the editing the field is no longer active, yet the Escape that ended it
  // must still count.
  keys.focused = ImGui::IsItemActive() || field.lost_focus;
  // Typing selects the first hit, so Enter opens it at once. This comes before follow_page_shown,
  // whose choice wins when the page has changed too.
  if (field.changed) app.selected_hit = 0;
  const std::vector<SearchEntry> hits = search_this_model(app.search, SEARCH_PANEL_LIMIT);
  follow_page_shown(app, hits);
  keys.down = key_pressed(ImGuiKey_DownArrow);
  keys.up = key_pressed(ImGuiKey_UpArrow);
  keys.escape = key_pressed(ImGuiKey_Escape);
  keys.enter = ui::enter_pressed();
  const SearchKeyAction action = search_keys_action(app.selected_hit, hits.size(), keys);
  // Escape has already put back the text the field started with.
  if (action.clear) app.search.clear();
  if (action.open) {
    const SearchEntry& hit = hits[*action.open];
    open_capability(app, hit.model_id, std::string(hit.key), true);
    // The search box keeps the keyboard, to go on choosing or searching.
    app.give_keyboard_to("search");
  }
  ui::space(6);
  ImGui::BeginChild("##search_hits");
  search_results_ui(app, palette, hits);
  ImGui::EndChild();
}

void search_results_ui(DesktopApp& app, const Palette& palette, const std::vector<SearchEntry>& hits) {
  if (trim_unicode(app.search).empty()) {
    overview_ui(app, palette);
    return;
  }
  if (hits.empty()) {
    ui::label("Nothing matches. Try fewer or shorter words.", coloured(palette.weak));
    return;
  }
  // Acted on after the loop, as the rows still compare themselves with the page shown.
  std::optional<std::size_t> clicked;
  // The page shown is filled, as in the overview; the hit Enter opens is
  // outlined, so that the first hit of a search does not look like the page
  // shown.
  const CapabilityPage* shown = app.capability_page();
  const std::string_view shown_model = shown && shown->model ? std::string_view(shown->model->id) : OWN_MODEL_ID;
  ImGui::PushID("hits");
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const bool selected = i == app.selected_hit;
    const bool open = shown != nullptr && hits[i].model_id == shown_model && hits[i].key == shown->key;
    const ImU32 fill = open ? hit_fill(palette.accent, app.dark) : 0;
    ui::begin_card(fill, 0, 0, 6, ImVec2(8, 5));
    search_result_row_ui(hits[i], palette.text, palette.weak);
    ui::end_card();
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    if (selected) {
      ImGui::GetWindowDrawList()->AddRect(ImVec2(min.x + 1, min.y + 1), ImVec2(max.x - 1, max.y - 1), palette.accent, 6,
                                          0, 2.0f);
      ui::record("cursor", hits[i].name, palette.accent);
    }
    // Goes back to the card's corner to lay an invisible button over the whole card. Its size is
    // kept to at least 1 because ImGui does not accept a zero-sized one.
    ImGui::SetCursorScreenPos(min);
    // The buttons share one label, so the row index keeps their ids apart.
    ImGui::PushID(int(i));
    if (ImGui::InvisibleButton("##hit", ImVec2(std::max(max.x - min.x, 1.0f), std::max(max.y - min.y, 1.0f))))
      clicked = i;
    ImGui::PopID();
    ui::record("hit", hits[i].name, fill);
    if (selected && hits.size() > 1) {
      ImGui::ScrollToItem(ImGuiScrollFlags_KeepVisibleEdgeY);
      ui::record("scrolled to", hits[i].name);
    }
  }
  ImGui::PopID();
  if (clicked) {
    open_capability(app, hits[*clicked].model_id, hits[*clicked].key, true);
    app.give_keyboard_to("search");
  }
}

void search_result_row_ui(const SearchEntry& entry, ImU32 text, ImU32 weak) {
  ui::label(entry.name, coloured(text));
  ui::label(entry.model_name + " \xC2\xB7 " + entry.topic, coloured(weak));
}

}  // namespace desktop
