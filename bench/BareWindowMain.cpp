/*
 * Opens a plain JUCE window around a fixed-size, single-colour content component, as the start-up
 * time the installer is compared with. JUCE calls initialise, which builds the window, shows it
 * and then hands over to FirstPaintProbe; shutdown destroys it again.
 */
#include "FirstPaintProbe.h"

// The floor for start-up: a JUCE window like the installer's (native title bar,
// square, resizable, 600 x 600 content) that paints one colour.
class BareContent : public juce::Component
{
public:
    // The size must be set here, because the window fits itself to its content when it takes the
    // component over.
    BareContent() { setSize (600, 600); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1d1f24)); }
};

class BareWindowApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "qf_bare_window"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<juce::DocumentWindow> (getApplicationName(),
                                                         juce::Desktop::getInstance().getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                                         juce::DocumentWindow::allButtons);
        window->setUsingNativeTitleBar (true);
        window->setContentOwned (new BareContent(), true);
        window->setResizable (true, true);

        if (auto* constrainer = window->getConstrainer())
            constrainer->setFixedAspectRatio (1.0);

        // Passes back the size the window already took from its content, so only its position
        // changes.
        window->centreWithSize (window->getWidth(), window->getHeight());
        window->setVisible (true);
        FirstPaintProbe::attachToFirstWindow();
    }

    // Frees the window while JUCE's GUI is still running.
    void shutdown() override { window = nullptr; }

private:
    std::unique_ptr<juce::DocumentWindow> window;
};

START_JUCE_APPLICATION (BareWindowApplication)
