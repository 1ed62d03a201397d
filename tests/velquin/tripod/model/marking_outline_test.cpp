// The marking outline without a window: the freehand drawing and its 20-unit rule, the modes of
// editing, Delete and Clear, the zoom shift, and the mask outline in image pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "velquin/tripod/model/marking_outline.h"
#include "velquin/tripod/model/marking_zoom.h"

namespace {

using velquin::MarkCursor;
using velquin::MarkingOutline;
using velquin::MarkingZoom;
using velquin::MarkPoint;
using velquin::MarkPointer;

// Frame = image + (10, 20): a view without zoom.
MarkPoint Shifted(const MarkPoint& f) { return {f.x - 10, f.y - 20}; }

// The flag says whether the pointer is over the image; it defaults to true so that a test spells
// it out just for the case off the image.
MarkPointer At(double x, double y, bool over = true) { return MarkPointer{{x, y}, over}; }

// Draws a closed outline through the points (press at the first, moves, release at the last).
void Draw(MarkingOutline& o, const std::vector<MarkPoint>& points) {
  // The points are split by position: for four points the press takes index 0, the loop sends 1
  // and 2, and the release takes 3. The list must not be empty, since front() and back() are read
  // without a check.
  o.Press(At(points.front().x, points.front().y), Shifted);
  bool repaint = false;
  for (std::size_t i = 1; i + 1 < points.size(); ++i)
    o.Motion(At(points[i].x, points[i].y), Shifted, repaint);
  o.Release(At(points.back().x, points.back().y), Shifted);
}

// Sides of 200 units are far above the 20-unit rule, so each corner becomes a vertex. Later tests
// rely on this order: index 2 is (300, 300) and index 3 is (100, 300).
const std::vector<MarkPoint> kSquare = {{100, 100}, {300, 100}, {300, 300}, {100, 300}};

TEST(MarkingOutline, APressAndAnImmediateReleaseCloseATwoVertexOutline) {
  MarkingOutline o;
  EXPECT_EQ(o.Press(At(50, 60), Shifted), MarkCursor::kCross);
  EXPECT_TRUE(o.IsMarked());
  EXPECT_EQ(o.Mode(), 1);
  // The release adds a vertex even with no travel at all, so the 20-unit rule binds the moves and
  // not the release. That is why two vertices are expected at the same point.
  EXPECT_EQ(o.Release(At(50, 60), Shifted), MarkCursor::kMove);
  EXPECT_EQ(o.Mode(), 0);
  ASSERT_EQ(o.Vertices().size(), 2u);
  EXPECT_TRUE(o.OutlineClosed());
  ASSERT_EQ(o.Handles().size(), 2u);
  EXPECT_EQ(o.Handles()[0].x, 50);
  EXPECT_EQ(o.Handles()[0].width, 8);
  // Off the image the press keeps the cursor.
  MarkingOutline off;
  EXPECT_EQ(off.Press(At(5, 5, false), Shifted), MarkCursor::kKeep);
}

TEST(MarkingOutline, AVertexNeedsTwentyUnitsInXOrInY) {
  struct Move {
    double x, y;
    bool adds;
  };
  // Distances count from the last vertex added, not from the last pointer position. From (120,
  // 100), (139, 119) is 19 away on each axis and adds nothing, though the diagonal is about 27;
  // (139, 120) reaches 20 in y and adds. Going back works alike: from (139, 120), x = 120 is 19
  // away and x = 119 is 20. At the end, 100.5 is 18.5 from 119 and 99 is 20.
  const Move moves[] = {{119, 100, false}, {120, 100, true},  {125, 119, false},
                        {139, 119, false}, {139, 120, true},  {120, 101, false},
                        {119, 101, true},  {130, 110, false}, {100.5, 110, false},
                        {99, 110, true}};
  MarkingOutline o;
  o.Press(At(100, 100), Shifted);
  std::size_t count = 1;
  for (const Move& m : moves) {
    // A fresh false for each move ties the repaint request to this move alone; a flag left true by
    // an earlier vertex would hide a missing or surplus request.
    bool repaint = false;
    EXPECT_EQ(o.Motion(At(m.x, m.y), Shifted, repaint), MarkCursor::kCross);
    if (m.adds) ++count;
    EXPECT_EQ(o.Vertices().size(), count) << m.x << "," << m.y;
    EXPECT_EQ(repaint, m.adds);
  }
  EXPECT_FALSE(o.OutlineClosed()) << "open until the release";
}

TEST(MarkingOutline, TheMaskOutlineHoldsImagePixelsOfEveryVertex) {
  MarkingOutline o;
  Draw(o, {{100, 100}, {200, 100}, {200, 200}, {100, 200}});
  ASSERT_EQ(o.Vertices().size(), 4u);
  // The press gives a move and a line to its point: the first image point twice.
  const std::vector<MarkPoint>& mask = o.MaskOutline();
  // Four vertices give five mask points: (90, 80) twice, (190, 80), (190, 180) and (90, 180).
  // Indices from 2 on are therefore one ahead of the vertex index, and all values are the frame
  // values less (10, 20).
  ASSERT_EQ(mask.size(), 5u);
  EXPECT_DOUBLE_EQ(mask[0].x, 90);
  EXPECT_DOUBLE_EQ(mask[0].y, 80);
  EXPECT_DOUBLE_EQ(mask[2].x, 190);
  EXPECT_DOUBLE_EQ(mask[4].y, 180);
  EXPECT_TRUE(o.OutlineContains({150, 150}));
  EXPECT_FALSE(o.OutlineContains({250, 150}));
}

TEST(MarkingOutline, EditingModesFollowWhereThePressLands) {
  struct PressCase {
    const char* name;
    MarkPoint at;
    // The modes met in these tests are 1 while drawing, 0 in editing with nothing held, -1 with a
    // vertex held and -2 with the whole outline held.
    int mode;  // after the press
    MarkCursor cursor;
  };
  // The first point lies both on a mark and inside the square, so its expected -1 fixes the order
  // of the hit tests: marks come before the interior. If the interior won, a vertex whose mark
  // reaches into the outline could not be grabbed.
  const PressCase cases[] = {
      {"OnAVertexMarkInsideTheOutline", {103, 103}, -1, MarkCursor::kArrow},
      {"InsideOffTheMarks", {150, 150}, -2, MarkCursor::kMove},
      {"Elsewhere", {400, 400}, 0, MarkCursor::kKeep},
  };
  for (const PressCase& c : cases) {
    SCOPED_TRACE(c.name);
    MarkingOutline o;
    // The vertex (100, 100) has its mark over (100..107, 100..107), inside the square.
    Draw(o, kSquare);
    EXPECT_EQ(o.Press(At(c.at.x, c.at.y), Shifted), c.cursor);
    EXPECT_EQ(o.Mode(), c.mode);
    EXPECT_TRUE(o.IsMarked());
    o.Release(At(c.at.x, c.at.y), Shifted);
    EXPECT_EQ(o.Mode(), 0);
  }
}

TEST(MarkingOutline, DraggingAVertexOrTheWholeOutlineRebuildsBothOutlines) {
  MarkingOutline vertex;
  Draw(vertex, kSquare);
  // (301, 301) is just outside the square but within the 8-unit mark that starts at the vertex
  // (300, 300), so vertex 2 is taken.
  vertex.Press(At(301, 301), Shifted);
  ASSERT_EQ(vertex.Selected(), 2);
  bool repaint = false;
  EXPECT_EQ(vertex.Motion(At(250.5, 260), Shifted, repaint), MarkCursor::kArrow);
  EXPECT_TRUE(repaint);
  // The vertex keeps its fraction while the mark holds whole units, so 250.5 is stored in the one
  // and 250 in the other.
  EXPECT_DOUBLE_EQ(vertex.Vertices()[2].x, 250.5);
  EXPECT_EQ(vertex.Handles()[2].x, 250);
  // Rebuilt from the vertices and closed back to the first, in image pixels.
  ASSERT_EQ(vertex.MaskOutline().size(), 5u);
  // The mask point is 250.5 - 10 = 240.5. After a rebuild the fifth point is the closing one,
  // equal to the first at x = 90, whereas after drawing the extra point is the repeated start.
  EXPECT_DOUBLE_EQ(vertex.MaskOutline()[2].x, 240.5);
  EXPECT_DOUBLE_EQ(vertex.MaskOutline()[4].x, 90);

  MarkingOutline whole;
  Draw(whole, kSquare);
  whole.Press(At(150, 150), Shifted);
  ASSERT_EQ(whole.Mode(), -2);
  EXPECT_EQ(whole.Motion(At(160.7, 145.2), Shifted, repaint), MarkCursor::kMove);
  // Every vertex moves by the pointer's travel, truncated to whole units.
  EXPECT_DOUBLE_EQ(whole.Vertices()[0].x, 110);
  // The travel is (10.7, -4.8), and the cut falls on the moved coordinate: 100 - 4.8 = 95.2 gives
  // 95. Cutting the travel to -4 first would give 96.
  EXPECT_DOUBLE_EQ(whole.Vertices()[0].y, 95);
  EXPECT_DOUBLE_EQ(whole.Vertices()[1].x, 310);
  EXPECT_EQ(whole.Handles()[3].y, 295);
  EXPECT_DOUBLE_EQ(whole.MaskOutline()[0].x, 100);
}

TEST(MarkingOutline, CursorsOfAMotionInEditingMode) {
  MarkingOutline o;
  Draw(o, kSquare);
  bool repaint = false;
  EXPECT_EQ(o.Motion(At(150, 150), Shifted, repaint), MarkCursor::kMove);
  EXPECT_EQ(o.Motion(At(400, 400), Shifted, repaint), MarkCursor::kArrow);
  // This point is also inside the square, where the cursor would be the move cross; the arrow
  // shows that marks win for the cursor as they do for a press.
  EXPECT_EQ(o.Motion(At(102, 102), Shifted, repaint), MarkCursor::kArrow) << "over a mark";
  EXPECT_FALSE(repaint);
  MarkingOutline fresh;
  EXPECT_EQ(fresh.Motion(At(10, 10), Shifted, repaint), MarkCursor::kCross) << "not marked";
}

TEST(MarkingOutline, DeleteAndClearEmptyEverything) {
  for (bool viaDelete : {true, false}) {
    MarkingOutline o;
    Draw(o, {{100, 100}, {300, 100}, {200, 200}});
    if (viaDelete) {
      EXPECT_EQ(o.Delete(), MarkCursor::kCross);
    } else {
      o.Clear();
    }
    // Both ways end in drawing mode, so the next press starts a new outline instead of editing.
    EXPECT_EQ(o.Mode(), 1);
    EXPECT_FALSE(o.IsMarked());
    EXPECT_TRUE(o.Vertices().empty());
    EXPECT_TRUE(o.Handles().empty());
    EXPECT_TRUE(o.Outline().empty());
    EXPECT_TRUE(o.MaskOutline().empty());
    EXPECT_EQ(o.Selected(), -1);
  }
}

TEST(MarkingOutline, AZoomShiftMovesTheVerticesAndMarksButNotTheMask) {
  MarkingOutline o;
  Draw(o, {{100.7, 100}, {300, 100}, {200, 200}});
  // A copy is taken because the accessor returns the outline's own data; a reference would compare
  // the mask with itself after the shift.
  const std::vector<MarkPoint> mask = o.MaskOutline();
  o.Shift(-146, -75);
  EXPECT_DOUBLE_EQ(o.Vertices()[0].x, -45) << "100.7 - 146, truncated towards zero";
  EXPECT_DOUBLE_EQ(o.Vertices()[0].y, 25);
  // The mark was already cut to 100 before the shift, so it lands on -46 while its vertex lands on
  // -45: 100.7 - 146 = -45.3, cut towards zero.
  EXPECT_EQ(o.Handles()[0].x, 100 - 146);
  EXPECT_TRUE(o.OutlineClosed());
  ASSERT_EQ(o.MaskOutline().size(), mask.size());
  for (std::size_t i = 0; i < mask.size(); ++i) EXPECT_DOUBLE_EQ(o.MaskOutline()[i].x, mask[i].x);
}

// Odd-even rasterisation of a polygon at pixel centres (the test's own reference).
std::vector<bool> Fill(const std::vector<MarkPoint>& poly, int w, int h) {
  std::vector<bool> in(w * h, false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool inside = false;
      // The index j trails i by one and starts at the last point, which closes the polygon without
      // a repeated first point.
      for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const MarkPoint &a = poly[i], &b = poly[j];
        // The strict comparison on both ends counts a corner shared by two edges once, and it
        // skips horizontal edges, so the division by b.y - a.y below cannot meet zero.
        if ((a.y > y + 0.5) != (b.y > y + 0.5) &&
            x + 0.5 < a.x + (y + 0.5 - a.y) * (b.x - a.x) / (b.y - a.y))
          inside = !inside;
      }
      in[y * w + x] = inside;
    }
  return in;
}

