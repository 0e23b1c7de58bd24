#include "installer/cli/RunLog.h"

bool RunLog::open (const juce::File& file)
{
    if (file.isDirectory())
        return false;

    // FileOutputStream appends: an existing log keeps the earlier runs.
    auto opened = std::make_unique<juce::FileOutputStream> (file);

    if (! opened->openedOk())
        return false;

    stream = std::move (opened);
    return true;
}

bool RunLog::write (const juce::String& text)
{
    if (stream == nullptr)
        return false;

    stream->writeText (formatTime (juce::Time::getCurrentTime()) + " " + text + "\n", false, false, nullptr);
    stream->flush();
    return stream->getStatus().wasOk();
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
