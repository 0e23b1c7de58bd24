#include "app/Application.h"

// The only code outside the library: the process's entry point.
START_JUCE_APPLICATION (qf_installerApplication)
