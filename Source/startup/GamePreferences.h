#pragma once

#include "Source/quiz/QuestionKinds.h"

#include <QString>
#include <QVariant>

#include <cstdint>

namespace platform {
class Bundle;
class UserDefaults;
} // namespace platform

// The game's preferences, one typed accessor per key, each key spelled once.
// Values are read from the store at every call and never cached, so a change
// takes effect at once.
//
// Every numeric accessor brings its value into the key's range: a stored
// value that is no number gives way to the registered default; a key the
// store has no number for (as when the "UserDefaults" resource is missing)
// answers the game's built-in default; a value outside the range is clamped
// to its nearest bound.
// So the game stays playable whatever the preferences hold.
class GamePreferences
{
public:
    // Key names, as stored.
    static const QString numberOfQuestionsKey;
    static const QString selectedPlaylistIDKey;
    static const QString iTunesMusicLibraryPathKey;
    // Where the player located the music of a copied library: a dictionary
    // from library file to music folder, kept apart from the game's settings.
    static const QString locatedMusicFoldersKey;
    static const QString musicSampleTimeKey;
    static const QString musicSampleStartTimeKey;
    static const QString musicSampleEndTimeKey;
    static const QString musicFadeInTimeKey;
    static const QString musicFadeStepsKey;
    static const QString musicFadeOutTimeKey;
    static const QString maxPointsPerQuestionKey;
    static const QString lastHallOfFameNameKey;
    static const QString hallOfFameKey;
    static const QString defaultHallOfFameKey;
    static const QString matchLoudnessKey;
    static const QString questionKindsKey;

    // The store of the running game.
    static platform::UserDefaults &store();

    // Installs the "UserDefaults" resource of `bundle` as the registered
    // defaults; false, and nothing installed, when it is missing or is not a
    // dictionary.
    static bool registerDefaultsFromBundle(const platform::Bundle &bundle);

    // Number of questions of a quiz, at least 1.
    static std::int32_t numberOfQuestions();
    static void setNumberOfQuestions(std::int32_t count);
    // The stored value as the store holds it (the hall of fame files its
    // tables under its text).
    static QVariant numberOfQuestionsObject();

    // "Playlist ID" of the chosen playlist as stored (a number), or an
    // invalid QVariant.
    static QVariant selectedPlaylistID();
    // The same as an integer, all 64 bits (a real truncated); 0 when absent.
    static std::int64_t selectedPlaylistIDValue();
    // An invalid value removes the key.
    static void setSelectedPlaylistID(const QVariant &playlistID);

    static QString iTunesMusicLibraryPath(); // null when none
    static void setITunesMusicLibraryPath(const QString &path);

    // The folder the player located a library's music in, by the library
    // file's path, and the folder it stands for (where the library expected
    // the music); empty when none was located.
    struct LocatedFolder
    {
        QString folder;
        QString replaces;
    };
    static LocatedFolder locatedMusicFolder(const QString &libraryFile);
    static void setLocatedMusicFolder(const QString &libraryFile, const LocatedFolder &located);

    // Seconds of answer time, at least 1.
    static std::int32_t musicSampleTime();
    // Earliest start of a sample in seconds, at least 0.
    static std::int32_t musicSampleStartTime();
    // Seconds kept clear at the end of a track, at least 0.
    static std::int32_t musicSampleEndTime();
    // Seconds of the fades, greater than 0.
    static double musicFadeInTime();
    static double musicFadeOutTime();
    // Volume steps of a fade, 1 to 256, and no more than make steps of
    // 10 ms in the shorter fade.
    static std::int32_t musicFadeSteps();
    // The shortest track a question can play, in whole seconds: the answer
    // time and the sample's margins at both ends.
    static std::int64_t minimumTrackSeconds();
    // Points for an immediate correct answer and the number of countdown
    // steps, at least 1, and no more than make steps of 10 ms in
    // musicSampleTime().
    static std::int32_t maxPointsPerQuestion();

    static QString lastHallOfFameName(); // empty when none
    static void setLastHallOfFameName(const QString &name);

    // Whether every sample is brought to one loudness; on unless the player
    // turned it off.
    static bool matchLoudness();
    static void setMatchLoudness(bool match);

    // Which kinds of question a quiz asks; the classic mix unless the
    // player chose another (a name the game does not know counts as none).
    static QuestionMix questionMix();
    static void setQuestionMix(QuestionMix mix);
};
