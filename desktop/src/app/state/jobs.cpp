#include "jobs.hpp"

#include <utility>

#include "civil/model_instance.hpp"
#include "civil/question_index.hpp"
#include "theme.hpp"

namespace desktop {

void start_compute(DesktopApp& app) {
  CapabilityPage* page = app.capability_page();
  if (page == nullptr) return;
  ++app.generation;
  page->busy = true;
  ComputeJob job{app.channel, page->form, page->model, app.host, app.generation, app.dark, page->serial};
  app.launcher->launch([job = std::move(job)]() mutable { run_compute_job(std::move(job)); });
}

void run_compute_job(ComputeJob job) {
  auto [outcome, request] = compute_outcome(*job.model, job.form);
  std::vector<RenderedFigure> figures;
  if (outcome.answered) figures = compute_figures(job.model->model, request, job.dark, 2.0f);
  job.sender->send(Computed{std::move(outcome), std::move(figures), job.generation, job.dark, job.page_serial});
  job.context->repaint();
}

void rerender_figures_job(RerenderJob job) {
  for (RenderedFigure& figure : job.figures) {
    std::optional<FigureImage> image = render_svg_figure(figure.svg, job.dark, 2.0f);
    figure.image = image ? std::make_shared<const FigureImage>(std::move(*image)) : nullptr;
  }
  job.sender->send(Refigured{std::move(job.figures), job.generation, job.dark, job.page_serial, job.figures_mark});
  job.context->repaint();
}

void switch_theme(DesktopApp& app) {
  app.dark = !app.dark;
  apply_theme(app.dark);
  CapabilityPage* page = app.capability_page();
  if (page == nullptr || page->figures.empty() || page->figures_dark == app.dark) return;
  RerenderJob job{app.channel, {}, app.host, app.generation, app.dark, page->serial, page->figures_mark};
  for (const FigureView& view : page->figures) job.figures.push_back(view.figure);
  app.host->spawn([job = std::move(job)]() mutable { rerender_figures_job(std::move(job)); });
}

void warm_up_engine() {
  civil::ensure_model_loaded();
  // Its lasting effect is the capability index in the engine's cache.
  (void)civil::search_capabilities("energy", 1);
}

}  // namespace desktop
