/*
 * Chooses the kind of question to ask about a track and supplies its texts, from one table indexed
 * by kind and one indexed by mix. A kind is usable when the playlist offers its answers and the
 * track has a value for it; typeForTrack draws among the usable ones as the mix directs. A result
 * of -1 means no question and must be tested for before ofType, which throws on it. The tables
 * hold untranslated texts, translated at each call.
 */
#include "Source/quiz/QuestionKinds.h"

#include "Source/music/Playlist.h"
#include "Source/music/Track.h"
#include "Source/quiz/Random.h"

#include "platform/Localization.h"

#include <QCoreApplication>

#include <array>

namespace {

// The texts keep the controller's translation context, where they were
// first written and translated.
constexpr const char *kContext = "AppController";

// A row's position is its QuestionType, so the order must match the numbers in the switches and in
// typeForTrack. The context is spelled out in each row because the translation tools read it from
// the source as a literal.
constexpr std::array<QuestionKind, 5> kQuestionKinds = {{
    {QT_TRANSLATE_NOOP("AppController", "Track"), "Name",
     QT_TRANSLATE_NOOP("AppController", "What is the title of this song?"), false},
    {QT_TRANSLATE_NOOP("AppController", "Album"), "Album",
     QT_TRANSLATE_NOOP("AppController", "Name the album on which this song appears"), false},
    {QT_TRANSLATE_NOOP("AppController", "Artist"), "Artist",
     QT_TRANSLATE_NOOP("AppController", "Name the artist or group that performs this song"), false},
    {QT_TRANSLATE_NOOP("AppController", "Year"), "Year",
     QT_TRANSLATE_NOOP("AppController", "What year was this song, by %@, released on the album %@"),
     true},
    {QT_TRANSLATE_NOOP("AppController", "Composer"), "Composer",
     QT_TRANSLATE_NOOP("AppController", "Name the composer of this song"), false},
}};

} // namespace

const QuestionKind &QuestionKind::ofType(QuestionType type)
{
    return kQuestionKinds.at(std::size_t(type));
}

QuestionType QuestionKind::typeForTrack(const Track &track, const Playlist &playlist)
{
    // The year needs no check of artist and album here: the draws below reach it only when both
    // are usable.
    const auto usable = [&track](QuestionType type, bool offered) {
        return offered && !track.stringForKey(ofType(type).key).isEmpty();
    };
    const bool title = usable(0, playlist.hasNames());
    const bool album = usable(1, playlist.hasAlbums());
    const bool artist = usable(2, playlist.hasArtists());
    const bool year = usable(3, playlist.hasYears());
    const bool composer = usable(4, playlist.hasComposers());

    // Each kind opens only when the ones before it are usable. With title, album and year but no
    // artist, the draw is between 0 and 1, and the year is not asked.
    if (title && album && artist && year && composer)
        return RandomInteger(0, 4);
    if (title && album && artist && year)
        return RandomInteger(0, 3);
    if (title && album && artist)
        return RandomInteger(0, 2);
    if (title && album)
        return RandomInteger(0, 1);
    if (title)
        return 0;
    // Without a title nothing is drawn: the album is taken whenever it is usable, and the artist
    // only when the album is not.
    if (album)
        return 1;
    if (artist)
        return 2;
    // Nothing else can be asked, and a title question needs a title and
    // titles to offer: without them no question can be built.
    return -1;
}

bool QuestionKind::playlistOffers(const Playlist &playlist, QuestionType type)
{
    switch (type) {
    case 0:
        return playlist.hasNames();
    case 1:
        return playlist.hasAlbums();
    case 2:
        return playlist.hasArtists();
    case 3:
        return playlist.hasYears();
    case 4:
        return playlist.hasComposers();
    // An unknown number is refused here, so a caller that asks this first never reaches
    // trackAllows with it, where the table lookup would throw.
    default:
        return false;
    }
}

