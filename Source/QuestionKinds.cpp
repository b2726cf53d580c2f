/*
 * Keeps the texts and the track key of each kind of question in one constant table, and translates
 * an entry's label or question when a caller asks for it.
 */
#include "Source/QuestionKinds.h"

#include "Source/Track.h"

#include "platform/Localization.h"

#include <QCoreApplication>

#include <array>

namespace {

// The texts keep the controller's translation context, where they were
// first written and translated.
constexpr const char *kContext = "AppController";

// The row order is the QuestionType numbering, so type 3 gives "Year"; moving a row would change
// what existing numbers mean. The macro only marks a text for translation, and the lookup waits
// until the text is used.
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
    // at() checks the range: 5 throws std::out_of_range, and so does -1, which the cast turns into
    // a huge index.
    return kQuestionKinds.at(std::size_t(type));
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
    return platform::format(text, {track.stringForKey("Artist"), track.stringForKey("Album")});
}
