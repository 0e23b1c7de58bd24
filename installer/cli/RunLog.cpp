#include "installer/cli/RunLog.h"

bool RunLog::open (const juce::File& logFile)
{
    return file.open (logFile);
}

bool RunLog::write (const juce::String& text)
{
    if (! file.isOpen())
        return false;

    const auto line = formatTime (juce::Time::getCurrentTime()) + " " + text + "\n";
    return file.append (line.toRawUTF8(), line.getNumBytesAsUTF8());
}

juce::String RunLog::formatTime (juce::Time time)
{
    // JUCE's toISO8601 adds milliseconds and writes UTC as "Z": the log keeps
    // one fixed shape, "+00:00" included, so a script can cut it by position.
    const auto offsetMinutes = time.getUTCOffsetSeconds() / 60;
    const auto absoluteMinutes = std::abs (offsetMinutes);

    return juce::String::formatted ("%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d",
                                    time.getYear(),
                                    time.getMonth() + 1,
                                    time.getDayOfMonth(),
                                    time.getHours(),
                                    time.getMinutes(),
                                    time.getSeconds(),
                                    offsetMinutes < 0 ? '-' : '+',
                                    absoluteMinutes / 60,
                                    absoluteMinutes % 60);
}
