#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace media {

class Movie;

// Where a track's loudness came from, in the order they are asked.
enum class LoudnessSource
{
    Tag,        // a ReplayGain or R128 track-gain tag
    SoundCheck, // iTunes's iTunNORM tag
    Cache,      // an earlier measurement, kept in the loudness cache
    Measured,   // measured just now
};

// "tag", "soundcheck", "cache" or "measured".
QString loudnessSourceName(LoudnessSource source);

struct Loudness
{
    double lufs = 0;  // integrated loudness, LUFS
    double peak = -1; // largest sample magnitude, linear (1 is full scale); < 0 unknown
    LoudnessSource source = LoudnessSource::Measured;
};

// Every sample is brought to the ReplayGain 2.0 reference level...
constexpr double kTargetLoudness = -18.0;
// ...unless that would take its peak to this level or above (dBFS).
constexpr double kPeakCeiling = -1.0;

// The gain in dB that brings `loudness` to the target with its peak below
// the ceiling (an unknown peak limits nothing).
double loudnessGainDb(const Loudness &loudness);
// The same as a linear factor.
float loudnessGain(const Loudness &loudness);

// Finds tracks' loudness on worker threads: their tags first, then the
// cache, else a measurement, which is written to the cache. Answers come
// back on the thread that owns the service (the game's), through its event
// loop; nothing here reads a file on that thread.
//
// Two workers: one for what a question needs now, one at the lowest
// priority for tracks the game will probably need (the chosen playlist,
// while the player is on the settings page).
class LoudnessService : public QObject
{
    Q_OBJECT
public:
    // `cacheFile` empty: the standard place,
    // $XDG_CACHE_HOME/tonrix/loudness.cache.
    explicit LoudnessService(const QString &cacheFile = {}, QObject *parent = nullptr);
    ~LoudnessService() override;

    // The service of the running game, made on first use.
    static LoudnessService &instance();
    static QString standardCacheFile();

    using Answer = std::function<void(const std::optional<Loudness> &loudness)>;
    // Finds the loudness of the file at `path` ahead of everything queued
    // in the background. `answer` is called on this object's thread while
    // `context` lives; nullopt when the file cannot be measured.
    void request(const QString &path, QObject *context, Answer answer);
    // Replaces the background queue by `paths` (files already cached cost
    // a tag read and a stat each).
    void prefetch(const QStringList &paths);
    void stopPrefetch();

    // Blocks until the background queue is empty (tests and tools).
    void waitForPrefetch();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The loudness of `path` right now, on the calling thread (tools, tests).
std::optional<Loudness> findLoudness(const QString &path, const QString &cacheFile = {});

// Puts the movie of the file at `path` at the target loudness, beneath its
// volume, as soon as the loudness is known: at once, or ramped in when
// the answer comes late. The movie's volume values stay as they are.
void matchLoudness(const std::shared_ptr<Movie> &movie, const QString &path);

} // namespace media
