#include "media/Voice.h"

#include "media/AudioDecoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace media {
namespace {

// Generations wrap; an older one is a little behind, never far.
bool isOlder(std::uint32_t generation, std::uint32_t than)
{
    // The shift puts bit 23 of the 24-bit difference in the sign bit. 0xFFFFFF against 0 gives
    // -256, so it is older despite the wrap; 1 against 0xFFFFFF gives 512, so it is not.
    return std::int32_t((generation - than) << 8) < 0;
}

// 24 bits are what m_progress has left above kGenerationShift.
constexpr std::uint32_t kGenerationMask = 0xFFFFFF;

// Blocks after the current one that the limiter looks at: the one that
// enters its view is at least a block (10 ms) away, the time it has to
// bring the gain down.
constexpr std::size_t kLimiterLookAhead = 2;
// How slowly the limit goes back up once a loud block has passed.
constexpr double kLimiterReleaseSeconds = 1.0;
// What a block of silence (or near it) allows: no limit worth the name.
constexpr float kUnlimited = 1e6f;

float peakOf(const float *samples, std::size_t count)
{
    float peak = 0;
    for (std::size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

} // namespace

Voice::Voice(std::unique_ptr<AudioDecoder> decoder, const AudioFormat &output)
    : m_output(output), m_sourceRate(decoder->info().sampleRate), m_decoder(std::move(decoder)),
      m_lengthFrames(m_decoder->info().lengthFrames),
      m_rampFrames(float(std::max(1.0, std::round(kGainRampSeconds * output.rate)))),
      m_releaseStep(float(1.0 - std::exp(-1.0 / (kLimiterReleaseSeconds * output.rate)))),
      m_thread([this] { decode(); })
{
}

Voice::~Voice()
{
    // The decoder thread may still be reading a long file through; it
    // looks at this between frames, so the join below does not wait for
    // the end of the file.
    m_cancelPreparing.store(true, std::memory_order_relaxed);
    {
        // Setting the flag under the lock keeps decode() from missing the wake-up between its
        // check and its sleep.
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void Voice::play(std::int64_t startFrame, float gain)
{
    m_generation = (m_generation + 1) & kGenerationMask;
    m_startFrame = std::max<std::int64_t>(0, startFrame);
    // Cleared before the generation is published, so it cannot wipe out the time render() stores
    // for it.
    m_firstFrameTime.store(0, std::memory_order_release);
    // The output learns the generation first: it must know it before any
    // of its blocks can reach it.
    m_requestedGain.store(std::max(gain, 0.0f), std::memory_order_relaxed);
    // The release also publishes the relaxed gain store above: an output that sees this generation
    // sees its gain. Generation 5 is stored as 11 here, and as 10 by stop().
    m_transport.store((m_generation << 1) | 1u, std::memory_order_release);
    {
        std::lock_guard lock(m_mutex);
        m_requestGeneration = m_generation;
        m_requestFrame = m_startFrame;
        m_requestPlay = true;
        m_latestGeneration.store(m_generation, std::memory_order_release);
    }
    m_wake.notify_one();
}

void Voice::stop()
{
    // The generation stays the same, so position() keeps answering for what was heard. Only a new
    // play() starts sound again.
    m_transport.store(m_generation << 1, std::memory_order_release);
    std::lock_guard lock(m_mutex);
    m_requestPlay = false;
}

void Voice::setGain(float gain)
{
    m_requestedGain.store(std::max(gain, 0.0f), std::memory_order_release);
}

void Voice::setPeakCeiling(float ceiling)
{
    m_requestedCeiling.store(std::max(ceiling, 0.0f), std::memory_order_release);
}

std::int64_t Voice::position() const
{
    const std::uint64_t progress = m_progress.load(std::memory_order_acquire);
    // The output has not reported on this generation yet; its count belongs to an older start.
    if ((progress >> kGenerationShift) != m_generation)
        return m_startFrame;
    const std::int64_t frames = std::int64_t(progress & kFramesMask);
    if (m_sourceRate == m_output.rate)
        return m_startFrame + frames;
    // Progress counts output frames. With a 44100 Hz source and 48000 Hz output, 48000 of them
    // advance the position by 44100; multiplying first keeps the precision.
    return m_startFrame + frames * m_sourceRate / m_output.rate;
}

std::uint64_t Voice::renderedFrames() const
{
    const std::uint64_t progress = m_progress.load(std::memory_order_acquire);
    return (progress >> kGenerationShift) == m_generation ? progress & kFramesMask : 0;
}

bool Voice::finished() const
{
    const std::uint64_t progress = m_progress.load(std::memory_order_acquire);
    return (progress >> kGenerationShift) == m_generation && (progress & kFinishedBit) != 0;
}

std::int64_t Voice::lengthFrames() const
{
    return m_lengthFrames.load(std::memory_order_acquire);
}

void Voice::waitForLength() const
{
    std::unique_lock lock(m_mutex);
    m_lengthFound.wait(lock, [this] { return m_lengthFinal; });
}

std::optional<std::int64_t> Voice::exactLengthFrames(std::chrono::milliseconds wait) const
{
    std::unique_lock lock(m_mutex);
    if (!m_lengthFound.wait_for(lock, wait, [this] { return m_lengthFinal; }) || !m_lengthExact)
        return std::nullopt;
    return m_lengthFrames.load(std::memory_order_relaxed);
}

Voice::StartProbe Voice::checkStart(std::int64_t frame, std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_mutex);
    const std::uint64_t asked = ++m_checkAsked;
    m_checkFrame = std::max<std::int64_t>(0, frame);
    m_wake.notify_one();
    if (!m_checkDone.wait_for(lock, wait, [&] { return m_checkAnswered == asked; })) {
        // Given up: a later check must not wait for this one.
        m_checkAnswered = asked;
        return {};
    }
    return m_checkAnswer;
}

// Decoder thread.
Voice::StartProbe Voice::probeStart(std::int64_t frame, bool &formatSet)
{
    StartProbe probe;
    probe.length = m_decoder->info().lengthFrames;
    if (frame >= probe.length) {
        probe.outcome = StartOutcome::PastTheEnd;
        return probe;
    }
    if (!formatSet)
        formatSet = m_decoder->setOutputFormat(m_output);
    if (!formatSet) {
        probe.outcome = StartOutcome::NoAudio;
        return probe;
    }
    m_decoder->seek(frame);
    const int wanted = std::max(1, int(kStartCheckSeconds * m_output.rate));
    std::vector<float> samples(std::size_t(wanted) * std::size_t(m_output.channels));
    const int got = m_decoder->read(samples.data(), wanted);
    probe.landed = m_decoder->firstFrameRead();
    // Below -80 dBFS: nothing a player hears.
    constexpr float kSilence = 1e-4f;
    if (got == 0)
        probe.outcome = m_decoder->endReached() ? StartOutcome::PastTheEnd : StartOutcome::NoAudio;
    else if (probe.landed < 0 || std::abs(probe.landed - frame) > m_sourceRate / 10)
        probe.outcome = StartOutcome::SeekFailed;
    else if (peakOf(samples.data(), std::size_t(got) * std::size_t(m_output.channels)) > kSilence)
        probe.outcome = StartOutcome::Sound;
    else
        probe.outcome = StartOutcome::Silence;
    return probe;
}

void Voice::decode()
{
    const bool prepared = m_decoder->prepare(&m_cancelPreparing);
    {
        std::lock_guard lock(m_mutex);
        if (prepared)
            m_lengthFrames.store(m_decoder->info().lengthFrames, std::memory_order_release);
        m_lengthExact = prepared && m_decoder->lengthExact();
        m_lengthFinal = true;
    }
    m_lengthFound.notify_all();
    std::unique_lock lock(m_mutex);
    std::uint32_t generation = 0;
    bool done = true;
    bool formatSet = false;
    bool started = false; // a block of this generation is in the ring
    while (!m_quit) {
        if (m_checkAsked != m_checkAnswered) {
            const std::uint64_t asked = m_checkAsked;
            // A generation being decoded would lose its place.
            const bool decoding = !done && m_requestPlay && m_requestGeneration == generation;
            StartProbe probe;
            if (!decoding) {
                const std::int64_t frame = m_checkFrame;
                lock.unlock();
                probe = probeStart(frame, formatSet);
                lock.lock();
            }
            if (m_checkAsked == asked && m_checkAnswered != asked) {
                m_checkAnswer = probe;
                m_checkAnswered = asked;
                m_checkDone.notify_all();
            }
            continue;
        }
        if (m_requestGeneration != generation) {
            generation = m_requestGeneration;
            const std::int64_t frame = m_requestFrame;
            done = !m_requestPlay;
            if (!done) {
                lock.unlock();
                if (!formatSet)
                    formatSet = m_decoder->setOutputFormat(m_output);
                m_decoder->seek(frame);
                lock.lock();
                done = !formatSet;
                started = false;
            }
        }
        if (done || !m_requestPlay) {
            m_wake.wait(lock, [&] {
                return m_quit || m_requestGeneration != generation || (m_requestPlay && !done) ||
                       m_checkAsked != m_checkAnswered;
            });
            continue;
        }
        lock.unlock();
        const std::size_t floats = std::size_t(kBlockFrames) * std::size_t(m_output.channels);
        while (Block *block = m_blocks.beginWrite()) {
            if (m_latestGeneration.load(std::memory_order_acquire) != generation)
                break;
            if (block->samples.size() != floats)
                block->samples.assign(floats, 0.0f);
            block->frames = m_decoder->read(block->samples.data(), kBlockFrames);
            block->peak = peakOf(block->samples.data(),
                                 std::size_t(block->frames) * std::size_t(m_output.channels));
            block->generation = generation;
            block->endOfStream = block->frames < kBlockFrames;
            m_blocks.commitWrite();
            started = true;
            if (block->endOfStream) {
                done = true;
                break;
            }
        }
        lock.lock();
        // The ring is full: half a second ahead, look again in 10 ms; or
        // full of an older generation's blocks that the output is about to
        // drop, when the new position should follow at once.
        if (!done && m_requestGeneration == generation)
            m_wake.wait_for(lock, std::chrono::milliseconds(started ? 10 : 1), [&] {
                return m_quit || m_requestGeneration != generation ||
                       m_checkAsked != m_checkAnswered;
            });
    }
}

void Voice::startGeneration(std::uint32_t generation, float gain)
{
    m_renderGeneration = generation;
    m_renderPlaying = true;
    m_renderFinished = false;
    m_renderStopping = false;
    m_switching = false;
    m_renderFrames = 0;
    m_firstFramePending = true;
    // Sound that starts mid-wave would click: it rises over the ramp.
    m_gain = 0;
    m_targetGain = gain;
    m_gainStep = gain / m_rampFrames;
    m_limitFresh = true;
}

void Voice::stepGain()
{
    if (m_gain != m_targetGain)
        m_gain = m_gain < m_targetGain ? std::min(m_targetGain, m_gain + m_gainStep)
                                       : std::max(m_targetGain, m_gain - m_gainStep);
}

void Voice::fadeOut()
{
    m_targetGain = 0;
    // The step comes from the present gain, so a fade takes the same time from any level.
    m_gainStep = m_gain / m_rampFrames;
}

void Voice::takeRequests()
{
    const std::uint32_t transport = m_transport.load(std::memory_order_acquire);
    const std::uint32_t generation = transport >> 1;
    const bool play = (transport & 1u) != 0;
    const float gain = m_requestedGain.load(std::memory_order_acquire);
    const float ceiling = m_requestedCeiling.load(std::memory_order_acquire);
    if (ceiling != m_ceiling) {
        // Set while sound is heard: the limit starts at what is heard and
        // comes down from there.
        if (m_ceiling == 0)
            m_limit = std::max(m_gain, m_targetGain);
        m_ceiling = ceiling;
    }
    if (play) {
        const bool known = generation == (m_switching ? m_switchGeneration : m_renderGeneration);
        if (!known) {
            if (m_renderPlaying && m_gain > 0) {
                // What is heard fades out before the new position comes in.
                m_switching = true;
                m_renderStopping = false;
                m_switchGeneration = generation;
                fadeOut();
            } else {
                startGeneration(generation, gain);
            }
        }
    } else if (m_switching || (m_renderPlaying && !m_renderStopping)) {
        // Cutting the sound off mid-wave would click: it fades out first.
        m_switching = false;
        m_renderStopping = m_renderPlaying;
        fadeOut();
    }
    if (m_switching) {
        m_switchGain = gain;
    } else if (!m_renderStopping && gain != m_targetGain) {
        m_targetGain = gain;
        m_gainStep = std::abs(m_targetGain - m_gain) / m_rampFrames;
    }
}

void Voice::publish()
{
    // Generation from bit 40 up, the finished flag in bit 39, frames below. One word keeps a
    // reader from pairing one generation's number with another's count.
    std::uint64_t progress =
        (std::uint64_t(m_renderGeneration) << kGenerationShift) | (m_renderFrames & kFramesMask);
    if (m_renderFinished)
        progress |= kFinishedBit;
    m_progress.store(progress, std::memory_order_release);
}

// The limiter's plan for the frames left in `block` (the current one):
// `floor`, the largest gain that keeps it and the blocks ahead in view
// below the ceiling, and `slope`, how fast the limit must fall per frame
// to be there before the first of them that needs it begins.
void Voice::planLimit(const Block &block, float &floor, float &slope)
{
    const auto allowed = [this](const Block &b) {
        return b.peak * kUnlimited > m_ceiling ? m_ceiling / b.peak : kUnlimited;
    };
    floor = allowed(block);
    // Normally seen ahead and met already. Where it was not (the decoder
    // fell behind), the limit falls as fast as a change of the volume, and
    // the samples are clipped at the ceiling meanwhile.
    slope = floor < m_limit ? (m_limit - floor) / m_rampFrames : 0.0f;
    std::int64_t distance = block.frames - m_blockOffset;
    for (std::size_t ahead = 1; ahead <= kLimiterLookAhead; ++ahead) {
        const Block *next = m_blocks.peek(ahead);
        if (!next || next->generation != m_renderGeneration)
            break;
        const float limit = allowed(*next);
        floor = std::min(floor, limit);
        if (limit < m_limit)
            slope = std::max(slope, (m_limit - limit) / float(std::max<std::int64_t>(distance, 1)));
        distance += next->frames;
    }
}

void Voice::render(float *out, int frames)
{
    takeRequests();
    if (!m_renderPlaying)
        return;
    const int channels = m_output.channels;
    int done = 0;
    while (done < frames) {
        const bool fading = m_renderStopping || m_switching;
        if (fading && m_gain == 0.0f) {
            if (m_switching) {
                startGeneration(m_switchGeneration, m_switchGain);
                continue;
            }
            m_renderStopping = false;
            m_renderPlaying = false;
            break;
        }
        Block *block = m_blocks.front();
        if (block && block->generation != m_renderGeneration &&
            isOlder(block->generation, m_renderGeneration)) {
            m_blocks.pop();
            m_blockOffset = 0;
            continue;
        }
        if (!block || block->generation != m_renderGeneration) {
            // The old position has no more sound to fade: the new one begins.
            if (m_switching) {
                startGeneration(m_switchGeneration, m_switchGain);
                continue;
            }
            // Not decoded yet, or its play request came after this call began:
            // silence, and the position waits.
            break;
        }
        int count = std::min(frames - done, block->frames - m_blockOffset);
        if (fading)
            count = std::min(count, int(std::ceil(m_gain / std::max(m_gainStep, 1e-9f))) + 1);
        const float *source = block->samples.data() + std::size_t(m_blockOffset) * channels;
        float *target = out + std::size_t(done) * channels;
        if (m_ceiling > 0) {
            float floor = 0;
            float slope = 0;
            if (m_limitFresh) {
                // Nothing is heard yet (the gain rises from 0): the limit
                // may start where it has to be.
                m_limitFresh = false;
                m_limit = kUnlimited;
                planLimit(*block, floor, slope);
                m_limit = floor;
            }
            planLimit(*block, floor, slope);
            for (int frame = 0; frame < count; ++frame) {
                stepGain();
                m_limit = m_limit > floor ? std::max(floor, m_limit - slope)
                                          : m_limit + (floor - m_limit) * m_releaseStep;
                const float gain = std::min(m_gain, m_limit);
                for (int channel = 0; channel < channels; ++channel)
                    target[frame * channels + channel] += std::clamp(
                        source[frame * channels + channel] * gain, -m_ceiling, m_ceiling);
            }
        } else {
            for (int frame = 0; frame < count; ++frame) {
                stepGain();
                for (int channel = 0; channel < channels; ++channel)
                    target[frame * channels + channel] +=
                        source[frame * channels + channel] * m_gain;
            }
        }
        done += count;
        m_blockOffset += count;
        m_renderFrames += std::uint64_t(count);
        if (m_blockOffset == block->frames) {
            const bool endOfStream = block->endOfStream;
            m_blocks.pop();
            m_blockOffset = 0;
            if (endOfStream && m_switching) {
                startGeneration(m_switchGeneration, m_switchGain);
                continue;
            }
            if (endOfStream) {
                m_renderFinished = true;
                m_renderPlaying = false;
                break;
            }
        }
    }
    if (m_firstFramePending && m_renderFrames > 0) {
        m_firstFramePending = false;
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        m_firstFrameTime.store(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(),
                               std::memory_order_release);
    }
    publish();
}

} // namespace media
