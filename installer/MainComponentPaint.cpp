/*
 * Draws the installer's screen from three sources: the unit, which scales its lengths, the model's
 * state, and the bounds and mouse state of the buttons. paint() lays down the fixed parts, then
 * exactly one of the end state, the pass's progress or the format rows, and puts the focus rings
 * on top. The parts share one graphics context, so a typeface, height or colour set in one carries
 * over into the next. Painting also looks at the file system, to show each format's installed
 * state, and loads the warning icon when a failure is first drawn.
 */
#include "installer/MainComponent.h"

#include "BinaryData.h"
#include "installer/core/ProductInfo.h"
#include "installer/core/ProductText.h"
#include "theme/FittedLine.h"
#include "theme/FocusRing.h"
#include "theme/Geometry.h"
#include "theme/HitTarget.h"
#include "theme/IconLoader.h"
#include "theme/Palette.h"

// The screen's whole look, its buttons' included: they are transparent hit
// targets, drawn here from their bounds and mouse state.

static juce::Rectangle<float> rect (float x, float y, float w, float h)
{
    return Geometry::nonNegative (x, y, w, h);
}

juce::Colour MainComponent::getButtonFill (const juce::Button& button) const
{
    // Asks through the two virtual queries, not the button itself, so that an override governs the
    // painting too.
    return HitTarget::getButtonFill (isButtonPressed (button), isButtonHovered (button));
}

void MainComponent::paintExtrasButton (juce::Graphics& g, const juce::Button& button, juce::Colour fill, float cornerSize) const
{
    // Leaves the fill as the current colour; a caller sets its own before drawing text on top.
    g.setColour (fill);
    g.fillRoundedRectangle (button.getBounds().toFloat(), cornerSize);
}

static void setFontHeight (juce::Graphics& g, float height)
{
    // Changes the height alone. Typeface and horizontal scale carry over, which is why
    // paintHeader() puts the scale back to 1 after each squeezed line.
    g.setFont (g.getCurrentFont().withHeight (height));
}

// Each part leaves the font as the next one expects it: they run in this order.
void MainComponent::paint (juce::Graphics& g)
{
    paintBackground (g);
    paintHeader (g);
    paintSectionTitles (g);
    paintExtras (g);
    paintInstallButton (g);

    // The end state is tested first. The progress branch is entered only while a pass runs, the
    // one time its counters may be read.
    if (installDone)
        paintEndState (g);
    else if (model->isPassRunning())
        paintPassProgress (g);
    else
        paintFormatRows (g);

    // After everything else, so that no fill covers a ring.
    paintFocusRings (g);
}

// The top bar and the resize corner's dots.
void MainComponent::paintBackground (juce::Graphics& g)
{
    const auto u = unit;
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();

    // Has to come first: it covers the whole area, as setOpaque (true) promises, and would wipe
    // out anything drawn before it.
    g.fillAll (Palette::background);

    g.setColour (Palette::accentBlue);
    g.fillRect (rect (0.0f, 0.0f, 100.0f * u, u));

    g.setColour (Palette::textMuted.withAlpha (0.5f));
    // Three dots, each one unit wide, placed from the bottom right corner. At 600 by 600 pixels
    // they start at (588, 588), (588, 576) and (576, 588).
    g.fillEllipse (W - 2.0f * u, H - 2.0f * u, u, u);
    g.fillEllipse (W - 2.0f * u, H - 4.0f * u, u, u);
    g.fillEllipse (W - 4.0f * u, H - 2.0f * u, u, u);
}

