#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "math_fonts.hpp"
#include "math_tree.hpp"
#include "model_document.hpp"

struct ImDrawList;

// Painting typeset formulas and conditions on a capability page. The
// planners are pure, so breaking, shrinking and allotting are testable
// without a window; the ImGui parts only allot and paint their plans.
namespace desktop {

inline constexpr float FORMULA_SIZE = 21.0f;
inline constexpr float CONDITION_SIZE = 15.5f;
inline constexpr float LEAST_AREA_WIDTH = 80.0f;

class MathPainter {
 public:
  virtual ~MathPainter() = default;
  virtual void text(MathPoint top_left, const LaidText& text, std::uint32_t fallback_color) = 0;
  virtual void rect(MathPoint min, MathPoint max, std::uint32_t color) = 0;
  virtual void polyline(std::span<const MathPoint> points, float width, std::uint32_t color) = 0;
  virtual void disc(MathPoint center, float radius, std::uint32_t color) = 0;
  virtual void circle(MathPoint center, float radius, float width, std::uint32_t color) = 0;
  // Narrows the clip rectangle until the matching pop.
  virtual void push_clip(MathPoint min, MathPoint max) = 0;
  virtual void pop_clip() = 0;
};

class DrawListPainter final : public MathPainter {
 public:
  explicit DrawListPainter(ImDrawList& list) : list_(list) {}
  void text(MathPoint top_left, const LaidText& text, std::uint32_t fallback_color) override;
  void rect(MathPoint min, MathPoint max, std::uint32_t color) override;
  void polyline(std::span<const MathPoint> points, float width, std::uint32_t color) override;
  void disc(MathPoint center, float radius, std::uint32_t color) override;
  void circle(MathPoint center, float radius, float width, std::uint32_t color) override;
  void push_clip(MathPoint min, MathPoint max) override;
  void pop_clip() override;

 private:
  ImDrawList& list_;
};

// Keeps every call, for tests.
class RecordingPainter final : public MathPainter {
 public:
  enum class Kind { Text, Rect, Polyline, Disc, Circle, PushClip, PopClip };
  struct Shape {
    Kind kind;
    std::vector<MathPoint> points;  // top-left, corners, path or centre
    float radius = 0;
    float width = 0;
    std::string text;
    float size = 0;
    std::uint32_t color = 0;
  };

  void text(MathPoint top_left, const LaidText& text, std::uint32_t fallback_color) override;
  void rect(MathPoint min, MathPoint max, std::uint32_t color) override;
  void polyline(std::span<const MathPoint> points, float width, std::uint32_t color) override;
  void disc(MathPoint center, float radius, std::uint32_t color) override;
  void circle(MathPoint center, float radius, float width, std::uint32_t color) override;
  void push_clip(MathPoint min, MathPoint max) override;
  void pop_clip() override;

  std::vector<Shape> shapes;
};

// Paints a box's items with its baseline starting at `origin`; shapes take
// `color`, texts keep the colour they were laid out in.
void paint_math_items(MathPainter& painter, MathPoint origin, const std::vector<MathItem>& items,
                      std::uint32_t color);

MathBox layout_formula_in_fonts(FontSystem& fonts, std::uint32_t color, const MathNode& node, float size,
                                bool display = true);

// One line of a formula or a condition and the rectangle allotted to it.
struct FormulaLine {
  MathBox box;
  float width = 0;     // allotted
  float height = 0;    // allotted
  float baseline = 0;  // below the allotment's top
  float clip_margin = 2.0f;
};

struct FormulaPlan {
  float area_width = 0;  // the available width, at least LEAST_AREA_WIDTH
  std::vector<FormulaLine> lines;
};

// The equation at FORMULA_SIZE in display style: broken at quad spaces of a
// top-level row when it is too wide, each line shrunk to at most 0.7 of
// the size when still too wide.
FormulaPlan plan_formula(FontSystem& fonts, std::uint32_t color, const MathNode& tree, float available_width);
// One condition at CONDITION_SIZE in text style, shrunk to at most 0.75.
FormulaLine plan_condition(FontSystem& fonts, std::uint32_t color, const MathNode& tree,
                           float available_width);

// The equation as styled text: kind 1 raised, 2 lowered, else normal.
struct EquationPiece {
  std::string_view text;
  int kind = 0;
};

struct RichRun {
  LaidTextRef text;
  MathPoint pos;  // top-left
};
struct RichLabel {
  std::vector<RichRun> runs;
  float width = 0;
  float height = 0;
};

// Raised and lowered pieces at 13.2 aligned to the top and bottom of their
// row, the rest at 20.0 centred; wrapped between words at `wrap_width`.
RichLabel plan_rich_label(FontSystem& fonts, std::uint32_t color, std::span<const EquationPiece> pieces,
                          float wrap_width);

// What the painter reads of a capability record: "math" (null when absent
// or JSON null) and the "eq" pieces.
struct EquationRecord {
  const MathNode* math = nullptr;
  std::vector<EquationPiece> eq;
};

// The view of a document record; it borrows from the record.
EquationRecord equation_record(const CapData& cap);

// The tree the formula is typeset from: "math" when it passes
// check_math_node; none sends the painter down the text path.
const MathNode* formula_tree(const EquationRecord& record);

// The formula box of the equation section, in the current ImGui window.
void paint_formula(const EquationRecord& record, std::uint32_t formula_color);

// The tree of condition `index`: the "cond_math" entry when there is one,
// it is not null and it passes check_math_node.
const MathNode* condition_tree(std::span<const std::optional<MathNode>> cond_math, std::size_t index);

// A condition shown as text: a JSON text unchanged, any other value as
// compact JSON.
std::string condition_text(const qv::Json& condition);

// One condition row: a bullet, then the typeset tree or the condition as
// text.
void conditions_ui(std::uint32_t formula_color, std::uint32_t bullet_color, const MathNode* tree,
                   const qv::Json& condition);

}  // namespace desktop
