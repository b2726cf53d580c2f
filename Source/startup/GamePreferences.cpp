#include "Source/startup/GamePreferences.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <algorithm>
#include <cmath>

using platform::UserDefaults;

const QString GamePreferences::numberOfQuestionsKey = QStringLiteral("numberOfQuestions");
const QString GamePreferences::selectedPlaylistIDKey = QStringLiteral("SelectedPlaylistID");
const QString GamePreferences::iTunesMusicLibraryPathKey = QStringLiteral("iTunesMusicLibraryPath");
const QString GamePreferences::locatedMusicFoldersKey = QStringLiteral("LocatedMusicFolders");
const QString GamePreferences::musicSampleTimeKey = QStringLiteral("MusicSampleTime");
const QString GamePreferences::musicSampleStartTimeKey = QStringLiteral("MusicSampleStartTime");
const QString GamePreferences::musicSampleEndTimeKey = QStringLiteral("MusicSampleEndTime");
const QString GamePreferences::musicFadeInTimeKey = QStringLiteral("MusicFadeInTime");
const QString GamePreferences::musicFadeStepsKey = QStringLiteral("MusicFadeSteps");
const QString GamePreferences::musicFadeOutTimeKey = QStringLiteral("MusicFadeOutTime");
const QString GamePreferences::maxPointsPerQuestionKey = QStringLiteral("MaxPointsPerQuestion");
const QString GamePreferences::lastHallOfFameNameKey = QStringLiteral("LastHallOfFameName");
const QString GamePreferences::hallOfFameKey = QStringLiteral("HallOfFame");
const QString GamePreferences::defaultHallOfFameKey = QStringLiteral("DefaultHallOfFame");
const QString GamePreferences::matchLoudnessKey = QStringLiteral("MatchLoudness");
const QString GamePreferences::questionKindsKey = QStringLiteral("QuestionKinds");

namespace {

// The range of an integer key and what it answers when the store knows
// nothing of it. The built-in defaults equal the shipped resource's, so a
// missing resource plays the same game.
struct IntegerRange
{
    std::int32_t fallback;
    std::int32_t minimum;
    std::int32_t maximum;
};

// Upper bounds keep sums and products of the sample keys far from
// overflowing 32 bits; no real setting comes near them.
constexpr std::int32_t kMaxSeconds = 3600;

constexpr IntegerRange kNumberOfQuestions{10, 1, 1000};
constexpr IntegerRange kMusicSampleTime{20, 1, kMaxSeconds};
constexpr IntegerRange kMusicSampleStartTime{20, 0, kMaxSeconds};
constexpr IntegerRange kMusicSampleEndTime{10, 0, kMaxSeconds};
constexpr IntegerRange kMusicFadeSteps{20, 1, 256};
constexpr IntegerRange kMaxPointsPerQuestion{100, 1, 100000};

struct RealRange
{
    double fallback;
    double minimum;
    double maximum;
};

// The shortest interval between two steps of a fade or of the countdown:
// timers of the event loop cannot be relied on below it, and a step taken
// late would stretch the countdown and give points for time gone.
constexpr double kShortestTick = 0.01;

// Fades must last some time: a zero would divide the step interval by zero.
constexpr RealRange kMusicFadeInTime{2.0, kShortestTick, 60.0};
constexpr RealRange kMusicFadeOutTime{1.0, kShortestTick, 60.0};

// A stored value of the wrong type (a text where a number belongs) hides
// nothing: the registered default answers, and the built-in one only when
// the store has no number at all.
std::int32_t readInteger(const QString &key, const IntegerRange &range)
{
    const UserDefaults &store = GamePreferences::store();
    if (!store.hasNumberForKey(key))
        return range.fallback;
    return std::int32_t(std::clamp<qint64>(store.integerForKey(key), range.minimum, range.maximum));
}

double readReal(const QString &key, const RealRange &range)
{
    const UserDefaults &store = GamePreferences::store();
    if (!store.hasNumberForKey(key))
        return range.fallback;
    const double value = store.floatForKey(key);
    if (!(value == value)) // NaN
        return range.fallback;
    return std::clamp(value, range.minimum, range.maximum);
}

} // namespace

UserDefaults &GamePreferences::store()
{
    return UserDefaults::standardUserDefaults();
}

bool GamePreferences::registerDefaultsFromBundle(const platform::Bundle &bundle)
{
    const QString path =
        bundle.pathForResource(QStringLiteral("UserDefaults"), QStringLiteral("plist"));
    if (path.isNull())
        return false;
    const std::optional<QVariant> defaults = platform::readPropertyList(path);
    if (!defaults || defaults->typeId() != QMetaType::QVariantMap)
        return false;
    store().registerDefaults(defaults->toMap());
    return true;
}