// The product's name and version, the maker's logo and the installer's own name and version.
void MainComponent::paintHeader (juce::Graphics& g)
{
    const auto u = unit;
    const auto W = (float) getWidth();

    // The context arrives with a default font. Later parts that only change the height go on using
    // the typeface set here.
    g.setFont (juce::Font (lookAndFeel.regularTypeface));

    g.setColour (Palette::textMuted);
    setFontHeight (g, 9.0f * u);
    {
        // Up to the right margin at 96 units, condensed or cut rather than clipped at the edge.
        const auto header = FittedLine::fit (g.getCurrentFont(), toCapitals (model->getProductName()) + " DEMO", 92.0f * u);
        g.setFont (header.font);
        // The name and the version line share one box from 8 to 20 units: the name is held to its
        // top, the version to its bottom.
        g.drawText (header.text, rect (4.0f * u, 8.0f * u, 92.0f * u, 12.0f * u), juce::Justification::topLeft, false);
        // Without this the version line would be squeezed along with a long product name.
        g.setFont (header.font.withHorizontalScale (1.0f));
    }

    setFontHeight (g, 4.0f * u);
    g.setColour (Palette::textMuted.withAlpha (0.5f));
    g.drawText ("Version " + model->getProductVersion() + platformSuffix, rect (4.0f * u, 8.0f * u, W, 12.0f * u), juce::Justification::bottomLeft, true);

    logo->replaceColour (juce::Colours::black, Palette::textLight);
    IconLoader::drawWithin (g, *logo, rect (4.0f * u, 2.5f * u, 26.7f * u, 3.7f * u), juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);
    // Back to black, the colour it was loaded with, so that each paint starts from the same
    // drawable.
    logo->replaceColour (Palette::textLight, juce::Colours::black);

    setFontHeight (g, 3.0f * u);
    {
        // Condensed, never cut off, where the typeface runs wider than the room
        // between its start and the right margin at 96 units that every other
        // element keeps.
        const juce::String name ("TOLLVANDERWICK");
        const auto startX = (int) (75.0f * u);
        const auto room = 96.0f * u - (float) startX;
        // Measured at scale 1. At 600 pixels wide the room is 576 - 450 = 126, so a width of 140
        // is scaled by 126 / 140 = 0.9. With no width at all the room is 0 and the scale is left
        // alone.
        const auto width = g.getCurrentFont().getStringWidthFloat (name);

        if (width > room && room > 0.0f)
            g.setFont (g.getCurrentFont().withHorizontalScale (room / width));

        // The y given here is the text's baseline, not the top of a box as with drawText().
        g.drawSingleLineText (name, startX, (int) (4.0f * u), juce::Justification::left);
        g.setFont (g.getCurrentFont().withHorizontalScale (1.0f));
    }

    setFontHeight (g, 2.0f * u);
    g.drawSingleLineText (juce::String ("v") + ProductInfo::installerVersion, (int) (75.0f * u), (int) (6.0f * u), juce::Justification::left);
}

// FORMATS and EXTRAS, each over its rule.
void MainComponent::paintSectionTitles (juce::Graphics& g)
{
    const auto u = unit;

    g.setColour (Palette::textMuted);
    setFontHeight (g, 4.0f * u);
    // The baseline at 26 units leaves 1.5 units above the rule at 27.5; EXTRAS keeps the same gap,
    // 70 to 71.5.
    g.drawSingleLineText ("FORMATS", (int) (4.0f * u), (int) (26.0f * u), juce::Justification::left);
    g.fillRect (rect (4.0f * u, 27.5f * u, 92.0f * u, 0.25f * u));
    g.drawSingleLineText ("EXTRAS", (int) (4.0f * u), (int) (70.0f * u), juce::Justification::left);
    g.fillRect (rect (4.0f * u, 71.5f * u, 92.0f * u, 0.25f * u));
}

void MainComponent::paintExtras (juce::Graphics& g)
{
    const auto u = unit;

    setFontHeight (g, 2.25f * u);

    for (const auto* extra : extrasButtons)
    {
        const auto& button = *extra;
        paintExtrasButton (g, button, getButtonFill (button), 0.5f * u);
        // Set again for each button, because paintExtrasButton() has just left the fill colour
        // behind.
        g.setColour (Palette::background);
        // The caption is the component name itself, so renaming an extras row changes both the
        // lookup key and what is seen.
        g.drawText (button.getName(), button.getBounds().toFloat(), juce::Justification::centred, true);
    }
}

// INSTALL, or UNINSTALL while Shift is held, under its icon.
void MainComponent::paintInstallButton (juce::Graphics& g)
{
    const auto u = unit;
    const auto bounds = installButton->getBounds().toFloat();
    paintExtrasButton (g, *installButton, getButtonFill (*installButton), u);

    // A button of 10 units leaves 7 for the icon, or 42 of 60 pixels at a width of 600.
    const auto iconArea = bounds.reduced (1.5f * u);
    IconLoader::drawWithin (g, *installIcon, rect (iconArea.getX(), iconArea.getY(), iconArea.getWidth(), iconArea.getHeight()), juce::RectanglePlacement::centred);

    // The text box starts 3.5 units lower than the button but keeps its height, so the word, held
    // to the box's bottom, stands below the button. Its height is still the 2.25 units that
    // paintExtras() set.
    g.setColour (Palette::textMuted);
    // Squeezed rather than cut to "UNINST...": the word is what Shift changes.
    g.drawFittedText (uninstallMode ? "UNINSTALL" : "INSTALL",
                      rect (bounds.getX(), bounds.getY() + 3.5f * u, bounds.getWidth(), bounds.getHeight()).toNearestInt(),
                      juce::Justification::centredBottom,
                      1,
                      0.6f);
}

