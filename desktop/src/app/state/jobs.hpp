#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app_state.hpp"

namespace desktop {

struct ComputeJob {
  std::shared_ptr<ResultChannel> sender;
  CapabilityForm form;
  const ModelEntry* model = nullptr;
  std::shared_ptr<AppHost> context;
  std::uint64_t generation = 0;
  bool dark = false;
  std::uint64_t page_serial = 0;
};

struct RerenderJob {
  std::shared_ptr<ResultChannel> sender;
  std::vector<RenderedFigure> figures;
  std::shared_ptr<AppHost> context;
  std::uint64_t generation = 0;
  bool dark = false;
  std::uint64_t page_serial = 0;
  std::uint64_t figures_mark = 0;
};

// Raises the generation, marks the page busy and hands a copy of its form to
// a compute worker; nothing unless a capability page is shown.
void start_compute(DesktopApp& app);

// Switches the theme; re-renders the page's figures when they were drawn for
// the other theme.
void switch_theme(DesktopApp& app);

void run_compute_job(ComputeJob job);
void rerender_figures_job(RerenderJob job);

// Parses the model data and builds the search index in the background.
void warm_up_engine();

}  // namespace desktop