bool QuestionKind::trackAllows(const Track &track, QuestionType type)
{
    const QuestionKind &kind = ofType(type);
    if (track.stringForKey(kind.key).isEmpty())
        return false;
    // A year alone isn't enough: with no album, say, the question's text would have a gap where
    // the album's name belongs.
    return !kind.namesArtistAndAlbum ||
           (!track.stringForKey("Artist").isEmpty() && !track.stringForKey("Album").isEmpty());
}

QuestionType QuestionKind::typeForTrack(const Track &track, const Playlist &playlist,
                                        QuestionMix mix)
{
    if (mix == QuestionMix::Classic)
        return typeForTrack(track, playlist);
    const auto usable = [&](QuestionType type) {
        return playlistOffers(playlist, type) && trackAllows(track, type);
    };
    // A single kind that can't be asked gives -1 and is not replaced by another.
    if (const std::optional<QuestionType> only = onlyKindOf(mix))
        return usable(*only) ? *only : -1;
    // The usable kinds are packed to the front, which makes them equally likely: with 0, 3 and 4
    // usable, `count` is 3 and a draw of 1 gives kind 3. Entries from `count` on are unset and
    // must not be read.
    QuestionType usableTypes[5];
    int count = 0;
    for (QuestionType type = 0; type < 5; ++type) {
        if (usable(type))
            usableTypes[count++] = type;
    }
    return count == 0 ? -1 : usableTypes[RandomInteger(0, count - 1)];
}

QString QuestionKind::localizedLabel() const
{
    return QCoreApplication::translate(kContext, label);
}

QString QuestionKind::questionAbout(const Track &track) const
{
    const QString text = QCoreApplication::translate(kContext, question);
    if (!namesArtistAndAlbum)
        return text;
    // Artist first, then album, in the order the question's two markers stand.
    return platform::format(text, {track.stringForKey("Artist"), track.stringForKey("Album")});
}

namespace {

struct MixText
{
    const char *name;
    const char *title;
};
// Rows follow the numbers of QuestionMix: textOf indexes by them, and mixNamed turns a row's
// position back into a mix. A changed name in the first column would no longer be recognised where
// the old one is stored.
constexpr std::array<MixText, questionMixCount> kMixes = {{
    {"classic", QT_TRANSLATE_NOOP("QuestionMix", "Classic mix")},
    {"every", QT_TRANSLATE_NOOP("QuestionMix", "Every kind")},
    {"title", QT_TRANSLATE_NOOP("QuestionMix", "Titles")},
    {"album", QT_TRANSLATE_NOOP("QuestionMix", "Albums")},
    {"artist", QT_TRANSLATE_NOOP("QuestionMix", "Artists")},
    {"year", QT_TRANSLATE_NOOP("QuestionMix", "Years")},
    {"composer", QT_TRANSLATE_NOOP("QuestionMix", "Composers")},
}};

const MixText &textOf(QuestionMix mix)
{
    return kMixes.at(std::size_t(mix));
}

} // namespace

QString mixName(QuestionMix mix)
{
    return QString::fromLatin1(textOf(mix).name);
}

std::optional<QuestionMix> mixNamed(const QString &name)
{
    // The match is exact, including case: "title" is found, "Titles" is not. An unknown name gives
    // nothing, and the caller chooses what to fall back on.
    for (int i = 0; i < questionMixCount; ++i) {
        if (name == QLatin1String(kMixes[std::size_t(i)].name))
            return QuestionMix(i);
    }
    return std::nullopt;
}

QString localizedMixTitle(QuestionMix mix)
{
    // The mixes have a translation context of their own, apart from the one the kinds use, and it
    // must match the one marked in kMixes.
    return QCoreApplication::translate("QuestionMix", textOf(mix).title);
}

std::optional<QuestionType> onlyKindOf(QuestionMix mix)
{
    // Mix and kind are numbered differently: QuestionMix::Years is 5, but the year is kind 3. A
    // cast from one to the other would ask the wrong thing.
    switch (mix) {
    case QuestionMix::Titles:
        return 0;
    case QuestionMix::Albums:
        return 1;
    case QuestionMix::Artists:
        return 2;
    case QuestionMix::Years:
        return 3;
    case QuestionMix::Composers:
        return 4;
    default:
        return std::nullopt;
    }
}
