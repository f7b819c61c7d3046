#include "fonts.hpp"

#include <imgui.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// What the start-up paid before the atlas was baked: rasterising every
// glyph of the six fonts.
void BM_FontAtlasRasterise(benchmark::State& state) {
  for (auto _ : state) {
    ImFontAtlas atlas;
    desktop::rasterise_font_atlas(atlas);
    benchmark::DoNotOptimize(atlas.TexPixelsAlpha8);
  }
}
BENCHMARK(BM_FontAtlasRasterise)->Unit(benchmark::kMillisecond);

// What it pays now: the baked atlas loaded.
void BM_FontAtlasLoadBaked(benchmark::State& state) {
  for (auto _ : state) {
    ImFontAtlas atlas;
    if (!desktop::load_font_atlas(atlas, desktop::baked_font_atlas())) state.SkipWithError("no baked atlas");
    benchmark::DoNotOptimize(atlas.TexPixelsAlpha8);
  }
}
BENCHMARK(BM_FontAtlasLoadBaked)->Unit(benchmark::kMillisecond);

// The whole install in a fresh context (the glyph ranges read from the
// documents, then the load) and the pixels the window uploads: the atlas's
// own coverage, one byte a pixel, or the RGBA copy the toolkit's backend
// would make of it.
void BM_FontAtlasInstallAndTexture(benchmark::State& state, bool rgba) {
  for (auto _ : state) {
    ImGuiContext* context = ImGui::CreateContext();
    desktop::install_fonts(*context);
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    if (rgba)
      ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    else
      ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    benchmark::DoNotOptimize(pixels);
    ImGui::DestroyContext(context);
  }
}
BENCHMARK_CAPTURE(BM_FontAtlasInstallAndTexture, coverage, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FontAtlasInstallAndTexture, rgba, true)->Unit(benchmark::kMillisecond);

}  // namespace