std::int32_t GamePreferences::numberOfQuestions()
{
    return readInteger(numberOfQuestionsKey, kNumberOfQuestions);
}

void GamePreferences::setNumberOfQuestions(std::int32_t count)
{
    store().setInteger(count, numberOfQuestionsKey);
}

QVariant GamePreferences::numberOfQuestionsObject()
{
    return store().objectForKey(numberOfQuestionsKey);
}

QVariant GamePreferences::selectedPlaylistID()
{
    return store().objectForKey(selectedPlaylistIDKey);
}

std::int64_t GamePreferences::selectedPlaylistIDValue()
{
    return store().integerForKey(selectedPlaylistIDKey);
}

void GamePreferences::setSelectedPlaylistID(const QVariant &playlistID)
{
    if (playlistID.isValid())
        store().setObject(playlistID, selectedPlaylistIDKey);
    else
        store().removeObject(selectedPlaylistIDKey);
}

QString GamePreferences::iTunesMusicLibraryPath()
{
    return store().stringForKey(iTunesMusicLibraryPathKey);
}

void GamePreferences::setITunesMusicLibraryPath(const QString &path)
{
    store().setObject(path, iTunesMusicLibraryPathKey);
}

GamePreferences::LocatedFolder GamePreferences::locatedMusicFolder(const QString &libraryFile)
{
    const QVariantMap entry =
        store().objectForKey(locatedMusicFoldersKey).toMap().value(libraryFile).toMap();
    return {entry.value(QStringLiteral("Folder")).toString(),
            entry.value(QStringLiteral("Replaces")).toString()};
}

void GamePreferences::setLocatedMusicFolder(const QString &libraryFile,
                                            const LocatedFolder &located)
{
    QVariantMap folders = store().objectForKey(locatedMusicFoldersKey).toMap();
    folders.insert(libraryFile, QVariantMap{{QStringLiteral("Folder"), located.folder},
                                            {QStringLiteral("Replaces"), located.replaces}});
    store().setObject(folders, locatedMusicFoldersKey);
}

std::int32_t GamePreferences::musicSampleTime()
{
    return readInteger(musicSampleTimeKey, kMusicSampleTime);
}

std::int32_t GamePreferences::musicSampleStartTime()
{
    return readInteger(musicSampleStartTimeKey, kMusicSampleStartTime);
}

std::int32_t GamePreferences::musicSampleEndTime()
{
    return readInteger(musicSampleEndTimeKey, kMusicSampleEndTime);
}

double GamePreferences::musicFadeInTime()
{
    return readReal(musicFadeInTimeKey, kMusicFadeInTime);
}

double GamePreferences::musicFadeOutTime()
{
    return readReal(musicFadeOutTimeKey, kMusicFadeOutTime);
}

std::int32_t GamePreferences::musicFadeSteps()
{
    // No step of either fade shorter than the clock can keep.
    const double shorterFade = std::min(musicFadeInTime(), musicFadeOutTime());
    const auto most = std::int32_t(std::floor(shorterFade / kShortestTick + 1e-6));
    return std::clamp(readInteger(musicFadeStepsKey, kMusicFadeSteps), 1, std::max(most, 1));
}

std::int64_t GamePreferences::minimumTrackSeconds()
{
    return std::int64_t(musicSampleTime()) + musicSampleStartTime() + musicSampleEndTime();
}

std::int32_t GamePreferences::maxPointsPerQuestion()
{
    // No countdown step shorter than the clock can keep: a second of answer
    // time has at most a hundred points to lose.
    const auto most = std::int32_t(std::floor(musicSampleTime() / kShortestTick + 1e-6));
    return std::min(readInteger(maxPointsPerQuestionKey, kMaxPointsPerQuestion), most);
}

QString GamePreferences::lastHallOfFameName()
{
    const QString name = store().stringForKey(lastHallOfFameNameKey);
    return name.isNull() ? QStringLiteral("") : name;
}

void GamePreferences::setLastHallOfFameName(const QString &name)
{
    store().setObject(name, lastHallOfFameNameKey);
}

bool GamePreferences::matchLoudness()
{
    // As for the numbers: a value of another type gives way to the
    // registered default, and without one matching is on.
    const UserDefaults &store = GamePreferences::store();
    return !store.hasNumberForKey(matchLoudnessKey) || store.boolForKey(matchLoudnessKey);
}

void GamePreferences::setMatchLoudness(bool match)
{
    store().setBool(match, matchLoudnessKey);
}

QuestionMix GamePreferences::questionMix()
{
    return mixNamed(store().stringForKey(questionKindsKey)).value_or(QuestionMix::Classic);
}

void GamePreferences::setQuestionMix(QuestionMix mix)
{
    store().setObject(mixName(mix), questionKindsKey);
}
