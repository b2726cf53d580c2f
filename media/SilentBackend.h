#pragma once

#include "media/Movie.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace media {

// What a silent movie knows of its file.
struct SilentTrack
{
    TimeValue duration = 0;
    QString codec = QStringLiteral("silent");
    int sampleRate = 44100;
    int channels = 2;
    // Where its sound really ends, for a file that claims more than it
    // holds (a tag that says 30 minutes of a 3-second file): a start at
    // or past it fails checkStart(), and playing ends there. Unset: at
    // the duration.
    std::optional<TimeValue> soundEnd = std::nullopt;
    // Whether exactDuration() gives the duration; a file whose length is a
    // claim the decoder could not check gives nullopt.
    bool durationExact = true;
    // When set, answers checkStart() instead (probed files: the real
    // decoder's answer).
    std::function<StartCheck(TimeValue time)> check = nullptr;
};

// Movies that play nothing: position and isPlaying follow the platform
// clock (platform::clock(), so a test's virtual clock drives them). For
// tests of the game logic and for machines without sound.
class SilentBackend final : public MediaBackend
{
public:
    // Tells what a path holds; nullopt makes the open fail.
    using Opener = std::function<std::optional<SilentTrack>(const QString &path)>;

    // Without an opener, files are probed by the real backend (with no
    // output), so durations and refusals are those of the game.
    explicit SilentBackend(Opener opener = {});

    OpenResult openMovie(const QString &path) override;
    OutputDescription output() const override;
    bool soundOutputAvailable() const override { return m_soundOutputAvailable; }
    QString soundOutputError() const override { return m_soundOutputError; }
    // Lets tests play a machine without sound.
    void setSoundOutputAvailable(bool available, const QString &error = {})
    {
        m_soundOutputAvailable = available;
        m_soundOutputError = available ? QString() : error;
    }

    void setSoundOutputHandler(SoundOutputHandler handler) override
    {
        m_soundOutputHandler = std::move(handler);
    }
    // Lets tests play a sound device that stops opening (with `error`) and
    // opens again (empty), as the real backend tells it: from inside the
    // movie call that needed the device, once per change.
    void soundOutputChanged(const QString &error) const
    {
        if (m_soundOutputHandler)
            m_soundOutputHandler(error);
    }

    static std::optional<SilentTrack> probe(const QString &path);

private:
    Opener m_opener;
    SoundOutputHandler m_soundOutputHandler;
    bool m_soundOutputAvailable = true;
    QString m_soundOutputError;
};

// A movie of the silent backend.
class SilentMovie final : public Movie
{
public:
    explicit SilentMovie(const SilentTrack &track);

    TimeValue duration() const override { return m_track.duration; }
    std::optional<TimeValue> exactDuration() const override;
    StartCheck checkStart(TimeValue time) override;
    TimeValue time() const override;
    void setTime(TimeValue time) override;
    Volume volume() const override { return m_volume; }
    void setVolume(Volume volume) override { m_volume = volume; }
    void start() override;
    void stop() override;
    bool isPlaying() const override;
    void setOutputNeeded(bool needed) override
    {
        if (!m_playing)
            m_holdsOutput = needed;
    }
    // Whether a real movie would now keep the sound output: from its
    // opening and while playing, until a stop or setOutputNeeded(false).
    bool holdsOutput() const { return m_holdsOutput; }
    QString codec() const override { return m_track.codec; }
    int sampleRate() const override { return m_track.sampleRate; }
    int channels() const override { return m_track.channels; }

private:
    double elapsedUnits() const;
    TimeValue end() const
    {
        return std::min(m_track.duration, m_track.soundEnd.value_or(m_track.duration));
    }

    SilentTrack m_track;
    bool m_playing = false;
    TimeValue m_position = 0; // where playing began, or stopped
    double m_startedAt = 0;   // clock time of start()
    Volume m_volume = 256;
    bool m_holdsOutput = true;
};

} // namespace media
