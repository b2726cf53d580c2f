/*
 * Looks up five keys in the track and joins the labelled values found with line breaks, with none
 * after the last.
 */
#include "Source/interface/LastSongFacts.h"

#include "Source/music/Track.h"

QString LastSongFacts::textForTrack(const Track &track)
{
    const std::pair<const char *, QString> facts[] = {
        {"Name", tr("Title: %1")},        {"Artist", tr("Artist: %1")}, {"Album", tr("Album: %1")},
        {"Composer", tr("Composer: %1")}, {"Year", tr("Year: %1")},
    };
    QString text;
    for (const auto &[key, line] : facts) {
        const QString value = track.stringForKey(key);
        if (value.isEmpty())
            continue;
        if (!text.isEmpty())
            text += u'\n';
        // Only the label's marker is replaced, so a title that itself contains "%1" stays whole.
        text += line.arg(value);
    }
    return text;
}
