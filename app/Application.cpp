#include "app/Application.h"

#include "installer/MainComponent.h"
#include "installer/cli/UnattendedRun.h"
#include "installer/core/ProductInfo.h"
#include "platform/Console.h"
#include "platform/DisplayAvailable.h"
#include "platform/HighContrast.h"
#include "platform/WindowHints.h"
#include "theme/Palette.h"

#include <cstdio>

const juce::String qf_installerApplication::getApplicationName()
{
    return ProductInfo::installerName;
}

const juce::String qf_installerApplication::getApplicationVersion()
{
    return ProductInfo::installerVersion;
}

bool qf_installerApplication::moreThanOneInstanceAllowed()
{
    return true;
}

void qf_installerApplication::initialise (const juce::String&)
{
    // Any argument means unattended use. It runs to its end here, before any
    // window or other GUI object exists, so it needs no display; quitting
    // before the message loop starts ends the process with the run's exit code.
    const auto arguments = getCommandLineParameterArray();

    if (! arguments.isEmpty())
    {
        attachToParentConsole();
        setApplicationReturnValue (UnattendedRun::run (arguments, UnattendedRun::getMachineSetup(), UnattendedRun::getStandardStreams()));
        quit();
        return;
    }

    // Without a display (a session over ssh, DISPLAY unset or naming no server)
    // no window can be placed: say so and how to install without one, before
    // the screen is built, since building it writes the settings file.
    if (! displayAvailable())
    {
        attachToParentConsole();
        const auto name = getApplicationName();
        const auto line = name + ": cannot open a window (no display); to install without one, run "
                          + name + " --install all, or see " + name + " --help\n";
        std::fputs (line.toRawUTF8(), stderr);
        std::fflush (stderr);
        setApplicationReturnValue (1);
        quit();
        return;
    }

    // Before any component exists, as each takes its colours when it is made.
    Palette::useHighContrast (HighContrast::isOn());
    mainWindow = std::make_unique<MainWindow> (getApplicationName());
}

void qf_installerApplication::shutdown()
{
    mainWindow = nullptr;
}

void qf_installerApplication::anotherInstanceStarted (const juce::String&)
{
}

void qf_installerApplication::systemRequestedQuit()
{
    // During a pass the window closes once the bundle under way is whole.
    if (mainWindow != nullptr)
        if (auto* screen = dynamic_cast<MainComponent*> (mainWindow->getContentComponent()))
            if (screen->deferQuitUntilPassEnds())
                return;

    quit();
}

//==============================================================================
qf_installerApplication::MainWindow::MainWindow (const juce::String& name)
    : DocumentWindow (name,
                      juce::Desktop::getInstance().getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new MainComponent (std::make_unique<InstallerModel> (InstallerModel::getMachineSetup())), true);

    // The window passes the focus on to the screen, which keeps Tab among its controls.
    setWantsKeyboardFocus (false);
    setResizable (true, true);
    setConstrainer (&clientConstrainer);

    // Named, so that a screen reader that reaches the corner can say what it is.
    if (resizableCorner != nullptr)
        resizableCorner->setTitle ("Resize the window");

    resizeCorner = std::make_unique<ResizeCorner> (this, getConstrainer());
    resizeCorner->setTitle ("Resize the window"); // what a screen reader that reaches it says
    Component::addAndMakeVisible (*resizeCorner);
    resizeCorner->setAlwaysOnTop (true);

    // 600 x 600 where it fits the main display's user area, frame included;
    // on a short or high-DPI screen the largest square that does.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        setBounds (WindowGeometry::initialClientBounds (display->userArea, clientConstrainer.getFrame()));

    resized();
    lastSquareBounds = getBounds();
    setVisible (true);
    repaintFlush = watchPendingRepaints (*this);
    pendingInput = watchPendingInput (*this);
}

void qf_installerApplication::MainWindow::resized()
{
    DocumentWindow::resized();

    if (resizeCorner != nullptr)
    {
        // The size of the screen's grip: its three dots fill the last 4 units.
        const auto screen = getContentComponentBorder().subtractedFrom (getLocalBounds());
        const auto size = juce::jmax (12, juce::roundToInt ((float) screen.getWidth() * 0.05f));
        resizeCorner->setBounds (screen.getRight() - size, screen.getBottom() - size, size, size);
    }

    if (auto* peer = getPeer())
        giveSquareClientHints (*peer, WindowGeometry::minimumSide, WindowGeometry::maximumSide);

    // A size the platform handed over (a window manager's frame, a tiling
    // layout, a programmatic resize) may be unsquare: the window asks for the
    // square once that resize has ended, and until then the screen is centred.
    if (clientIsSettled())
    {
        lastSquareBounds = getBounds();
        stopTimer();
    }
    else if (! clientConstrainer.isResizing() && ! sizeIsHeld())
    {
        pointerAtLastLook = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
        startTimer (settleDelayMs);
    }
}

bool qf_installerApplication::MainWindow::clientIsSettled() const
{
    return std::abs (getWidth() - getHeight()) <= 1
           && juce::jmin (getWidth(), getHeight()) >= WindowGeometry::minimumSide;
}

void qf_installerApplication::MainWindow::timerCallback()
{
    // The frame may still be held; its drag ends with the button, or at least
    // the pointer rests. (Under Wine a window manager's drag shows neither
    // button nor motion events, only the pointer's place.)
    const auto pointer = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    const auto pointerMoved = pointer != pointerAtLastLook;
    pointerAtLastLook = pointer;

    if (pointerMoved || juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
        return;

    stopTimer();

    if (clientIsSettled() || sizeIsHeld())
        return;

    const auto from = getBounds();
    const auto handedBack = from == settledFrom;

    // Handed back twice: the window manager refuses the square (a tiling
    // layout). The centred screen stays, and nothing asks again.
    if (handedBack && ++settlesHandedBack > 1)
        return;

    if (! handedBack)
        settlesHandedBack = 0;

    const auto against = handedBack ? settledAgainst : lastSquareBounds;
    settledFrom = from;
    settledAgainst = against;
    setBounds (clientConstrainer.settledClientBounds (from, against));
}

bool qf_installerApplication::MainWindow::sizeIsHeld()
{
    auto* peer = getPeer();
    return peer == nullptr || windowSizeIsHeld (*peer);
}

juce::BorderSize<int> qf_installerApplication::MainWindow::getContentComponentBorder()
{
    const auto area = DocumentWindow::getContentComponentBorder().subtractedFrom (getLocalBounds());
    const auto screen = WindowGeometry::centredSquare (area);
    return { screen.getY(), screen.getX(), getHeight() - screen.getBottom(), getWidth() - screen.getRight() };
}

void qf_installerApplication::MainWindow::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
}

void qf_installerApplication::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