void MainComponent::paintFocusRings (juce::Graphics& g)
{
    // Only the focused control's ring shows, and only once the keyboard is in use.
    const auto u = unit;

    // The radius follows the shape under the ring: half a unit for the extras, as in
    // paintExtras(), and a full unit for the other buttons.
    for (const auto* button : extrasButtons)
        FocusRing::paint (g, *button, button->getBounds().toFloat(), 0.5f * u, u);

    for (const auto* button : { installButton, selectAllButton })
        FocusRing::paint (g, *button, button->getBounds().toFloat(), u, u);

    for (const auto* button : formatButtons)
        FocusRing::paint (g, *button, button->getBounds().toFloat(), u, u);
}

void MainComponent::paintEndState (juce::Graphics& g)
{
    const auto u = unit;
    const auto iconArea = rect (16.0f * u, 40.0f * u, 68.0f * u, 14.0f * u);
    const auto& passResult = model->getPassResult();
    const bool failed = ! passResult.succeeded();

    if (failed)
    {
        if (warningIcon == nullptr)
            warningIcon = IconLoader::loadIcon (BinaryData::icon_warning_svg, (size_t) BinaryData::icon_warning_svgSize, Palette::accentOrange);

        IconLoader::drawWithin (g, *warningIcon, iconArea, juce::RectanglePlacement::centred);
    }
    else
    {
        // The INSTALL button's own icon, turned green for this one drawing.
        installIcon->replaceColour (Palette::iconInk, Palette::accentGreen);
        IconLoader::drawWithin (g, *installIcon, iconArea, juce::RectanglePlacement::centred);
        // Must be undone: paintInstallButton() draws the same icon in each paint and would
        // otherwise show it green from the next one on.
        installIcon->replaceColour (Palette::accentGreen, Palette::iconInk);
    }

    // A complete font, so the small size left over from the INSTALL button has no effect here.
    g.setFont (juce::Font (lookAndFeel.regularTypeface).withHeight (8.0f * u));
    g.setColour (Palette::textLight);
    // Held to the bottom of a box that ends at 66 units, the word of 8 units takes up about 58 to
    // 66, clear of the icon, which ends at 54.
    g.drawText (failed ? "FAILED!" : "SUCCESS!", rect (4.0f * u, 28.0f * u, 92.0f * u, 38.0f * u), juce::Justification::centredBottom, true);

    // The line under the word says what the pass did or could not do.
    g.setFont (g.getCurrentFont().withHeight (3.0f * u));
    // The message has the band from 32 to 38 units; the icon starts at 40.
    g.setColour (Palette::textMuted);
    g.drawText (failed ? passResult.describeFailure() : passResult.describeSuccess(), rect (4.0f * u, 32.0f * u, 92.0f * u, 6.0f * u), juce::Justification::centred, true);
}

// Where SUCCESS! will appear: which format the pass is on and how far, by bytes.
void MainComponent::paintPassProgress (juce::Graphics& g)
{
    const auto u = unit;
    const auto& progress = model->getPassProgress();
    // Each counter is loaded once, so the text and the bar in this frame use the same numbers
    // while the pass goes on writing. The three loads are still separate moments, which is one
    // reason the bar's share is clamped below.
    const auto format = progress.format.load();
    const auto done = progress.bytesDone.load();
    const auto total = progress.bytesTotal.load();

    g.setFont (juce::Font (lookAndFeel.regularTypeface).withHeight (8.0f * u));
    g.setColour (Palette::textLight);
    g.drawText (uninstallMode ? "REMOVING" : "INSTALLING", rect (4.0f * u, 28.0f * u, 92.0f * u, 38.0f * u), juce::Justification::centredBottom, true);

    // A megabyte is a million bytes here, shown to one decimal: 12,345,678 becomes "12.3".
    const auto megabytes = [] (juce::int64 bytes)
    { return juce::String ((double) bytes / 1.0e6, 1); };
    auto line = format >= 0 ? juce::String (PluginFormat::get (format).formatName) : juce::String();

    // With no format the line stays empty; with a format but no total it shows the name alone.
    if (format >= 0 && total > 0)
        line << ": " << megabytes (done) << " of " << megabytes (total) << " MB";

    g.setFont (g.getCurrentFont().withHeight (3.0f * u));
    g.setColour (Palette::textMuted);
    g.drawText (line, rect (4.0f * u, 32.0f * u, 92.0f * u, 6.0f * u), juce::Justification::centred, true);

    // The bar: the format's bytes written so far.
    const auto bar = rect (20.0f * u, 46.0f * u, 60.0f * u, 1.2f * u);
    // The track is drawn at full width first, and the green part goes over it.
    g.setColour (Palette::iconInk);
    g.fillRoundedRectangle (bar, 0.6f * u);

    // Also keeps the division below from dividing by zero.
    if (total > 0)
    {
        g.setColour (Palette::accentGreen);
        // 25 of 100 bytes gives 0.25 of 60 units, so 15 units, or 90 of 360 pixels at a width of
        // 600. The limits keep the bar inside its track.
        g.fillRoundedRectangle (bar.withWidth (bar.getWidth() * (float) juce::jlimit (0.0, 1.0, (double) done / (double) total)), 0.6f * u);
    }
}

