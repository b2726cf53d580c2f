#include "media/FfmpegMovie.h"

#include "media/AudioDecoder.h"
#include "media/AudioOutput.h"
#include "media/LoudnessMeter.h"
#include "media/Voice.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace media {
// m_info is taken before the decoder is moved into the voice, and m_output is set before its
// format is read; both rely on the order in which the class declares its members.
FfmpegMovie::FfmpegMovie(std::unique_ptr<AudioDecoder> decoder, std::shared_ptr<AudioOutput> output)
    : m_info(decoder->info()), m_output(std::move(output)),
      m_voice(std::make_unique<Voice>(std::move(decoder), m_output->format()))
{
    // Opened two seconds before it is heard: the output gets ready now, so
    // that the sample starts without waiting for the device.
    holdOutput(true);
}

FfmpegMovie::~FfmpegMovie()
{
    m_endWatch->invalidate();
    m_output->detach(m_voice.get());
    holdOutput(false);
}

void FfmpegMovie::holdOutput(bool hold)
{
    // Keeps this movie to one hold at a time, so that repeated starts never leave the output with
    // more holds than releases.
    if (hold == m_holdingOutput)
        return;
    m_holdingOutput = hold;
    if (hold)
        m_output->hold();
    else
        m_output->release();
}

namespace {

// How soon the end watch looks again when the voice is not yet through the
// last of the track, still in the device's buffer, or late.
constexpr double kEndWatchRetrySeconds = 0.25;

} // namespace

void FfmpegMovie::watchForEnd()
{
    m_endWatch->invalidate();
    // The rest of the track at real pace, from where the voice is now.
    const double rest =
        double(std::max<std::int64_t>(lengthFrames() - m_voice->position(), 0)) / m_info.sampleRate;
    m_endWatch = platform::Timer::scheduledTimer(std::max(rest, kEndWatchRetrySeconds),
                                                 [this](platform::Timer *) { checkForEnd(); });
}

void FfmpegMovie::checkForEnd()
{
    m_endWatch.reset();
    // A pending change of the transport watches again once committed.
    if (!m_playing || !m_voicePlaying || m_transportChanged)
        return;
    if (m_voice->finished())
        holdOutput(false);
    else
        watchForEnd();
}

std::int64_t FfmpegMovie::lengthFrames() const
{
    return m_voice->lengthFrames();
}

void FfmpegMovie::waitForDuration() const
{
    m_voice->waitForLength();
}

namespace {

const std::chrono::milliseconds kLongestWait(int(kLongestStartCheckWait * 1000));

QString secondsText(std::int64_t frames, int rate)
{
    return QString::number(double(frames) / rate, 'f', 2) + QStringLiteral(" s");
}

} // namespace

std::optional<TimeValue> FfmpegMovie::exactDuration() const
{
    const auto frames = m_voice->exactLengthFrames(kLongestWait);
    if (!frames)
        return std::nullopt;
    return timeForFrames(*frames, m_info.sampleRate);
}

StartCheck FfmpegMovie::checkStart(TimeValue time)
{
    if (m_playing)
        return {StartOutcome::Unchecked, -1, QStringLiteral("not checked while it plays")};
    // A stop not handed to the voice yet would keep its decoder busy.
    if (m_commitPending && m_voicePlaying)
        commit();
    // Rounded up, as setTime() does: the frame the sample would start at.
    const std::int64_t units = std::max<TimeValue>(time, 0);
    const std::int64_t frame = (units * m_info.sampleRate + kTimeScale - 1) / kTimeScale;
    const Voice::StartProbe probe = m_voice->checkStart(frame, kLongestWait);
    StartCheck check;
    check.outcome = probe.outcome;
    if (probe.landed >= 0)
        check.landedAt = timeForFrames(probe.landed, m_info.sampleRate);
    const int rate = m_info.sampleRate;
    switch (probe.outcome) {
    case StartOutcome::Sound:
        break;
    case StartOutcome::Silence:
        check.reason = QStringLiteral("only silence at ") + secondsText(frame, rate);
        break;
    case StartOutcome::PastTheEnd:
        check.reason =
            QStringLiteral("no sound at ") + secondsText(frame, rate) +
            QStringLiteral(": it ends ") +
            (frame >= probe.length ? QStringLiteral("at ") + secondsText(probe.length, rate)
                                   : QStringLiteral("before"));
        break;
    case StartOutcome::SeekFailed:
        check.reason = QStringLiteral("asked for ") + secondsText(frame, rate) +
                       QStringLiteral(", decoding resumed at ") + secondsText(probe.landed, rate);
        break;
    case StartOutcome::NoAudio:
        check.reason = QStringLiteral("nothing decodes at ") + secondsText(frame, rate);
        break;
    case StartOutcome::Unchecked:
        check.reason = QStringLiteral("the decoder did not answer within ") +
                       QString::number(kLongestStartCheckWait) + QStringLiteral(" s");
        break;
    }
    return check;
}

