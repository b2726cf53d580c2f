#pragma once

#include <QCoreApplication>
#include <QString>

class Track;

// The text of the quiz page's "Last song played" box: the facts of the
// track just asked, one labelled line each (title, artist, album, composer,
// year), in that order; a fact the track lacks is left out with its line.
class LastSongFacts
{
    Q_DECLARE_TR_FUNCTIONS(LastSongFacts)

public:
    static QString textForTrack(const Track &track);
};
