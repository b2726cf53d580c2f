#pragma once

#include "media/Movie.h"
#include "media/StreamInfo.h"
#include "platform/Timer.h"

#include <QObject>

#include <memory>

namespace media {

class AudioDecoder;
class AudioOutput;
class Voice;

// A movie decoded by FFmpeg and heard through an AudioOutput.
//
// The game's calls only change the state kept here; the voice receives it
// at the end of the event-loop pass (a queued call), as one command. That
// way the sample start (start, new position, volume 0) never lets a blip
// of the old position or the old volume through.
class FfmpegMovie final : public Movie
{
public:
    FfmpegMovie(std::unique_ptr<AudioDecoder> decoder, std::shared_ptr<AudioOutput> output);
    ~FfmpegMovie() override;

    TimeValue duration() const override;
    TimeValue time() const override;
    void setTime(TimeValue time) override;
    Volume volume() const override { return m_volume; }
    void setVolume(Volume volume) override;
    void start() override;
    void stop() override;
    void setOutputNeeded(bool needed) override;
    bool isPlaying() const override;
    QString codec() const override { return m_info.codec; }
    int sampleRate() const override { return m_info.sampleRate; }
    int channels() const override { return m_info.channels; }
    void waitForDuration() const override;
    std::optional<TimeValue> exactDuration() const override;
    StartCheck checkStart(TimeValue time) override;

    // Hands pending changes to the voice now instead of at the end of the
    // event-loop pass.
    void commit();
    const Voice *voice() const { return m_voice.get(); }

protected:
    void loudnessGainChanged() override;

private:
    void changed(bool transport);
    void holdOutput(bool hold);
    void watchForEnd();
    void checkForEnd();
    std::int64_t currentFrame() const;
    std::int64_t lengthFrames() const;
    float gain() const;

    const StreamInfo m_info;
    std::shared_ptr<AudioOutput> m_output;
    // From the start, so that its decoder thread gets ready for seeking
    // while the game waits to play the movie.
    std::unique_ptr<Voice> m_voice;

    bool m_playing = false;
    std::int64_t m_position = 0; // source frames; current unless the voice plays
    Volume m_volume = 256;
    bool m_transportChanged = false;
    bool m_volumeChanged = false;
    bool m_commitPending = false;
    bool m_voicePlaying = false;
    bool m_voiceAttached = false;
    bool m_holdingOutput = false;
    // While the voice plays: looks, around the time the track should end,
    // whether it has, so that a movie played to its end lets go of the
    // output without waiting for a stop.
    platform::TimerRef m_endWatch;
    QObject m_commitContext; // drops a queued commit when the movie goes
};

// The real backend: FFmpeg decoding, heard through the sound card, or
// through the silent output when none opens.
class FfmpegBackend final : public MediaBackend
{
public:
    FfmpegBackend();
    explicit FfmpegBackend(std::shared_ptr<AudioOutput> output);

    OpenResult openMovie(const QString &path) override;
    OutputDescription output() const override;
    bool soundOutputAvailable() const override;
    LoudnessMeter loudnessMeter() const override;
    QString soundOutputError() const override { return m_outputError; }
    void setSoundOutputHandler(SoundOutputHandler handler) override;
    const std::shared_ptr<AudioOutput> &audioOutput() const { return m_output; }

private:
    // Before the output: the default constructor's opening writes the
    // reason into it, which must not be constructed (emptied) afterwards.
    QString m_outputError;
    std::shared_ptr<AudioOutput> m_output;
};

} // namespace media