TimeValue FfmpegMovie::duration() const
{
    return timeForFrames(lengthFrames(), m_info.sampleRate);
}

std::int64_t FfmpegMovie::currentFrame() const
{
    // While a transport change is pending the voice is still at the old place, so m_position
    // answers instead.
    if (m_voicePlaying && !m_transportChanged)
        return std::min(m_voice->position(), lengthFrames());
    return m_position;
}

TimeValue FfmpegMovie::time() const
{
    return timeForFrames(currentFrame(), m_info.sampleRate);
}

void FfmpegMovie::setTime(TimeValue time)
{
    // Rounded up, so that time() gives back the value set.
    const std::int64_t units = std::max<TimeValue>(time, 0);
    // A time past the end is cut to lengthFrames(), where commit() finds nothing left to play.
    m_position =
        std::min((units * m_info.sampleRate + kTimeScale - 1) / kTimeScale, lengthFrames());
    changed(true);
}

void FfmpegMovie::setVolume(Volume volume)
{
    m_volume = volume;
    changed(false);
}

void FfmpegMovie::loudnessGainChanged()
{
    m_voice->setPeakCeiling(float(std::pow(10.0, kPeakCeiling / 20.0)));
    changed(false);
}

float FfmpegMovie::gain() const
{
    // With a loudness gain of 1, volume 256 gives 1.0 and 128 gives 0.5; a negative volume is
    // silence.
    return float(std::max<Volume>(m_volume, 0)) / 256.0f * loudnessGain();
}

void FfmpegMovie::start()
{
    if (isPlaying())
        return;
    m_position = currentFrame();
    m_playing = true;
    holdOutput(true);
    changed(true);
}

void FfmpegMovie::stop()
{
    if (!m_playing)
        return;
    // Taken before changed() marks the transport as pending, since from then on currentFrame()
    // returns m_position and no longer asks the voice.
    m_position = currentFrame();
    m_playing = false;
    changed(true);
    // The output stays up for a while: the stop itself still has to reach
    // the voice, and a resume may follow.
    holdOutput(false);
}

void FfmpegMovie::setOutputNeeded(bool needed)
{
    if (!m_playing)
        holdOutput(needed);
}

bool FfmpegMovie::isPlaying() const
{
    if (!m_playing)
        return false;
    if (m_transportChanged || !m_voicePlaying)
        return m_position < lengthFrames();
    return !m_voice->finished();
}

void FfmpegMovie::changed(bool transport)
{
    (transport ? m_transportChanged : m_volumeChanged) = true;
    // Further changes in the same pass join the commit already queued. Without an application
    // there is no event loop to run it, so each change is committed at once.
    if (m_commitPending)
        return;
    m_commitPending = true;
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(
            &m_commitContext, [this] { commit(); }, Qt::QueuedConnection);
    else
        commit();
}

void FfmpegMovie::commit()
{
    m_commitPending = false;
    if (m_transportChanged) {
        m_transportChanged = false;
        m_volumeChanged = false;
        if (m_playing && m_position < lengthFrames()) {
            // Every slot of the output taken: this movie cannot be heard, so
            // it neither plays nor holds the output (a later start tries
            // again; no stop would come to let go of it).
            if (!m_voiceAttached)
                m_voiceAttached = m_output->attach(m_voice.get());
            if (!m_voiceAttached) {
                m_playing = false;
                holdOutput(false);
                return;
            }
            // Played again after it ended by itself: needed again.
            holdOutput(true);
            m_voice->play(m_position, gain());
            m_voicePlaying = true;
            watchForEnd();
        } else {
            m_endWatch->invalidate();
            if (m_voicePlaying) {
                m_voice->stop();
                m_voicePlaying = false;
            }
            // Started at its end: nothing to hear.
            if (m_playing)
                holdOutput(false);
        }
    } else if (m_volumeChanged) {
        m_volumeChanged = false;
        if (m_voicePlaying)
            m_voice->setGain(gain());
    }
}

FfmpegBackend::FfmpegBackend() : m_output(openDefaultOutput(&m_outputError)) {}

FfmpegBackend::FfmpegBackend(std::shared_ptr<AudioOutput> output) : m_output(std::move(output)) {}

void FfmpegBackend::setSoundOutputHandler(SoundOutputHandler handler)
{
    m_output->setResumeHandler(std::move(handler));
}

LoudnessMeter FfmpegBackend::loudnessMeter() const
{
    return &measureLoudnessWithFfmpeg;
}

OpenResult FfmpegBackend::openMovie(const QString &path)
{
    auto opened = AudioDecoder::open(path);
    if (!opened.decoder)
        return {nullptr, opened.error};
    return {std::make_shared<FfmpegMovie>(std::move(opened.decoder), m_output), {}};
}

OutputDescription FfmpegBackend::output() const
{
    return m_output->description();
}

bool FfmpegBackend::soundOutputAvailable() const
{
    return m_output->isSoundDevice();
}

} // namespace media
