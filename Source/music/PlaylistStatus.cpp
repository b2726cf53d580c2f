/*
 * Turns a playlist, the counts of its songs' files and the chosen question mix into a status text
 * for the player. lineFor rules out the obstacles in order (no playlist, one that cannot give a
 * quiz, files still being looked for) and only then reports counts. whyNotPlayable judges the
 * playlist without its files, so the chooser's pop-up can use it too; an empty string means
 * nothing stands in the way.
 */
#include "Source/music/PlaylistStatus.h"

#include "Source/music/Track.h"

#include <QDir>
#include <QLocale>

PlaylistStatus::Line PlaylistStatus::lineFor(const Playlist *playlist,
                                             const PlaylistFileCounts &files, bool checkFinished,
                                             const QString &expectedFolder, QuestionMix mix)
{
    if (!playlist)
        return {tr("No playlist is chosen."), false};
    if (const QString why = whyNotPlayable(*playlist, mix); !why.isEmpty())
        return {why, false};
    // While the check runs, zero playable files is no verdict yet; one playable file is enough to
    // go on to the figures. Below this line zero playable therefore implies a finished check,
    // which is why the missing-files return can pass a plain true while the last return has to
    // test checkFinished.
    if (!checkFinished && files.playable == 0)
        return {tr("Looking for the songs' files…"), false, true};

    const QLocale locale;
    const auto number = [&locale](std::size_t n) { return locale.toString(qulonglong(n)); };
    const bool missing = files.missing > 0;
    // Starts with a space because it is appended straight to a finished sentence; without a folder
    // it adds nothing.
    const QString where =
        expectedFolder.isEmpty()
            ? QString()
            : tr(" The library expects them in %1.").arg(QDir::toNativeSeparators(expectedFolder));
    // Only the first cause that applies is told: with 3 files missing and 20 too short, the player
    // reads about the missing ones.
    if (files.playable == 0) {
        if (missing)
            return {tr("None of the songs can be played: their files are missing.") + where, true};
        if (files.tooShort > 0)
            return {tr("None of the songs can be played: they are too short for a sample."), false};
        if (files.unaskable > 0)
            return {tr("None of the songs can be played: none has what the chosen questions "
                       "ask about."),
                    false};
        return {tr("None of the songs can be played: they have no files."), false};
    }
    QString text;
    if (files.playable == files.tracks) {
        text = files.tracks == 1 ? tr("The song can be played.")
                                 : tr("All %1 songs can be played.").arg(number(files.tracks));
    } else {
        // Every song not played is told, so the figures add up.
        text =
            tr("%1 of %2 songs can be played.").arg(number(files.playable), number(files.tracks));
        // For 50 songs with 40 playable, 6 missing, 3 too short and 1 without a file, each group
        // gets its own sentence and groups of zero are left out.
        if (missing)
            text += u' ' + tr("%1 files are missing.").arg(number(files.missing)) + where;
        if (files.tooShort > 0)
            text += u' ' + tr("%1 are too short for a sample.").arg(number(files.tooShort));
        if (files.noFile > 0)
            text += u' ' + tr("%1 have no file.").arg(number(files.noFile));
        if (files.unaskable > 0)
            text += u' ' +
                    tr("%1 lack what the chosen questions ask about.").arg(number(files.unaskable));
        if (!checkFinished)
            text += u' ' + tr("Still looking…");
    }
    if (const QString advice = onlyTitlesAdvice(*playlist, mix); !advice.isEmpty())
        text += u' ' + advice;
    return {text, missing && checkFinished, true};
}

QString PlaylistStatus::whyNotPlayable(const Playlist &playlist, QuestionMix mix)
{
    const QString least = QLocale().toString(qulonglong(Playlist::minimumAnswerCount));
    // Nine tracks cannot hold ten different titles, so the plainer reason is given before the
    // answer lists are looked at.
    if (playlist.tracks().size() < Playlist::minimumAnswerCount)
        return tr("Too few songs: a quiz needs a playlist of at least %1.").arg(least);
    if (!playlist.validPlaylist()) {
        return tr("Too few different titles, albums and artists to ask about: each needs at "
                  "least %1.")
            .arg(least);
    }
    const std::optional<QuestionType> only = onlyKindOf(mix);
    if (!only || QuestionKind::playlistOffers(playlist, *only))
        return {};
    // These numbers do not follow Playlist::answerKeys, where composers come before years: here 3
    // is years and composers fall to the default, so a question type must not be used as an index
    // there.
    switch (*only) {
    case 0:
        return tr("Too few different titles to ask about: they need at least %1.").arg(least);
    case 1:
        return tr("Too few different albums to ask about: they need at least %1.").arg(least);
    case 2:
        return tr("Too few different artists to ask about: they need at least %1.").arg(least);
    case 3:
        return tr("Too few different years to ask about: they need at least %1.").arg(least);
    default:
        return tr("Too few different composers to ask about: they need at least %1.").arg(least);
    }
}

QString PlaylistStatus::onlyTitlesAdvice(const Playlist &playlist, QuestionMix mix)
{
    if (mix != QuestionMix::Classic || !playlist.validPlaylist() || !playlist.hasNames() ||
        playlist.hasAlbums())
        return {};
    const QLocale locale;
    QString text = tr("Only title questions: fewer than %1 different albums.")
                       .arg(locale.toString(qulonglong(Playlist::minimumAnswerCount)));
    // What "Every kind" would add, the largest list first.
    for (const auto &[type, key] : {std::pair{2, "Artist"}, std::pair{4, "Composer"}}) {
        if (!QuestionKind::playlistOffers(playlist, type))
            continue;
        const QString count = locale.toString(qulonglong(playlist.distinctValueCount(key)));
        text += u' ' + (type == 2 ? tr("Choose \u201cEvery kind\u201d to be asked about its %1 "
                                       "artists too.")
                                  : tr("Choose \u201cEvery kind\u201d to be asked about its %1 "
                                       "composers too."))
                           .arg(count);
        // Artists are tried first whatever the counts: with 12 artists and 30 composers on offer,
        // only the artists are mentioned.
        break;
    }
    return text;
}
