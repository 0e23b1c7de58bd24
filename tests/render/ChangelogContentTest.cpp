#include "RenderSupport.h"
#include "panels/ChangelogStyle.h"
#include "panels/panel_changelog.h"

#include <gtest/gtest.h>

namespace
{
// Layout measures with the program's own typeface, as the panel does.
class ChangelogLayout : public RenderSupport::WithCustomLookAndFeel
{
protected:
    static float measure (const juce::AttributedString& text, float width)
    {
        juce::TextLayout layout;
        layout.createLayout (text, width);
        return layout.getHeight();
    }
};

TEST_F (ChangelogLayout, EmptyTextIsTwoUnitsHigh)
{
    const std::vector<ChangelogLine> lines;
    panel_changelog::ChangelogContent content (lines);
    content.layoutLines (552, 6.0f);

    EXPECT_TRUE (content.getLayout().empty());
    EXPECT_EQ (content.getWidth(), 552);
    EXPECT_EQ (content.getHeight(), 12);
}

TEST_F (ChangelogLayout, ItemsFollowEachOtherByMeasuredHeightAndTheirSpacing)
{
    const float u = 6.0f;
    const int width = 300;
    const std::vector<ChangelogLine> lines {
        { LineKind::Bullet, "A first item long enough to wrap onto a second line at this narrow width of the view" },
        { LineKind::Bullet, "**Fix:** second" },
        { LineKind::Heading2, "v1.0" },
        { LineKind::Spacer, {} },
        { LineKind::Paragraph, "closing words" },
    };

    panel_changelog::ChangelogContent content (lines);
    content.layoutLines (width, u);
    const auto& layout = content.getLayout();
    ASSERT_EQ (layout.size(), lines.size());

    // Each line is measured at the width left of its indent and one unit of margin.
    for (const auto& line : layout)
    {
        if (line.kind != LineKind::Spacer)
        {
            EXPECT_FLOAT_EQ (line.height, measure (line.styledText, (float) width - line.indent - u));
        }
    }

    const auto singleLine = measure (layout[1].styledText, (float) width - 4.0f * u - u);
    EXPECT_GT (layout[0].height, 1.5f * singleLine) << "the long item wraps";

    EXPECT_FLOAT_EQ (layout[0].top, u);
    EXPECT_FLOAT_EQ (layout[0].indent, 4.0f * u);
    EXPECT_FLOAT_EQ (layout[1].top - layout[0].top, layout[0].height + 0.3f * u);
    EXPECT_FLOAT_EQ (layout[2].top, layout[1].top + layout[1].height + 0.3f * u + 1.0f * u);
    EXPECT_FLOAT_EQ (layout[2].indent, 0.0f);
    EXPECT_FLOAT_EQ (layout[3].top, layout[2].top + layout[2].height + 0.5f * u);
    EXPECT_FLOAT_EQ (layout[3].height, 1.5f * u);
    EXPECT_FLOAT_EQ (layout[4].top, layout[3].top + 1.5f * u);
    EXPECT_EQ (content.getHeight(), juce::roundToInt (layout[4].top + layout[4].height + 0.3f * u + u));

    // The heading's text is one bold run: "**" would not change a heading anyway.
    EXPECT_EQ (layout[1].styledText.getNumAttributes(), 2);
    EXPECT_EQ (layout[1].styledText.getText(), "Fix: second");
}

TEST_F (ChangelogLayout, ANewLayoutReplacesTheOldOne)
{
    const std::vector<ChangelogLine> lines { { LineKind::Paragraph, "some words that wrap when the width is small enough" } };
    panel_changelog::ChangelogContent content (lines);

    content.layoutLines (120, 6.0f);
    const auto narrow = content.getLayout().front().height;
    content.layoutLines (552, 6.0f);

    ASSERT_EQ (content.getLayout().size(), 1u);
    EXPECT_LT (content.getLayout().front().height, narrow);
    EXPECT_EQ (content.getWidth(), 552);
}
} // namespace
