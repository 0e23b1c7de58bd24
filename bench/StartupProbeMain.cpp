#include "FirstPaintProbe.h"
#include "app/Application.h"

// The installer as shipped, with a probe laid over its window once it is up.
class ProbedApplication : public qf_installerApplication
{
public:
    void initialise (const juce::String& commandLine) override
    {
        qf_installerApplication::initialise (commandLine);
        FirstPaintProbe::attachToFirstWindow();
    }
};

START_JUCE_APPLICATION (ProbedApplication)
