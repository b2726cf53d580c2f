#pragma once

#include "media/AudioFormat.h"
#include "media/LoudnessMeter.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
struct LibraryPlace;
}

namespace media {

// Movie time: units of a fixed scale, so 32-bit values hold many hours.
using TimeValue = std::int32_t;
// Volume in 8.8 fixed point: 0 silence, 256 full volume.
using Volume = std::int16_t;
constexpr TimeValue kTimeScale = 600;

// Movie time of a count of sample frames, rounded down, held at the largest
// time a TimeValue can hold.
TimeValue timeForFrames(std::int64_t frames, int rate);

// What decoding showed at a sample's start (Movie::checkStart).
enum class StartOutcome
{
    Sound,      // samples decode from there on, and not all of them are silent
    Silence,    // samples decode from there on, all digital silence
    PastTheEnd, // the file's sound ends at or before it
    SeekFailed, // decoding resumed elsewhere than asked (at 0, say)
    NoAudio,    // nothing decodes there, though the file goes on
    Unchecked,  // no check was made: the movie plays, or its decoder did not answer in time
};

// "sound", "silence", "past the end", "seek failed", "no audio", "unchecked".
QString startOutcomeName(StartOutcome outcome);

struct StartCheck
{
    StartOutcome outcome = StartOutcome::Unchecked;
    // Where the first sample decoded there came from; -1 when none did.
    TimeValue landedAt = -1;
    QString reason; // in words, for diagnostics
    // A sample can start there: it will be heard.
    bool confirmed() const { return outcome == StartOutcome::Sound; }
};

// The longest a check of a start, or the exact duration, waits for the
// movie's decoder thread, in seconds: a stalled disk must not hold up the
// game's event loop.
constexpr double kLongestStartCheckWait = 1.0;

// An audio file opened in place. Shared: the game's question set-up creates
// it, the movie view keeps it alive while it is the view's movie.
// Used from the game's thread only.
class Movie
{
public:
    virtual ~Movie() = default;

    virtual TimeValue timeScale() const { return kTimeScale; }
    // Playable length, encoder delay and padding left out. For a file that
    // must be read through to know it (an MP3 without an encoder tag) an
    // estimate at first, made exact in the background well before the
    // game's sample starts, two seconds after the opening.
    virtual TimeValue duration() const = 0;
    // Blocks until duration() is exact: for tools and tests.
    virtual void waitForDuration() const {}
    // The duration when the decoder knows it exactly: counted (every frame
    // of an MP3, every packet), or stated by the file and its end found
    // where stated; a file cut short then has the duration of the sound it
    // holds. nullopt when the duration is a claim it could not check: a
    // random start within it may find no sound, which checkStart() tells.
    // Waits for the movie's preparation on its decoder thread, which
    // begins at the opening: under 1 ms for FLAC and AAC, 6 ms for a
    // 3-minute MP3 (its frames are counted), about 0.2 s per hour of MP3;
    // at most kLongestStartCheckWait.
    virtual std::optional<TimeValue> exactDuration() const { return std::nullopt; }
    // Seeks to `time` on the movie's own decoder and decodes a quarter of
    // a second there: whether a sample starting at `time` will sound. To
    // be called before start(), when the track is opened: the later start
    // seeks anew, so nothing heard changes. Blocks the calling thread for
    // the decoding (0.5 to 2 ms for a local file, 4 ms at most measured),
    // after the movie's preparation when that is still under way (see
    // exactDuration()), at most kLongestStartCheckWait. By default a start
    // within the duration is taken to sound.
    virtual StartCheck checkStart(TimeValue time);
    // Position last heard while playing; the position to resume from otherwise.
    virtual TimeValue time() const = 0;
    // A negative time means 0; a time at or past the end plays nothing.
    virtual void setTime(TimeValue time) = 0;
    // Exactly the value last set; 256 until set.
    virtual Volume volume() const = 0;
    virtual void setVolume(Volume volume) = 0;

    // Playing is driven by the movie view. Changes made within one pass of
    // the event loop are heard together once it ends, so a start, a new
    // position and a new volume given one after the other are heard as one.
    virtual void start() = 0;
    virtual void stop() = 0;
    // True from start() until stop() or the end of the track.
    virtual bool isPlaying() const = 0;
    // A movie keeps the sound output ready from its opening, so that its
    // start is heard at once. One that will not start for a while (the
    // game paused before its sample) lets go of it with false, and takes it
    // again with true. A playing movie keeps the output either way.
    virtual void setOutputNeeded(bool needed) { (void)needed; }

