// Text: UTF-8 decoding, and laying glyphs out in a box (alignment, wrapping, best fit).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/host/desktop/renderer.h"
#include "platform/host/desktop/renderer_text.h"

using namespace platform;

namespace {

// Bytes that fit no valid sequence are replaced one for one, not once per broken sequence: the
// cut-short E2 82 gives two U+FFFD, the surrogate ED A0 80 three. Decoding resumes at the next
// good byte, as the b after the lone 80 shows.
TEST(Utf8, DecodesWellFormedTextAndReplacesWhatIsNot) {
    struct Case {
        std::string_view text;
        std::u32string expected;
    };
    for (const Case& c : {
             // Some literals are split because a hex escape takes in all the hex digits that
             // follow it: \x97 with the 3 joined on would be read as the one escape \x973.
             Case{"+10", U"+10"},
             Case{"\xC3\x97"
                  "3",
                  U"\u00D73"},  // ×3
             Case{"\xE2\x82\xAC"
                  "1",
                  U"\u20AC1"},                         // €1
             Case{"\xF0\x9F\x98\x80", U"\U0001F600"},  // four bytes
             Case{"a\x80"
                  "b",
                  U"a\uFFFDb"},                                      // lone continuation byte
             Case{"\xE2\x82", U"\uFFFD\uFFFD"},                      // cut short
             Case{"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong '/'
             Case{"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // a surrogate
             Case{"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
         }) {
        std::vector<char32_t> out;
        DecodeUtf8(c.text, out);
        EXPECT_EQ(std::u32string(out.begin(), out.end()), c.expected) << c.text;
    }
}

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        font = Font::Load(DefaultFontDirectory() + "/DejaVuSans.ttf", error);
        // A skip in SetUp keeps the test body from running, so the tests can dereference font
        // without checking it.
        if (!font) GTEST_SKIP() << error;
    }

    // The corners start inside out, so the first quad sets both of them. With no quads they stay
    // infinite; look at glyphs before trusting the corners.
    struct Block {
        Vec2 min{INFINITY};
        Vec2 max{-INFINITY};
        std::size_t glyphs = 0;
    };
    // Clears quads first, so quads and Lines() describe the latest Lay alone. Calls to Layout with
    // nullptr just measure and leave quads as they were.
    Block Lay(const TextRequest& request) {
        quads.clear();
        layout.Layout(*font, atlas, request, &quads);
        Block b;
        for (const GlyphQuad& q : quads) {
            b.min = glm::min(b.min, q.min);
            b.max = glm::max(b.max, q.max);
        }
        b.glyphs = quads.size();
        return b;
    }
    // Distinct lines, told apart by where their glyphs' quads end below (round letters dip a
    // little under the baseline, far less than a line).
    std::size_t Lines() const {
        std::vector<float> bottoms;
        for (const GlyphQuad& q : quads) {
            // A quad whose bottom lies within 8 units of one already noted belongs to that line;
            // otherwise it starts a new one. The texts counted here have no p or g, whose tails
            // could pass for another line.
            if (std::none_of(bottoms.begin(), bottoms.end(), [&](float b) { return std::abs(b - q.min.y) < 8.0f; }))
                bottoms.push_back(q.min.y);
        }
        return bottoms.size();
    }

    Atlas atlas{1024, 1024};
    std::unique_ptr<Font> font;
    TextLayout layout;
    std::vector<GlyphQuad> quads;
};

TEST_F(TextLayoutTest, AnchorsPlaceTheBlockInTheBox) {
    const Vec2 box{400.0f, 200.0f};
    for (int a = 0; a < 9; ++a) {
        // Anchors run row by row from the upper left, so a % 3 is the column and a / 3 the row: 5
        // is column 2, row 1, the middle of the right edge.
        const auto anchor = static_cast<TextAnchor>(a);
        const Block b = Lay({"Level", 40.0f, box, anchor, true});
        ASSERT_EQ(b.glyphs, 5u);
        const float left = b.min.x, right = box.x - b.max.x;
        // y grows upward, so the room above the text is measured from the box's height and the
        // room below is min.y itself.
        const float top = box.y - b.max.y, bottom = b.min.y;
        SCOPED_TRACE(a);
        switch (a % 3) {
            case 0:
                EXPECT_LT(left, 8.0f);
                EXPECT_GT(right, 200.0f);
                break;
            case 1: EXPECT_NEAR(left, right, 6.0f); break;
            case 2:
                EXPECT_LT(right, 8.0f);
                EXPECT_GT(left, 200.0f);
                break;
        }
        // A line's box includes room above the capitals and below the baseline.
        switch (a / 3) {
            case 0:
                EXPECT_LT(top, 20.0f);
                EXPECT_GT(bottom, 100.0f);
                break;
            case 1: EXPECT_NEAR(top, bottom, 16.0f); break;
            case 2:
                EXPECT_LT(bottom, 20.0f);
                EXPECT_GT(top, 100.0f);
                break;
        }
    }
    // With no box the anchor places the text around the origin (3D labels).
    const Block centred = Lay({"+10", 1.0f, Vec2(0.0f), TextAnchor::MiddleCenter, false});
    // Text centred on the origin has min equal to -max. The size is 1 here, so the tolerances are
    // a tenth and a quarter of the font size.
    EXPECT_NEAR(centred.min.x, -centred.max.x, 0.1f);
    EXPECT_NEAR(centred.min.y, -centred.max.y, 0.25f);
}

TEST_F(TextLayoutTest, WrapsAtSpacesThenBetweenLettersAndKeepsInsideTheBox) {
    const TextRequest words{"one two three four", 30.0f, {140.0f, 400.0f}, TextAnchor::UpperLeft, true};
    EXPECT_EQ(Lay(words).glyphs, 15u) << "spaces draw nothing";
    EXPECT_EQ(Lines(), 3u) << "one two / three / four";
    EXPECT_LE(layout.Layout(*font, atlas, words, nullptr).x, 140.0f);

    Lay({"one two three four", 30.0f, {150.0f, 400.0f}, TextAnchor::UpperLeft, false});
    EXPECT_EQ(Lines(), 1u) << "without wrapping only newlines break";
    Lay({"one\ntwo", 30.0f, {1000.0f, 400.0f}, TextAnchor::UpperLeft, true});
    EXPECT_EQ(Lines(), 2u);

    // One word with no space to break at and wider than the box: it has to break between letters,
    // and the 12 glyphs show that none is lost or doubled at a break.
    const TextRequest word{"MMMMMMMMMMMM", 30.0f, {100.0f, 400.0f}, TextAnchor::UpperLeft, true};
    EXPECT_EQ(Lay(word).glyphs, 12u);
    EXPECT_GE(Lines(), 3u);
    EXPECT_LE(layout.Layout(*font, atlas, word, nullptr).x, 100.0f);
}

TEST_F(TextLayoutTest, BestFitIsTheLargestSizeThatFits) {
    // Takes the request by value, so trying another size leaves the caller's untouched.
    auto fits = [&](TextRequest r, float size) {
        r.size = size;
        const Vec2 block = layout.Layout(*font, atlas, r, nullptr);
        return block.x <= r.box.x && block.y <= r.box.y;
    };
    const TextRequest tight{"TAP TO PLAY", 80.0f, {300.0f, 60.0f}, TextAnchor::MiddleCenter, true};
    const float size = layout.BestFitSize(*font, atlas, tight);
    EXPECT_LT(size, 80.0f);
    EXPECT_TRUE(fits(tight, size));
    // Failing one unit larger pins the answer to within 1 of the largest size that fits.
    EXPECT_FALSE(fits(tight, size + 1.0f));

    const TextRequest roomy{"OK", 40.0f, {300.0f, 100.0f}, TextAnchor::MiddleCenter, true};
    // The request's own size is the upper limit: text with room to spare is not enlarged past 40.
    EXPECT_EQ(layout.BestFitSize(*font, atlas, roomy), 40.0f);
    const TextRequest hopeless{"WIDE WORDS", 40.0f, {1.0f, 1.0f}, TextAnchor::MiddleCenter, true};
    // When nothing fits, the search ends at size 1 rather than 0.
    EXPECT_EQ(layout.BestFitSize(*font, atlas, hopeless), 1.0f);
}

TEST_F(TextLayoutTest, MissingGlyphsShowAsQuestionMarksAndTheAtlasFillsOnlyOnce) {
    const Block known = Lay({"?", 20.0f, {100.0f, 100.0f}, TextAnchor::UpperLeft, false});
    // Copied, because the next Lay clears quads.
    const GlyphQuad question = quads.at(0);
    // DejaVu Sans has no CJK glyphs.
    Lay({"\xE4\xB8\x80", 20.0f, {100.0f, 100.0f}, TextAnchor::UpperLeft, false});
    ASSERT_EQ(quads.size(), 1u);
    // The same corner in the atlas means the same picture: the missing glyph is drawn with the
    // question mark's.
    EXPECT_EQ(quads[0].uv.min, question.uv.min);
    EXPECT_EQ(known.glyphs, 1u);

    // Taking the dirty rows also resets them. This call drops what earlier text left, the next one
    // takes the rows for "Level 12" at size 20, and so the last can report rows from the size 90
    // layout alone.
    static_cast<void>(atlas.TakeDirtyRows());
    Lay({"Level 12", 20.0f, {300.0f, 100.0f}, TextAnchor::UpperLeft, false});
    static_cast<void>(atlas.TakeDirtyRows());
    Lay({"Level 12", 90.0f, {900.0f, 200.0f}, TextAnchor::UpperLeft, false});
    EXPECT_FALSE(atlas.TakeDirtyRows()) << "a glyph is rasterised once, whatever size it is drawn at";
}

}  // namespace
