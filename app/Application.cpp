#include "app/Application.h"

#include "installer/MainComponent.h"
#include "installer/cli/UnattendedRun.h"
#include "installer/core/ProductInfo.h"
#include "platform/Console.h"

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
    quit();
}

//==============================================================================
qf_installerApplication::MainWindow::MainWindow (const juce::String& name)
    : DocumentWindow (name,
                      juce::Desktop::getInstance().getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new MainComponent(), true);

    // The window passes the focus on to the screen, which keeps Tab among its controls.
    setWantsKeyboardFocus (false);
    setResizable (true, true);

    if (auto* windowConstrainer = getConstrainer())
        windowConstrainer->setFixedAspectRatio (1.0);

    resizeCorner = std::make_unique<ResizeCorner> (this, getConstrainer());
    Component::addAndMakeVisible (*resizeCorner);
    resizeCorner->setAlwaysOnTop (true);
    resized();

    centreWithSize (getWidth(), getHeight());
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
        const auto size = juce::jmax (12, juce::roundToInt ((float) getWidth() * 0.05f));
        resizeCorner->setBounds (getWidth() - size, getHeight() - size, size, size);
    }
}

void qf_installerApplication::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
