// Text layout (wrapping, alignment, overflow), rich-text tags and labels on a canvas.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ui_test_support.hpp"

using namespace korrin;
using korrin_test::ExpectVec2;
using korrin_test::FixedFont;

namespace {

// With FixedFont at 10 px and one pixel per unit: every character is 5 wide, lines 12.5 apart,
// ascent 8, descent 2.
class TextLayoutTest : public ::testing::Test {
 protected:
  // The box starts at the origin with y pointing up, so a top-aligned first baseline sits at
  // height minus the ascent of 8. Fields not set here keep the TextSettings defaults, and tests
  // change them before calling Build.
  TextSettings Settings(float width, float height) {
    TextSettings s;
    s.fontSize = 10;
    s.pixelsPerUnit = 1;
    s.rect = {0, 0, width, height};
    return s;
  }
  // Regular and bold are separate FixedFont objects with equal metrics, so bold runs do not alter
  // the hand-worked widths. A test may build twice on the same layout: the second result replaces
  // the first, as the counts checked after a rebuild show.
  void Build(std::string_view text, const TextSettings& s) { layout.Build(text, s, &font, &bold); }
  std::u32string Line(size_t i) { return layout.LineText(i); }

  FixedFont font, bold;
  TextLayout layout;
};

// Eleven characters take 11 x 5 = 55, exactly the box width, so a line that just fits must not
// wrap.
TEST_F(TextLayoutTest, WrapsAtTheLastSpaceThatFits) {
  Build("hello world foo", Settings(55, 100));  // 11 characters fit
  ASSERT_EQ(layout.lines().size(), 2u);
  EXPECT_EQ(Line(0), U"hello world");
  EXPECT_EQ(Line(1), U"foo");
  // The space at the break is left out of the width; counting it would give 60.
  EXPECT_FLOAT_EQ(layout.lines()[0].width, 55);
}

// With no space to break at, the word is cut after 20 / 5 = 4 characters: "abcd", "efgh", "ij".
TEST_F(TextLayoutTest, BreaksInsideAWordLongerThanTheLine) {
  Build("abcdefghij", Settings(20, 100));
  ASSERT_EQ(layout.lines().size(), 3u);
  EXPECT_EQ(Line(0), U"abcd");
  EXPECT_EQ(Line(2), U"ij");
}

// "one two" is 7 x 5 = 35 wide in a 20-wide box, yet stays in one piece. An explicit newline still
// splits the text when wrapping is off.
TEST_F(TextLayoutTest, NewlinesBreakAndWrappingOffKeepsLinesWhole) {
  TextSettings s = Settings(20, 100);
  s.wordWrap = false;
  Build("one two\nthree", s);
  ASSERT_EQ(layout.lines().size(), 2u);
  EXPECT_EQ(Line(0), U"one two");
  EXPECT_EQ(Line(1), U"three");
  // The preferred width is that of the widest line, not of the box. The height is one line step
  // plus the ascent of the first line and the descent of the last, 22.5.
  ExpectVec2(layout.preferredSize(), {35, 12.5f + 8 + 2});
}

// The two letters are 10 wide, so right alignment starts them at 100 - 10 = 90. If the three
// spaces counted, the width would be 25 and the start 75.
TEST_F(TextLayoutTest, TrailingSpacesDoNotCountForAlignment) {
  TextSettings s = Settings(100, 40);
  s.horizontal = HorizontalAlign::Right;
  Build("ab   ", s);
  EXPECT_FLOAT_EQ(layout.lines()[0].width, 10);
  EXPECT_FLOAT_EQ(layout.glyphs()[0].min.x, 90);
}

// One alignment combination and the hand-worked position it must give. The name doubles as the
// test's suffix, so it has to be unique and made of letters and digits, as GoogleTest requires.
struct AlignCase {
  const char* name;
  HorizontalAlign h;
  VerticalAlign v;
  float firstX;     // left edge of the first glyph
  float baseline0;  // first line's baseline
};
// Failures name the case, not the bytes of the parameter.
void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

// Combines the layout fixture with a parameter, so the cases share Settings and Build with the
// plain tests.
class TextAlignment : public TextLayoutTest, public ::testing::WithParamInterface<AlignCase> {};

// Two lines "abcd" / "ef" in a 100 x 100 box: block height 12.5 + 8 + 2 = 22.5.
TEST_P(TextAlignment, PlacesTheBlockAndEachLine) {
  const AlignCase& c = GetParam();
  TextSettings s = Settings(100, 100);
  s.horizontal = c.h;
  s.vertical = c.v;
  Build("abcd\nef", s);
  ASSERT_EQ(layout.lines().size(), 2u);
  // "abcd" is 20 wide, which leaves 80 units free: none of them goes before the line for left, 40
  // for centre, 80 for right.
  EXPECT_FLOAT_EQ(layout.glyphs()[0].min.x, c.firstX);
  EXPECT_FLOAT_EQ(layout.lines()[0].baseline, c.baseline0);
  // The y axis points up, so the second line's baseline is the smaller number.
  EXPECT_FLOAT_EQ(layout.lines()[1].baseline, c.baseline0 - 12.5f);
  // The first glyph sits on its baseline with the font's descent below.
  EXPECT_FLOAT_EQ(layout.glyphs()[0].min.y, c.baseline0 - 2);
}

// Top puts the baseline at 100 - 8 = 92. Middle puts the block's top at 50 + 22.5 / 2 = 61.25 and
// the baseline at 53.25. Bottom puts the top at 22.5 and the first baseline at 14.5, so the second
// is at 2 and its descent just reaches 0.
INSTANTIATE_TEST_SUITE_P(Cases, TextAlignment,
                         ::testing::Values(AlignCase{"LeftTop", HorizontalAlign::Left, VerticalAlign::Top, 0, 92},
                                           AlignCase{"CenterTop", HorizontalAlign::Center, VerticalAlign::Top, 40, 92},
                                           AlignCase{"RightTop", HorizontalAlign::Right, VerticalAlign::Top, 80, 92},
                                           AlignCase{"LeftMiddle", HorizontalAlign::Left, VerticalAlign::Middle, 0,
                                                     50 + 11.25f - 8},
                                           AlignCase{"RightBottom", HorizontalAlign::Right, VerticalAlign::Bottom, 80,
                                                     22.5f - 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextLayoutTest, TruncateDropsLinesThatDoNotFit) {
  TextSettings s = Settings(20, 30);  // room for two lines: 10 + 12.5 <= 30 < 10 + 25
  s.overflow = TextOverflow::Truncate;
  Build("aaaa bbbb cccc", s);
  ASSERT_EQ(layout.lines().size(), 2u);
  // The flag lets a caller learn that text was left out, which the remaining lines alone do not
  // show.
  EXPECT_TRUE(layout.truncated());
  EXPECT_EQ(Line(1), U"bbbb");
}

// "bbbb" already fills the 20 units, so one letter gives way to the 5-wide ellipsis: 15 + 5 = 20.
// The mark goes on the second line because the third does not fit the height.
TEST_F(TextLayoutTest, EllipsisEndsTheLastLineShown) {
  TextSettings s = Settings(20, 30);
  s.overflow = TextOverflow::Ellipsis;
  Build("aaaa bbbb cccc", s);
  ASSERT_EQ(layout.lines().size(), 2u);
  EXPECT_EQ(Line(1), U"bbb\u2026");
  EXPECT_EQ(layout.glyphs().back().codepoint, 0x2026u);
  EXPECT_FLOAT_EQ(layout.lines()[1].width, 20);

  // A font without the ellipsis character gets three full stops.
  font.hasEllipsis = false;
  // Without wrapping, the 40-wide text overflows sideways instead of downwards. Three stops take
  // 15 of the 20 units, which leaves room for one letter.
  s.wordWrap = false;
  Build("abcdefgh", s);
  ASSERT_EQ(layout.lines().size(), 1u);
  EXPECT_EQ(layout.glyphs().size(), 4u);  // "a" and "..."
  EXPECT_EQ(layout.glyphs().back().codepoint, static_cast<uint32_t>('.'));
}

// The literal is split after \x01 because a hex escape takes in as many hex digits as follow, and
// "b" is one. The stray byte 0xFF is not valid UTF-8 and becomes one U+FFFD character instead of
// ending the text.
TEST_F(TextLayoutTest, MissingGlyphsShowTheReplacementAndBadUtf8Decodes) {
  Build("a\x01" "b\xff", Settings(100, 20));
  ASSERT_EQ(layout.chars().size(), 4u);
  EXPECT_EQ(layout.chars()[3].codepoint, 0xFFFDu);
  EXPECT_EQ(layout.glyphs().size(), 4u);  // the missing one drawn as the replacement glyph
  // U+00E9 takes two bytes, so these five bytes decode to three characters.
  Build("\xc3\xa9t\xc3\xa9", Settings(100, 20));
  EXPECT_EQ(layout.chars()[0].codepoint, 0xE9u);
  EXPECT_EQ(layout.chars().size(), 3u);
}

TEST_F(TextLayoutTest, PixelSizeIsFontSizeTimesScale) {
  TextSettings s = Settings(200, 100);
  s.fontSize = 36;
  s.pixelsPerUnit = 0.5f;
  Build("x", s);
  // 36 units x 0.5 pixels per unit = 18 pixels.
  EXPECT_EQ(layout.pixelSize(), 18);
  // Metrics come back in local units: an 18 px glyph is 9 px wide, 18 units.
  EXPECT_FLOAT_EQ(layout.glyphs()[0].max.x - layout.glyphs()[0].min.x, 18);
}

class RichText : public TextLayoutTest {
 protected:
  // The half-transparent label colour makes it visible whether a tag's alpha is multiplied by the
  // label's or replaces it. The 500-unit width holds 100 characters, so these short strings do not
  // wrap.
  TextSettings Rich() {
    TextSettings s = Settings(500, 100);
    s.richText = true;
    s.color = {1, 1, 1, 0.5f};
    return s;
  }
};

// Colour tags nest: closing the inner one restores the outer colour, and closing the outer one
// restores the label's own. The tags themselves leave no characters behind, so the six letters
// have indices 0 to 5.
TEST_F(RichText, BoldAndColourTagsStyleRuns) {
  Build("a<b>b</b><color=#FF000080>c<color=#00FF00>d</color>e</color>f", Rich());
  ASSERT_EQ(layout.chars().size(), 6u);
  const auto& ch = layout.chars();
  EXPECT_FALSE(ch[0].bold);
  EXPECT_TRUE(ch[1].bold);
  EXPECT_FALSE(ch[2].bold);
  EXPECT_EQ(ch[2].color, (Color{1, 0, 0, 128.0f / 255.0f * 0.5f}));  // tag alpha times the label's
  // Six hex digits mean full tag alpha, so the result is 1 x 0.5. The inner tag does not inherit
  // the outer tag's 0x80.
  EXPECT_EQ(ch[3].color, (Color{0, 1, 0, 0.5f}));
  EXPECT_EQ(ch[4].color, (Color{1, 0, 0, 128.0f / 255.0f * 0.5f}));  // back to the outer tag
  EXPECT_FALSE(ch[5].tagged);
  EXPECT_TRUE(layout.glyphs()[2].tagged);
}

// Covers a tag name that is not supported, a colour given by name and a hex colour with too few
// digits. Each is kept character for character, so a typing mistake stays visible on screen.
TEST_F(RichText, UnknownOrMalformedTagsShowAsWritten) {
  Build("<i>x</i> <color=red>y <color=#12>z", Rich());
  std::u32string all;
  for (const auto& c : layout.chars()) all.push_back(c.codepoint);
  EXPECT_EQ(all, U"<i>x</i> <color=red>y <color=#12>z");
}

TEST_F(RichText, TagsAreTextWhenRichTextIsOff) {
  TextSettings s = Rich();
  s.richText = false;
  Build("<b>x</b>", s);
  EXPECT_EQ(layout.chars().size(), 8u);
  // Index 3 is the "x" between the literal tags.
  EXPECT_FALSE(layout.chars()[3].bold);
}

// Closing tags with nothing open are dropped without output and leave the style untouched, so the
// colour tag after them still applies. Quotes around the colour value are accepted.
TEST_F(RichText, QuotedColourAndUnbalancedClosingTags) {
  Build("</b></color><color=\"#0000FF\">q", Rich());
  ASSERT_EQ(layout.chars().size(), 1u);
  EXPECT_EQ(layout.chars()[0].color, (Color{0, 0, 1, 0.5f}));
}

class LabelTest : public korrin_test::UiTest {
 protected:
  // Sets the font explicitly so that widths follow FixedFont, whatever the default faces are.
  Label* MakeLabel(Transform& parent, Vec2 size) {
    Label* l = MakeRect(parent, "Label", {0, 0}, size)->sceneObject().AddComponent<Label>();
    l->font = &font;
    return l;
  }
  FixedFont font;
};

// The holder's fractional position would put glyph edges between pixels, so whole-number corners
// can come only from snapping. Half of 41 is 20.5, which rounds to 20 here; rounding halves up
// would give 21.
TEST_F(LabelTest, GlyphsAreBakedAtScreenSizeAndSnappedToPixels) {
  Screen::SetSize(540, 960);
  Canvas* canvas = MakeCanvas();
  RectTransform* holder = MakeRect(canvas->transform(), "Holder", {0.3f, 0.7f}, {400, 100});
  Label* l = holder->sceneObject().AddComponent<Label>();
  l->font = &font;
  l->fontSize = 41;  // 20.5 px at a factor of 0.5
  l->SetText("ab");
  std::vector<UiQuad> q;
  UiSystem::Get().BuildQuads(q);
  EXPECT_EQ(l->layout().pixelSize(), 20);  // rounded half to even
  ASSERT_EQ(q.size(), 2u);
  for (const UiQuad& g : q) {
    EXPECT_EQ(g.mode, UiQuadMode::Glyph);
    for (const Vec2& c : g.corners) {
      EXPECT_FLOAT_EQ(c.x, std::round(c.x));
      EXPECT_FLOAT_EQ(c.y, std::round(c.y));
    }
    EXPECT_FLOAT_EQ(g.corners[2].x - g.corners[0].x, 10);  // 0.5 em of 20 px
  }
}

// At 1080 x 1920 the canvas factor is 1, so 40 units bake at 40 pixels. Halving the window gives
// 20, and a local scale of 3 gives 60. The scale change needs no frame step: layout() takes it
// into account when called.
TEST_F(LabelTest, ResizingTheWindowBakesAtTheNewSize) {
  Canvas* canvas = MakeCanvas();
  Label* l = MakeLabel(canvas->transform(), {400, 100});
  l->fontSize = 40;
  l->SetText("x");
  EXPECT_EQ(l->layout().pixelSize(), 40);
  Resize(540, 960);
  EXPECT_EQ(l->layout().pixelSize(), 20);
  l->transform().SetLocalScale({3, 3, 1});  // a scale tween grows the text crisply too
  EXPECT_EQ(l->layout().pixelSize(), 60);
}

#if KORRIN_UI_HAS_RENDER
// The renderer's DejaVu faces: real metrics, no GL needed for layout.
TEST_F(LabelTest, DefaultFontLaysOutWithRealMetrics) {
  Canvas* canvas = MakeCanvas();
  auto* l = MakeRect(canvas->transform(), "R", {0, 0}, {300, 400})->sceneObject().AddComponent<RichLabel>();
  l->fontSize = 50;
  l->SetText("Hello <b>world</b> \xe2\x98\x83 and more words");
  const TextLayout& layout = l->layout();
  ASSERT_GE(layout.lines().size(), 2u) << "300 units hold no more than a few words at 50";
  // "Hello " fills indices 0 to 5, so index 6 is the "w" inside the bold tag.
  EXPECT_TRUE(layout.chars()[6].bold);
  // The half unit above the 300-unit box is slack for rounding in real font metrics.
  for (const TextLine& line : layout.lines()) EXPECT_LE(line.width, 300.5f);
  // Every visible character drew a glyph, the snowman included (or its replacement).
  size_t visible = 0;
  // Spaces are left out of the count because they draw nothing.
  for (size_t i = 0; i < layout.lines().size(); ++i)
    for (char32_t c : layout.LineText(i)) visible += c != U' ';
  EXPECT_EQ(layout.glyphs().size(), visible);
}
#endif

// The label's red reaches the untagged letter alone, while its alpha applies to both. Setting the
// colour after the text must still reach the quads.
TEST_F(LabelTest, ColourAlphaAndTaggedRunsReachTheQuads) {
  Canvas* canvas = MakeCanvas();
  Label* l = MakeLabel(canvas->transform(), {400, 100});
  l->richText = true;
  l->SetText("a<color=#00FF00>b</color>");
  l->SetColor({1, 0, 0, 0.5f});
  std::vector<UiQuad> q;
  UiSystem::Get().BuildQuads(q);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].color, (Color{1, 0, 0, 0.5f}));
  EXPECT_EQ(q[1].color, (Color{0, 1, 0, 0.5f}));
  l->SetAlpha(0.0f);
  // Emptied first, so the check below sees just what this build produces. At zero alpha no quads
  // are made at all, rather than invisible ones.
  q.clear();
  UiSystem::Get().BuildQuads(q);
  EXPECT_TRUE(q.empty());
}

// A float such as 0.1f is not exactly 0.1, and printing it with full precision would show stray
// digits. The shortest form drops those, and also the ".0" of whole numbers.
TEST_F(LabelTest, NumberSettersUseTheShortestForm) {
  Canvas* canvas = MakeCanvas();
  Label* l = MakeLabel(canvas->transform(), {400, 100});
  struct Case {
    float v;
    const char* text;
  };
  for (Case c : {Case{3.0f, "3"}, Case{2.5f, "2.5"}, Case{0.1f, "0.1"}, Case{-1.0f, "-1"}}) {
    l->SetNumber(c.v);
    EXPECT_EQ(l->text(), c.text);
  }
  l->SetInteger(-42);
  EXPECT_EQ(l->text(), "-42");
  l->SetTextFormat("%g/%g", 2.5, 4.0);
  EXPECT_EQ(l->text(), "2.5/4");
}

// Nine characters take 90 units, which fit in 100. At 50 the text breaks into two lines of 40.
TEST_F(LabelTest, LayoutFollowsTheRectAndTheSettings) {
  Canvas* canvas = MakeCanvas();
  Label* l = MakeLabel(canvas->transform(), {100, 200});
  l->fontSize = 20;  // 10 units a character
  l->SetText("aaaa bbbb");
  EXPECT_EQ(l->layout().lines().size(), 1u);
  l->rectTransform()->SetSizeDelta({50, 200});
  EXPECT_EQ(l->layout().lines().size(), 2u);
  // This is a plain field with no setter to announce the change, yet the next layout() call must
  // reflect it.
  l->wordWrap = false;
  EXPECT_EQ(l->layout().lines().size(), 1u);
}

TEST_F(LabelTest, RichLabelHasTagsOn) {
  Canvas* canvas = MakeCanvas();
  auto* l = MakeRect(canvas->transform(), "R", {0, 0}, {400, 100})->sceneObject().AddComponent<RichLabel>();
  l->font = &font;
  l->SetText("<b>x</b>");
  EXPECT_EQ(l->layout().chars().size(), 1u);
  EXPECT_TRUE(l->layout().chars()[0].bold);
  // A lookup by the base type finds the derived component, so code that asks for a Label also
  // works with a RichLabel.
  EXPECT_NE(l->sceneObject().GetComponent<Label>(), nullptr);
}

// Passing null for the bold face is allowed as long as the text has no bold run to draw here.
TEST_F(LabelTest, DefaultFacesAreUsedWhenTheLabelNamesNone) {
  FixedFont regular;
  SetDefaultFontFaces(&regular, nullptr);
  Canvas* canvas = MakeCanvas();
  auto* l = MakeRect(canvas->transform(), "R", {0, 0}, {400, 100})->sceneObject().AddComponent<Label>();
  l->SetText("hi");
  // EXPECT rather than ASSERT, so a failure does not return before the defaults are reset below.
  EXPECT_EQ(l->layout().glyphs().size(), 2u);
  // The defaults are global and point at a local font, so they must be cleared before it goes out
  // of scope.
  SetDefaultFontFaces(nullptr, nullptr);
}

}  // namespace
