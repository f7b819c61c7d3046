/*
 * Renders small SVG texts and checks the result byte by byte: image size, straight alpha, clear
 * colour, dark palette, fonts and reduced levels. The helpers build a document whose user units
 * equal pixels at scale 1, so a test can draw a shape and then probe the same coordinates. Pixels
 * are rows of four bytes, red, green, blue and alpha, with no padding. The last test follows
 * figures from a JSON list through rendering to textures, using a maker that records what it is
 * asked for and counts the textures still alive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "figure_render.hpp"
#include "qv/base/json.hpp"

using desktop::FigureImage;
using desktop::render_svg_figure;

namespace {

// The size is written both as width and height and as the viewBox, so one user unit is one pixel
// at scale 1, and at scale 2 the point (50, 50) lands on (100, 100).
std::string document(const std::string& body, int width = 520, int height = 340) {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + std::to_string(width) + R"(" height=")" +
         std::to_string(height) + R"(" viewBox="0 0 )" + std::to_string(width) + " " + std::to_string(height) +
         R"(">)" + body + "</svg>";
}

// Four narrow letters make the font visible in the width alone: a proportional face sets them
// close together, a monospaced one gives each a full cell.
std::string text_figure(const std::string& family) {
  return document(R"(<text x="10" y="100" font-size="40" font-family=")" + family + R"(">iiii</text>)");
}

// The rightmost column with any ink, or -1.
int right_edge(const FigureImage& image) {
  int edge = -1;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      // The fourth byte is alpha, so ink of any colour counts. The maximum is needed because a
      // lower row may end further left than one above it.
      if (image.pixels[(std::size_t(y) * image.width + x) * 4 + 3] != 0) edge = std::max(edge, int(x));
    }
  }
  return edge;
}

// Points into the image's own buffer, so the image must outlive the pointer, and x and y must be
// inside it. In a 520 pixel wide image (100, 100) starts at byte (100 * 520 + 100) * 4 = 208400.
const std::uint8_t* pixel(const FigureImage& image, std::uint32_t x, std::uint32_t y) {
  return &image.pixels[(std::size_t(y) * image.width + x) * 4];
}

// Each texture keeps a bare pointer to its maker and lowers the count through it when destroyed,
// so the maker must outlive the textures it made.
class RecordingMaker : public desktop::FigureTextureMaker {
 public:
  struct Made {
    std::string name;
    std::uint32_t width, height;
  };
  std::vector<Made> made;
  int alive = 0;

  std::unique_ptr<desktop::FigureTexture> make(const std::string& name, const FigureImage& image) override {
    made.push_back({name, image.width, image.height});
    return std::make_unique<Texture>(this);
  }

 private:
  struct Texture : desktop::FigureTexture {
    explicit Texture(RecordingMaker* maker) : maker(maker) { ++maker->alive; }
    ~Texture() override { --maker->alive; }
    void* id() const override { return nullptr; }
    RecordingMaker* maker;
  };
};

}  // namespace

TEST(SvgRender, SizeFollowsTheDocumentAndTheScale) {
  const std::string svg = document(R"(<rect x="0" y="0" width="520" height="340" fill="#ff0000"/>)");
  struct Case {
    float scale;
    std::uint32_t width, height;
  };
  // Each side is limited separately, to between 1 and 4096: scale 100 asks for 52000 x 34000 and
  // gets a square, and a negative scale still gives one pixel.
  for (const Case& c : {Case{1.0f, 520, 340}, Case{2.0f, 1040, 680}, Case{0.5f, 260, 170}, Case{100.0f, 4096, 4096},
                        Case{-1.0f, 1, 1}}) {
    const auto image = render_svg_figure(svg, false, c.scale);
    ASSERT_TRUE(image.has_value()) << c.scale;
    EXPECT_EQ(image->width, c.width) << c.scale;
    EXPECT_EQ(image->height, c.height) << c.scale;
    EXPECT_EQ(image->pixels.size(), std::size_t(c.width) * c.height * 4);
  }
  // A NaN size must not reach the unsigned conversion.
  const auto nan = render_svg_figure(svg, false, std::numeric_limits<float>::quiet_NaN());
  // Either no image or one a single pixel wide is accepted.
  if (nan) {
    EXPECT_EQ(nan->width, 1u);
  }
  const auto image = render_svg_figure(svg, false, 1.0f);
  const std::uint8_t red[4] = {255, 0, 0, 255};
  EXPECT_TRUE(std::equal(red, red + 4, pixel(*image, 100, 100)));
}

TEST(SvgRender, PixelsHaveStraightAlpha) {
  const auto image = render_svg_figure(
      document(R"(<rect x="0" y="0" width="100" height="100" fill="#336699" fill-opacity="0.5"/>)"), false, 1.0f);
  ASSERT_TRUE(image.has_value());
  const std::uint8_t* p = pixel(*image, 50, 50);
  // Premultiplied output would hold about 26 here, half of 0x33 = 51. The tolerance of 2 leaves
  // room for rounding when the alpha is divided out.
  EXPECT_NEAR(p[0], 0x33, 2);
  EXPECT_NEAR(p[1], 0x66, 2);
  EXPECT_NEAR(p[2], 0x99, 2);
  EXPECT_NEAR(p[3], 128, 1);
  // A clear pixel has the card's colour, for filtering to fade towards.
  const std::uint8_t* empty = pixel(*image, 300, 300);
  EXPECT_EQ(std::vector<std::uint8_t>(empty, empty + 4), (std::vector<std::uint8_t>{0xff, 0xff, 0xff, 0}));
  const auto dark = render_svg_figure(document(""), true, 1.0f);
  ASSERT_TRUE(dark.has_value());
  // This is the colour that the dark palette puts in place of #ffffff.
  EXPECT_EQ(std::vector<std::uint8_t>(dark->pixels.begin(), dark->pixels.begin() + 4),
            (std::vector<std::uint8_t>{0x1d, 0x1c, 0x25, 0}));
}

TEST(SvgRender, SmallerLevelsKeepThinStrokesInTheirColour) {
  // An underscore one pixel high, drawn at a quarter of the size: it stays,
  // in its own colour at a quarter of its alpha, not darkened by the clear
  // pixels around it.
  FigureImage stroke{std::vector<std::uint8_t>(4 * 4 * 4, 0), 4, 4};
  // Clear pixels start as white with alpha 0, so an average that ignored alpha would show up as a
  // paler stroke.
  for (std::size_t i = 0; i < stroke.pixels.size(); i += 4) std::fill_n(stroke.pixels.begin() + std::ptrdiff_t(i), 3, 0xff);
  for (std::size_t x = 0; x < 4; ++x) {
    const std::uint8_t colour[4] = {10, 200, 30, 255};
    // With four pixels to a row, index 4 + x is the second row.
    std::copy(colour, colour + 4, stroke.pixels.begin() + static_cast<std::ptrdiff_t>((4 + x) * 4));
  }
  // The levels leave out the source itself: 4 x 4 gives 2 x 2 and 1 x 1.
  const std::vector<FigureImage> levels = desktop::smaller_levels(stroke);
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0].width, 2u);
  // This pixel averages two opaque stroke pixels and two clear ones. Alpha is 510 / 4 = 127.5,
  // rounded to 128, while the colour is weighted by alpha and stays 10, 200, 30; a plain mean
  // would make the red about 132.
  EXPECT_EQ(std::vector<std::uint8_t>(levels[0].pixels.begin(), levels[0].pixels.begin() + 4),
            (std::vector<std::uint8_t>{10, 200, 30, 128}));
  EXPECT_EQ(levels[1].pixels, (std::vector<std::uint8_t>{10, 200, 30, 64}));
  // Four clear pixels stay clear in the card's colour.
  EXPECT_EQ(std::vector<std::uint8_t>(levels[0].pixels.begin() + 8, levels[0].pixels.begin() + 12),
            (std::vector<std::uint8_t>{0xff, 0xff, 0xff, 0}));
  // A figure's 1040 x 680 pixels halve ten times down to one.
  const std::vector<FigureImage> figure = desktop::smaller_levels(FigureImage{std::vector<std::uint8_t>(1040 * 680 * 4), 1040, 680});
  ASSERT_EQ(figure.size(), 10u);
  // Index 3 is the fourth halving: 1040 / 16 = 65, and 680 goes 340, 170, 85, 42, an odd side
  // rounding down.
  EXPECT_EQ(figure[3].width, 65u);
  EXPECT_EQ(figure[3].height, 42u);
  // The height reaches 1 at the ninth halving and stays there while the width goes from 2 to 1.
  EXPECT_EQ(figure.back().width * figure.back().height, 1u);
}

TEST(SvgRender, UnreadableTextsHaveNoImage) {
  EXPECT_FALSE(render_svg_figure("", false, 1.0f).has_value());
  EXPECT_FALSE(render_svg_figure("<svg", false, 1.0f).has_value());
  EXPECT_FALSE(render_svg_figure("not svg at all", false, 1.0f).has_value());
}

TEST(SvgRender, DarkThemeSwapsThePaletteEverywhere) {
  const std::string svg =
      R"(<style>.a{fill:#6b6878;stroke:#ffffff}</style><rect fill="#66636f"/><line stroke="#8a8794"/>)"
      R"(<text fill="#b35f00"/><rect fill="#6b6877"/>)";
  // The swap works on the text, reaching style rules and attributes alike, and needs no complete
  // document. Only exact colours change: #6b6877 is one digit away from a palette colour and
  // stays.
  EXPECT_EQ(desktop::swap_to_dark_palette(svg),
            R"(<style>.a{fill:#b4b1bf;stroke:#1d1c25}</style><rect fill="#b9b6c4"/><line stroke="#a19eac"/>)"
            R"(<text fill="#e08a1c"/><rect fill="#6b6877"/>)");
  const auto light = render_svg_figure(document(R"(<rect width="10" height="10" fill="#6b6878"/>)"), false, 1.0f);
  const auto dark = render_svg_figure(document(R"(<rect width="10" height="10" fill="#6b6878"/>)"), true, 1.0f);
  EXPECT_EQ(pixel(*light, 5, 5)[0], 0x6b);
  EXPECT_EQ(pixel(*dark, 5, 5)[0], 0xb4);
}

// 1e300 fits a double but not a float, and 1e400 fits neither. The line must still cross the whole
// image, and the rectangle must not cost the figure its other shapes.
TEST(SvgRender, ExtremeGeometryIsClampedBeforeDrawing) {
  const auto image = render_svg_figure(
      document(R"(<path d="M0,170 L1e300,170" stroke="#000000" stroke-width="4"/><rect x="1e400" width="5" height="5"/>)"),
      false, 1.0f);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(pixel(*image, 500, 170)[3], 255);
}

TEST(SvgFonts, MonospaceIsWiderThanSans) {
  const auto sans = render_svg_figure(text_figure("sans-serif"), false, 1.0f);
  const auto mono = render_svg_figure(text_figure("monospace"), false, 1.0f);
  const auto initial = render_svg_figure(document(R"(<text x="10" y="100" font-size="40">iiii</text>)"), false, 1.0f);
  ASSERT_TRUE(sans && mono && initial);
  EXPECT_GT(right_edge(*sans), 10);
  // Were monospace to fall back to the sans face, both edges would be equal; the margin of 20
  // pixels rules out a chance difference.
  EXPECT_GT(right_edge(*mono), right_edge(*sans) + 20);
  EXPECT_EQ(right_edge(*initial), right_edge(*sans));
  // Text that names no family must be drawn exactly as sans-serif.
  EXPECT_EQ(initial->pixels, sans->pixels);
}

TEST(SvgFonts, NothingIsWrittenToDisk) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const auto home = std::filesystem::temp_directory_path() / ("quelta-fonts-" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  ASSERT_TRUE(render_svg_figure(text_figure("serif"), false, 2.0f).has_value());
  // The cache and config directories are named but not created beforehand, so even an empty one
  // made during rendering fails this.
  EXPECT_TRUE(std::filesystem::is_empty(home));
  std::filesystem::remove_all(home);
}

TEST(SvgFonts, ThreadsDrawIdenticalPixels) {
  const std::string svg = text_figure("DejaVu Sans") ;
  std::vector<std::optional<FigureImage>> images(4);
  std::vector<std::thread> threads;
  // Each thread writes its own element of a vector that is already at full size, so no lock is
  // needed. The captured reference names the element, not the loop variable, and stays valid until
  // the joins.
  for (auto& image : images) threads.emplace_back([&] { image = render_svg_figure(svg, false, 2.0f); });
  for (auto& thread : threads) thread.join();
  const auto single = render_svg_figure(svg, false, 2.0f);
  ASSERT_TRUE(single.has_value());
  // Without ink the comparisons below would pass on blank images.
  EXPECT_GT(right_edge(*single), 0);
  for (const auto& image : images) {
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->pixels, single->pixels);
  }
}

TEST(SvgFigureList, EachElementBecomesAFigure) {
  qv::Json list = qv::Json::array();
  qv::Json drawn = qv::Json::object();
  drawn.set("slug", "a");
  drawn.set("title", "A");
  drawn.set("svg", document(R"(<rect width="5" height="5"/>)"));
  drawn.set("caption", "first");
  list.push_back(drawn);
  qv::Json blank = qv::Json::object();
  blank.set("slug", "b");
  // A title that is not a string reads as empty, and a missing svg leaves the image unset; the
  // element still keeps its place in the list.
  blank.set("title", qv::Json::integer(3));
  list.push_back(blank);
  const auto figures = desktop::render_figure_list(qv::json_write(list) + " \n", false, 1.0f);
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_EQ(figures[0].slug, "a");
  EXPECT_EQ(figures[0].caption, "first");
  ASSERT_TRUE(figures[0].image);
  EXPECT_EQ(figures[0].image->width, 520u);
  EXPECT_EQ(figures[1].slug, "b");
  EXPECT_EQ(figures[1].title, "");
  EXPECT_FALSE(figures[1].image);
  // An empty text, a value that is not an array, text after the array and an unclosed array each
  // give an empty list, whereas the trailing blank and newline above are accepted.
  for (const char* unreadable : {"", "{}", "[] x", "[1"}) {
    EXPECT_TRUE(desktop::render_figure_list(unreadable, false, 1.0f).empty()) << unreadable;
  }

  RecordingMaker maker;
  {
    // The inner block ends the views, and with them the texture, before the count is checked again
    // and while the maker still exists.
    const auto views = desktop::upload_figure_texture(maker, figures);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_TRUE(views[0].texture);
    EXPECT_FALSE(views[1].texture);
    EXPECT_EQ(views[1].figure.slug, "b");
    EXPECT_EQ(views[0].figure.image, figures[0].image);  // shared, not copied
    // The figure without an image keeps its view but asks the maker for nothing.
    ASSERT_EQ(maker.made.size(), 1u);
    EXPECT_EQ(maker.made[0].name, "fig-a");
    EXPECT_EQ(maker.made[0].width, 520u);
    EXPECT_EQ(maker.made[0].height, 340u);
    EXPECT_EQ(maker.alive, 1);
  }
  EXPECT_EQ(maker.alive, 0);
}
