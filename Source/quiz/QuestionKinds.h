#pragma once

#include <QString>

#include <cstdint>
#include <string_view>

class Playlist;
class Track;

// The kind of a question: 0 title, 1 album, 2 artist, 3 year, 4 composer.
using QuestionType = std::int32_t;

// Everything the game says and looks up for one kind of question, in one
// table indexed by QuestionType.
struct QuestionKind
{
    const char *label;    // shown in questionTypeField, untranslated
    std::string_view key; // track key of the answers
    const char *question; // the question, untranslated
    // The year's question names the track's artist and album.
    bool namesArtistAndAlbum;

    static const QuestionKind &ofType(QuestionType type);
    // A kind `track` and `playlist` allow, drawn at random among the usable
    // ones in the order title, album, artist, year, composer; -1 when no
    // question can be built from them (the title would be asked but is not
    // usable).
    static QuestionType typeForTrack(const Track &track, const Playlist &playlist);

    // The localised label and question; the question filled in from `track`.
    QString localizedLabel() const;
    QString questionAbout(const Track &track) const;
};
