/*
 * Reads and writes the game's settings in the shared user defaults store and keeps no copy of
 * them. The quiz and music sample settings pass through readInteger or readReal, which replace a
 * missing or non-numeric entry by a built-in fallback and clamp other values into a fixed range.
 * Setters store what they are given, so the limits apply on reading only.
 * registerDefaultsFromBundle hands the store the defaults of a bundled property list and belongs
 * before the first read that should see them.
 */
#include "Source/GamePreferences.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <algorithm>

using platform::isNumber;
using platform::UserDefaults;

// These strings name the entries in the store, so changing one cuts the game off from the value
// saved under it. Their first letters differ in case and must stay as they are.
const QString GamePreferences::numberOfQuestionsKey = QStringLiteral("numberOfQuestions");
const QString GamePreferences::selectedPlaylistIDKey = QStringLiteral("SelectedPlaylistID");
const QString GamePreferences::iTunesMusicLibraryPathKey = QStringLiteral("iTunesMusicLibraryPath");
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

namespace {

// The range of an integer key and what it answers when the store knows
// nothing of it. The built-in defaults equal the shipped resource's, so a
// missing resource plays the same game.
struct IntegerRange
{
    // Returned without clamping, so it must itself lie between minimum and maximum.
    std::int32_t fallback;
    std::int32_t minimum;
    std::int32_t maximum;
};

// Upper bounds keep sums and products of the sample keys far from
// overflowing 32 bits; no real setting comes near them.
constexpr std::int32_t kMaxSeconds = 3600;

// With these limits a stored 5000 reads as 1000, a stored 0 as 1, and no entry at all as 10.
constexpr IntegerRange kNumberOfQuestions{10, 1, 1000};
constexpr IntegerRange kMusicSampleTime{20, 1, kMaxSeconds};
// Unlike the sample time, the start and end times may be 0.
constexpr IntegerRange kMusicSampleStartTime{20, 0, kMaxSeconds};
constexpr IntegerRange kMusicSampleEndTime{10, 0, kMaxSeconds};
// At least one step, so that the count can serve as a divisor.
constexpr IntegerRange kMusicFadeSteps{20, 1, 256};
constexpr IntegerRange kMaxPointsPerQuestion{100, 1, 100000};

struct RealRange
{
    double fallback;
    double minimum;
    double maximum;
};

// Fades must last some time: a zero would divide the step interval by zero.
constexpr RealRange kMusicFadeInTime{2.0, 0.01, 60.0};
constexpr RealRange kMusicFadeOutTime{1.0, 0.01, 60.0};

std::int32_t readInteger(const QString &key, const IntegerRange &range)
{
    const UserDefaults &store = GamePreferences::store();
    // The object is looked at first because the integer alone could not tell a missing entry from
    // a stored number.
    if (!isNumber(store.objectForKey(key)))
        return range.fallback;
    // Clamping happens in 64 bits, before the narrowing: a stored 4294967297 gives the maximum,
    // where narrowing first would have made it 1.
    return std::int32_t(std::clamp<qint64>(store.integerForKey(key), range.minimum, range.maximum));
}

double readReal(const QString &key, const RealRange &range)
{
    const UserDefaults &store = GamePreferences::store();
    if (!isNumber(store.objectForKey(key)))
        return range.fallback;
    const double value = store.floatForKey(key);
    // Every ordered comparison with NaN is false, so std::clamp would pass it through. Infinities
    // need no such test, as they clamp to a bound.
    if (!(value == value)) // NaN
        return range.fallback;
    return std::clamp(value, range.minimum, range.maximum);
}

} // namespace

UserDefaults &GamePreferences::store()
{
    return UserDefaults::standardUserDefaults();
}

// Returns false, with nothing registered, when the resource is absent, unreadable or not a
// dictionary at its root. The numeric getters still work then, through their fallbacks.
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

// The count is stored unclamped; numberOfQuestions() brings it into range when it is read back.
void GamePreferences::setNumberOfQuestions(std::int32_t count)
{
    store().setInteger(count, numberOfQuestionsKey);
}

// The entry as the store holds it, with neither fallback nor clamping, so it can differ from
// numberOfQuestions().
QVariant GamePreferences::numberOfQuestionsObject()
{
    return store().objectForKey(numberOfQuestionsKey);
}

QVariant GamePreferences::selectedPlaylistID()
{
    return store().objectForKey(selectedPlaylistIDKey);
}

std::int32_t GamePreferences::selectedPlaylistIDValue()
{
    return std::int32_t(store().integerForKey(selectedPlaylistIDKey));
}

// An invalid QVariant stands for no selection and removes the entry instead of storing an empty
// value.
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
    return readInteger(musicFadeStepsKey, kMusicFadeSteps);
}

std::int32_t GamePreferences::maxPointsPerQuestion()
{
    return readInteger(maxPointsPerQuestionKey, kMaxPointsPerQuestion);
}

QString GamePreferences::lastHallOfFameName()
{
    const QString name = store().stringForKey(lastHallOfFameNameKey);
    // A null answer is replaced here, so callers get a non-null string even before a name was
    // saved.
    return name.isNull() ? QStringLiteral("") : name;
}

void GamePreferences::setLastHallOfFameName(const QString &name)
{
    store().setObject(name, lastHallOfFameNameKey);
}
