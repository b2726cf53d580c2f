/*
 * Joins the track's non-empty values without labels: a title and a year alone give two lines, and
 * no facts clear both text and tooltip.
 */
#include "Source/interface/TrackFacts.h"

#include "Source/music/Track.h"

#include <QLabel>

void showTrackFacts(QLabel &field, const Track &track)
{
    QString facts;
    for (const char *key : {"Name", "Artist", "Album", "Composer", "Year"}) {
        const QString value = track.stringForKey(key);
        if (value.isEmpty())
            continue;
        if (!facts.isEmpty())
            facts += u'\n';
        facts += value;
    }
    field.setText(facts);
    field.setToolTip(facts);
}