TEST(MarkingOutline, AnOutlineDrawnAfterZoomsMasksTheSameImagePixels) {
  // The user traces the image square (300..700)^2 once at 100 % and once after several zooms;
  // the masks agree up to the whole-unit shifts (a pixel per zoom at the edges).
  const MarkPoint corners[] = {{300, 300}, {700, 300}, {700, 700}, {300, 700}};
  auto trace = [&](MarkingZoom& z) {
    MarkingOutline o;
    auto toImage = [&](const MarkPoint& f) { return z.FrameToImage(f, 880, 450); };
    // Runs the view's mapping backwards: image point plus origin, times scale, gives the client
    // pixel a user would aim at, and DeviceToFrame turns that into the pointer position. The
    // outline then has to find its way back to the image through toImage.
    auto pointer = [&](const MarkPoint& image) {
      const double s = z.Scale();
      return MarkPointer{
          z.DeviceToFrame((image.x + z.Origin().x) * s, (image.y + z.Origin().y) * s), true};
    };
    o.Press(pointer(corners[0]), toImage);
    bool repaint = false;
    o.Motion(pointer(corners[1]), toImage, repaint);
    o.Motion(pointer(corners[2]), toImage, repaint);
    o.Release(pointer(corners[3]), toImage);
    return Fill(o.MaskOutline(), 1000, 1000);
  };
  MarkingZoom plain(1000, 1000);
  plain.OnClientSize(880, 450);
  const std::vector<bool> reference = trace(plain);
  MarkingZoom zoomed(1000, 1000);
  zoomed.OnClientSize(880, 450);
  // Three zooms in a row, each able to shift the origin by a truncated amount; this is where the
  // three-pixel allowance below comes from.
  zoomed.ZoomIn();
  zoomed.BestFit(880, 450);
  zoomed.SetZoomPercent(200);
  const std::vector<bool> again = trace(zoomed);
  long inside = 0, differ = 0;
  for (std::size_t i = 0; i < reference.size(); ++i) {
    inside += reference[i];
    differ += reference[i] != again[i];
  }
  // The corners lie on whole pixels and the sampling is at centres, so columns and rows 300 to 699
  // are inside, exactly 400 each way.
  EXPECT_EQ(inside, 400 * 400);
  EXPECT_LE(differ, 4 * 400 * 3) << "at most three pixels deep along the edges";
  EXPECT_TRUE(again[500 * 1000 + 500]);
  EXPECT_FALSE(again[100 * 1000 + 100]);
}

}  // namespace
