#pragma once

#include <QString>

#include <cstdint>
#include <string_view>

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

    // The localised label and question; the question filled in from `track`.
    QString localizedLabel() const;
    QString questionAbout(const Track &track) const;
};
