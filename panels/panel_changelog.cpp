/*
 * Turns release notes into styled, word-wrapped lines and shows them in a view that scrolls
 * vertically. The constructor parses the text into lines, and the content keeps a reference to
 * that vector. When the panel is resized, layoutLines() measures those lines into a layout, from
 * which both the painting and the screen reader's plain text are made. Until then the layout is
 * empty and there is nothing to draw or read. The panel itself paints the frame, the close control
 * and the focus ring.
 */
#include "panels/panel_changelog.h"

#include "installer/core/ProductText.h"

#include "theme/FocusRing.h"
#include "theme/Palette.h"

panel_changelog::panel_changelog (const juce::String& releaseNotes, const juce::String& name)
    : productName (name)
{
    parseChangelog (releaseNotes);

    // The content refers to the panel's vector and does not copy it. lines is declared before
    // content, so it is destroyed after it.
    content = std::make_unique<ChangelogContent> (lines);

    viewport = std::make_unique<juce::Viewport>();
    addAndMakeVisible (*viewport);
    // False leaves the ownership with the content pointer; with true the viewport would delete the
    // component as well.
    viewport->setViewedComponent (content.get(), false);
    // Vertical bar on, horizontal bar off: the lines are wrapped to the visible width, so there is
    // nothing to scroll sideways.
    viewport->setScrollBarsShown (true, false, false, false);

    // The notes, not the viewport, take the focus: the panel draws their ring,
    // and the keys still reach the viewport, their parent.
    viewport->setWantsKeyboardFocus (false);
    content->setWantsKeyboardFocus (true);
    content->setExplicitFocusOrder (1);
    viewport->setExplicitFocusOrder (1);
    content->setTitle ("CHANGELOG - " + toCapitals (productName));
    setTitle (content->getTitle());
    viewport->setTitle ("Release notes");
    viewport->getVerticalScrollBar().setTitle ("Release notes scroll bar");
    viewport->getHorizontalScrollBar().setTitle ("Release notes scroll bar");

    // A click anywhere on the notes or their scroll bar hides the focus ring, as elsewhere.
    viewport->addMouseListener (this, true);

    closeButton = createCloseButton();
}

// The viewport goes before the content it shows and only lets go of it.
panel_changelog::~panel_changelog() = default;

void panel_changelog::parseChangelog (const juce::String& text)
{
    // A second call adds to the lines already there. The content reads them in layoutLines(), so
    // added lines appear after the next layout, not at once.
    parseChangelogText (text, lines);
}

void panel_changelog::paint (juce::Graphics& g)
{
    paintFrame (g, "CHANGELOG - " + toCapitals (productName));
    paintCloseControl (g, *closeButton);
    // The ring follows the viewport's bounds, since the content can be taller than the view and
    // moves as it scrolls.
    FocusRing::paint (g, *content, viewport->getBounds().toFloat(), 0.5f * unit, unit);
}

void panel_changelog::resized()
{
    const auto u = unit;

    viewport->setBounds (juce::roundToInt (4.0f * u), juce::roundToInt (12.0f * u), juce::roundToInt (92.0f * u), juce::roundToInt (80.0f * u));
    content->layoutLines (viewport->getMaximumVisibleWidth(), u);

    // The new height can show or hide the scroll bar, which changes the width
    // beside it: lay the notes out again for that width, so that no text runs
    // under the bar. A wider layout is never taller, so once is enough.
    if (content->getWidth() != viewport->getMaximumVisibleWidth())
        content->layoutLines (viewport->getMaximumVisibleWidth(), u);

    placeCloseButton (*closeButton);
}

void panel_changelog::buttonClicked (juce::Button*)
{
    dismiss();
}

//==============================================================================
panel_changelog::ChangelogContent::ChangelogContent (const std::vector<ChangelogLine>& linesToShow)
    : lines (linesToShow)
{
}