void MainComponent::paintFormatRows (juce::Graphics& g)
{
    const auto u = unit;

    {
        const auto bounds = selectAllButton->getBounds().toFloat();
        // Only a press changes this button's look; hovering does not.
        const bool pressed = isButtonPressed (*selectAllButton);

        g.setFont (g.getCurrentFont().withHeight (2.7f * u));
        g.setColour (pressed ? Palette::accentGreen : Palette::textMuted.withAlpha (0.1f));
        g.fillRoundedRectangle (bounds, u);
        g.setColour (pressed ? Palette::iconInk : Palette::textMuted);
        // Written out, because the component name has an underscore where the caption has a space.
        g.drawText ("SELECT ALL", bounds, juce::Justification::centred, true);
    }

    // All three looked at together, before any row is drawn: the system calls
    // then break into the drawing once, not once a row.
    std::array<DetectionResult, PluginFormat::count> results;

    for (int i = 0; i < PluginFormat::count; ++i)
        results[(size_t) i] = detectInstallState (i);

    for (int i = 0; i < PluginFormat::count; ++i)
    {
        const auto& button = *formatButtons[(size_t) i];
        const auto bounds = button.getBounds().toFloat();
        const bool hovered = isButtonHovered (button);
        const auto& result = results[(size_t) i];

        switch (result.state)
        {
            case InstallState::notInstalled:
                // The state picks the colour and hovering only makes it denser: by 0.15 here, from
                // 0.9 to 1.0 in the other two cases.
                g.setColour (Palette::textMuted.withAlpha (Palette::notInstalledAlpha + (hovered ? 0.15f : 0.0f)));
                break;
            case InstallState::installed:
                g.setColour (Palette::accentBlue.withAlpha (hovered ? 1.0f : 0.9f));
                break;
            case InstallState::needsUpdate:
                g.setColour (Palette::accentOrange.withAlpha (hovered ? 1.0f : 0.9f));
                break;
        }

        g.fillRoundedRectangle (bounds, u);

        // Read from the model, not the button's toggle state, and independent of the fill, so a
        // format can be selected in any installed state. The stroke of half a unit is centred on
        // the edge, a quarter to each side.
        if (model->isSelected (i))
        {
            g.setColour (Palette::accentYellow);
            g.drawRoundedRectangle (bounds, u, 0.5f * u);
        }

        // The text starts 11.5 units in, past the icon, which takes 1 to 9. With 1.5 units off the
        // top and the bottom, a row of 10 units leaves 7, enough for the name at 2.975 and the
        // status at 2.55 without overlap.
        const auto text = rect (bounds.getX() + 11.5f * u, bounds.getY() + 1.5f * u, bounds.getWidth() - 3.0f * u, bounds.getHeight() - 3.0f * u);

        g.setColour (Palette::background);
        g.setFont (g.getCurrentFont().withHeight (2.975f * u));
        g.drawText (PluginFormat::get (i).formatName, text, juce::Justification::topLeft, true);
        g.setFont (g.getCurrentFont().withHeight (2.55f * u));
        // The same words that makeAccessible() gives as the button's description, so the screen
        // and a screen reader agree.
        g.drawText (getStatusText (result), text, juce::Justification::bottomLeft, true);

        IconLoader::drawWithin (g, *formatIcons[(size_t) i], rect (bounds.getX() + u, bounds.getY() + u, 8.0f * u, bounds.getHeight() - 2.0f * u), juce::RectanglePlacement::centred);
    }
}
