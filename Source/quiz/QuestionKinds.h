#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

class Playlist;
class Track;

// The kind of a question: 0 title, 1 album, 2 artist, 3 year, 4 composer.
using QuestionType = std::int32_t;

// Which kinds a quiz asks, as the player chose on the settings page: the
// classic mix, where the kinds open up in the order title, album, artist,
// year, composer as the playlist allows; every kind the track allows, drawn
// evenly; or one kind alone. The numbers are the pop-up's item tags.
enum class QuestionMix : std::int32_t
{
    Classic = 0,
    EveryKind = 1,
    Titles = 2,
    Albums = 3,
    Artists = 4,
    Years = 5,
    Composers = 6,
};
inline constexpr int questionMixCount = 7;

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
    // The kind to ask of `track` under `mix`, or -1 when the mix allows none
    // (a single kind the track has no value for is passed over).
    static QuestionType typeForTrack(const Track &track, const Playlist &playlist, QuestionMix mix);
    // Whether `playlist` can offer the answers of kind `type`.
    static bool playlistOffers(const Playlist &playlist, QuestionType type);
    // Whether `track` has what a question of kind `type` names: its value,
    // and for the year also its artist and album.
    static bool trackAllows(const Track &track, QuestionType type);

    // The localised label and question; the question filled in from `track`.
    QString localizedLabel() const;
    QString questionAbout(const Track &track) const;
};

// The mixes' names as the preferences and tonrix-inspect spell them
// ("classic", "every", "title", "album", "artist", "year", "composer"), and
// as the settings page shows them ("Classic mix", "Every kind", "Titles"…).
QString mixName(QuestionMix mix);
std::optional<QuestionMix> mixNamed(const QString &name);
QString localizedMixTitle(QuestionMix mix);
// The one kind a mix asks, or nothing for the classic mix and every kind.
std::optional<QuestionType> onlyKindOf(QuestionMix mix);