    virtual QString codec() const = 0;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;

    // A linear gain beneath the volume that evens out the loudness of
    // tracks; 1 until set. volume() does not show it; a change is heard
    // ramped like a change of the volume. Once it is set, whatever it is,
    // no sample of the movie is heard above kPeakCeiling: a gain from a
    // tag that lies is held down where the sound would pass it.
    void setLoudnessGain(float gain);
    float loudnessGain() const { return m_loudnessGain; }

protected:
    // Also told of the first setting, even of a gain of 1.
    virtual void loudnessGainChanged() {}

private:
    float m_loudnessGain = 1;
    bool m_loudnessMatched = false;
};

// Plays one movie at a time; playing begins at the movie's position and
// volume and stop() keeps both, so start() resumes where it stopped. The
// view shows nothing.
class MovieView : public QObject
{
    Q_OBJECT
public:
    explicit MovieView(QObject *parent = nullptr);
    ~MovieView() override;

    // Stops the movie shown before, which the view then lets go.
    void setMovie(std::shared_ptr<Movie> movie);
    const std::shared_ptr<Movie> &movie() const { return m_movie; }
    // The sender is there for the game's action-style calls; unused.
    void start(QObject *sender = nullptr);
    void stop(QObject *sender = nullptr);
    bool isPlaying() const;

private:
    std::shared_ptr<Movie> m_movie;
};

struct OpenResult
{
    std::shared_ptr<Movie> movie; // null when the file cannot be played
    QString error;                // why, for diagnostics
};

// Told on the game's thread, from inside the movie call that needed the
// output (a movie's opening, a start), when the sound device stops opening
// (unplugged, the sound server gone), with the sound system's reason; and
// with an empty reason once it opens again. Once per change: movies play
// on silently meanwhile, and each later need of the output tries again.
using SoundOutputHandler = std::function<void(const QString &error)>;

// Makes movies. The game uses the one installed at start-up: the FFmpeg and
// SDL one by default, a silent one in tests of the game logic.
class MediaBackend
{
public:
    virtual ~MediaBackend() = default;
    virtual OpenResult openMovie(const QString &path) = 0;
    // The output movies are heard through.
    virtual OutputDescription output() const = 0;
    // False when no sound device could be opened and playing is silent.
    virtual bool soundOutputAvailable() const = 0;
    // Why no sound device could be opened, in the sound system's words;
    // empty when one did.
    virtual QString soundOutputError() const { return {}; }
    // Replaces the handler; a backend whose output cannot fail keeps none.
    virtual void setSoundOutputHandler(SoundOutputHandler) {}
    // What measures a file's loudness by decoding it (a plain function, for
    // any thread); null when the backend decodes nothing.
    virtual LoudnessMeter loudnessMeter() const { return nullptr; }
};

// The installed backend; the FFmpeg and SDL one, loaded and made on first
// use (see MediaModule.h), when none was installed.
MediaBackend &backend();
// Installs `backend` (null: back to the default on next use) and returns
// the one it replaces.
std::unique_ptr<MediaBackend> setBackend(std::unique_ptr<MediaBackend> backend);

// Installs a backend for the lifetime of a scope, typically a test.
class ScopedBackend
{
public:
    explicit ScopedBackend(std::unique_ptr<MediaBackend> backend);
    ~ScopedBackend();
    ScopedBackend(const ScopedBackend &) = delete;
    ScopedBackend &operator=(const ScopedBackend &) = delete;
    MediaBackend &get() const { return *m_backend; }

private:
    MediaBackend *m_backend;
    std::unique_ptr<MediaBackend> m_previous;
};

// Opens a track's "Location" URL in place, through the installed backend.
OpenResult openMovieAtLocation(const QString &location, const platform::LibraryPlace &place);
OpenResult openMovieAtLocation(const QString &location);
OpenResult openMovieAtPath(const QString &path);

// False when the game plays silently because no sound output could be
// opened; the game tells the player once.
bool soundOutputAvailable();
QString soundOutputError();
// The handler of the installed backend and of every one installed later,
// without loading one now. Pass nothing to remove it.
void watchSoundOutput(SoundOutputHandler handler);

} // namespace media