// Stacks the lines from top to bottom, with y as the running position in fractional pixels. Each
// source line gives one layout entry, spacers included, in the same order. The width and unit are
// kept because paint() must use the same values as the measuring.
void panel_changelog::ChangelogContent::layoutLines (int width, float newUnit)
{
    layoutWidth = width;
    unit = newUnit;
    layout.clear();

    const auto u = unit;
    // One unit stays free above the first line, and setSize() below adds one after the last.
    // Without any lines the component is therefore two units high.
    auto y = u;

    for (const auto& line : lines)
    {
        if (line.kind == LineKind::Spacer)
        {
            layout.push_back ({ LineKind::Spacer, {}, y, 1.5f * u, 0.0f });
            y += 1.5f * u;
            continue;
        }

        const auto style = getLineStyle (line.kind, u);

        juce::AttributedString styledText;
        styledText.setJustification (juce::Justification::topLeft);
        styledText.setWordWrap (juce::AttributedString::byWord);
        styledText.setLineSpacing (0.0f);
        styledText.setReadingDirection (juce::AttributedString::natural);
        appendStyledText (styledText, line.text, style.regular, style.bold, style.italic, style.colour);

        // The text gets the width less its indent on the left and one unit on the right. With a
        // width of 828, an indent of 36 and a unit of 9, that is 783. Fitting and measuring must
        // use the same figure, or the height would belong to different line breaks.
        styledText = fitToWidth (styledText, (float) width - style.indent - u);

        juce::TextLayout measured;
        measured.createLayout (styledText, (float) width - style.indent - u);

        // The space after one line and the space before the next add up. From y = 9, a space
        // before of 9, a height of 27 and a space after of 4.5 put the top at 18 and the next y at
        // 49.5.
        const auto top = y + style.spaceBefore;
        const auto height = measured.getHeight();
        layout.push_back ({ line.kind, styledText, top, height, style.indent });
        y = top + height + style.spaceAfter;
    }

    setSize (width, juce::roundToInt (y + u));
}

// Reads the layout, not the parsed lines, so it returns an empty string before the first
// layoutLines(). Line feeds inside an entry are removed to keep it on one line, and spacers are
// left out.
juce::String panel_changelog::ChangelogContent::getPlainText() const
{
    juce::StringArray text;

    for (const auto& line : layout)
        if (line.kind != LineKind::Spacer)
            text.add ((line.kind == LineKind::Bullet ? juce::String::charToString ((juce::juce_wchar) 0x2022) + " " : juce::String()) + line.styledText.getText().removeCharacters ("\n"));

    return text.joinIntoString ("\n");
}

void panel_changelog::ChangelogContent::focusGained (FocusChangeType cause)
{
    // Focus that arrives by the Tab key switches the ring on; other causes leave that setting
    // alone.
    if (cause == focusChangedByTabKey)
        FocusRing::setKeyboardInUse (true);

    // The viewport puts a holder component between itself and its content, so it is searched for
    // up the parent chain. The repaint goes to the panel, which draws the ring; without a viewport
    // or panel around it, nothing is repainted.
    if (auto* scroller = findParentComponentOfClass<juce::Viewport>())
        if (auto* panel = scroller->getParentComponent())
            FocusRing::repaint (*panel, scroller->getBounds());
}

void panel_changelog::ChangelogContent::focusLost (FocusChangeType)
{
    // Runs the same repaint to remove the ring. Passing a cause other than the Tab key keeps the
    // loss of focus from switching keyboard use on.
    focusGained (focusChangedDirectly);
}

std::unique_ptr<juce::AccessibilityHandler> panel_changelog::ChangelogContent::createAccessibilityHandler()
{
    struct PlainText : juce::AccessibilityTextValueInterface
    {
        explicit PlainText (const ChangelogContent& c) : content (c) {}
        bool isReadOnly() const override { return true; }
        // Asked for afresh at each query, so the reader gets the text of the latest layout.
        juce::String getCurrentValueAsString() const override { return content.getPlainText(); }
        void setValueAsString (const juce::String&) override {}
        const ChangelogContent& content;
    };

    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText, juce::AccessibilityActions(), juce::AccessibilityHandler::Interfaces { std::make_unique<PlainText> (*this) });
}

void panel_changelog::ChangelogContent::paint (juce::Graphics& g)
{
    const auto u = unit;

    for (const auto& line : layout)
    {
        if (line.kind == LineKind::Spacer)
            continue;

        if (line.kind == LineKind::Bullet)
        {
            // The bullet is drawn apart from the text, near the left edge, so that wrapped lines
            // align at the indent and not under the bullet. It is not part of styledText, which is
            // why getPlainText() adds its own.
            g.setColour (Palette::textMuted);
            g.setFont (juce::Font (3.0f * u, juce::Font::bold));
            g.drawText (juce::String::charToString ((juce::juce_wchar) 0x2022),
                        juce::Rectangle<int> (juce::roundToInt (0.5f * u), juce::roundToInt (line.top), juce::roundToInt (3.0f * u), juce::roundToInt (3.5f * u)),
                        juce::Justification::topLeft,
                        false);
        }

        // The width matches the one measured in layoutLines(). A different width could break the
        // text elsewhere and run it into the next line's space.
        line.styledText.draw (g, { line.indent, line.top, (float) layoutWidth - line.indent - u, line.height + u });
    }
}
