/*
 * Runs a table of environment settings through HighContrast::isOn(). Each case sets or clears both
 * variables before the query, and the guards restore them at the end of the iteration, so no case
 * sees another's values.
 */
#include "platform/HighContrast.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
// Sets or clears an environment variable for one case, and restores it.
class ScopedVariable
{
public:
    // Only the pointer to the name is kept, so the name must outlive the object; the string
    // literals used here do.
    ScopedVariable (const char* variableName, const char* value) : name (variableName)
    {
        // The old value is copied because setenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv (name))
            previous = old;

        value != nullptr ? setenv (name, value, 1) : unsetenv (name);
    }

    // An empty previous value is put back as empty, and only a variable that was absent is unset.
    ~ScopedVariable() { previous.has_value() ? setenv (name, previous->c_str(), 1) : unsetenv (name); }

private:
    const char* name;
    std::optional<std::string> previous;
};
} // namespace

TEST (HighContrast, TheVariableDecidesElseTheDesktopTheme)
{
    struct Case
    {
        const char* variable;
        const char* gtkTheme;
        bool on;
    };

    const Case cases[] = {
        { nullptr, nullptr, false },
        { "1", nullptr, true },
        { "0", "HighContrast", false }, // the variable overrides the theme
        { "", "HighContrastInverse", true }, // empty is unset
        { nullptr, "Adwaita", false },
        { nullptr, "HighContrast", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.variable == nullptr ? "(unset)" : c.variable) + " / " + (c.gtkTheme == nullptr ? "(unset)" : c.gtkTheme));
        ScopedVariable variable ("QF_HIGH_CONTRAST", c.variable);
        ScopedVariable theme ("GTK_THEME", c.gtkTheme);
        EXPECT_EQ (HighContrast::isOn(), c.on);
    }
}
