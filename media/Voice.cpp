/*
 * Carries a movie's sound from decoder to output under a generation number that play() raises.
 * decode() takes the request under m_mutex, seeks and stamps each block with the number; render()
 * takes it from m_transport and plays only matching blocks. render() reports back through
 * m_progress, which the game thread's queries believe only if it carries the generation last
 * requested. Starts, stops, gain changes and jumps all pass through the same linear gain ramp.
 */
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

} // namespace

// The source rate is read before the decoder is moved from, which relies on the order of the
// members in the class. The ramp is 240 frames at 48000 Hz and at least 1, so it can be divided
// by.
Voice::Voice(std::unique_ptr<AudioDecoder> decoder, const AudioFormat &output)
    : m_output(output), m_sourceRate(decoder->info().sampleRate), m_decoder(std::move(decoder)),
      m_lengthFrames(m_decoder->info().lengthFrames), m_lengthFinal(!m_decoder->lengthEstimated()),
      m_rampFrames(float(std::max(1.0, std::round(kGainRampSeconds * output.rate)))),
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

void Voice::decode()
{
    // Runs without the lock, so play() and stop() are not held up while the file is read. Their
    // request waits for the loop below.
    const bool prepared = m_decoder->prepare(&m_cancelPreparing);
    {
        std::lock_guard lock(m_mutex);
        if (prepared)
            m_lengthFrames.store(m_decoder->info().lengthFrames, std::memory_order_release);
        // Set even when preparing failed or was cancelled, or waitForLength() would never return.
        m_lengthFinal = true;
    }
    m_lengthFound.notify_all();
    std::unique_lock lock(m_mutex);
    std::uint32_t generation = 0;
    bool done = true;
    bool formatSet = false;
    bool started = false; // a block of this generation is in the ring
    while (!m_quit) {
        if (m_requestGeneration != generation) {
            generation = m_requestGeneration;
            const std::int64_t frame = m_requestFrame;
            done = !m_requestPlay;
            if (!done) {
                // Seeking may take long, and the game thread needs this lock. A play() that
                // arrives meanwhile is noticed before the next block is read.
                lock.unlock();
                if (!formatSet)
                    formatSet = m_decoder->setOutputFormat(m_output);
                m_decoder->seek(frame);
                lock.lock();
                // Without an output format nothing can be decoded; the thread sleeps until another
                // play() makes it try again.
                done = !formatSet;
                started = false;
            }
        }
        if (done || !m_requestPlay) {
            m_wake.wait(lock, [&] {
                return m_quit || m_requestGeneration != generation || (m_requestPlay && !done);
            });
            continue;
        }
        lock.unlock();
        const std::size_t floats = std::size_t(kBlockFrames) * std::size_t(m_output.channels);
        while (Block *block = m_blocks.beginWrite()) {
            // Checked without the lock before each block, so a new position waits for one read at
            // most.
            if (m_latestGeneration.load(std::memory_order_acquire) != generation)
                break;
            // Sizing happens on this thread, the first time a slot is used; render() never
            // allocates.
            if (block->samples.size() != floats)
                block->samples.assign(floats, 0.0f);
            block->frames = m_decoder->read(block->samples.data(), kBlockFrames);
            block->generation = generation;
            // A short read marks the end. A stream of exactly 1024 frames gives two full blocks
            // and then an empty one that carries only the mark.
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
            m_wake.wait_for(lock, std::chrono::milliseconds(started ? 10 : 1),
                            [&] { return m_quit || m_requestGeneration != generation; });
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
    if (play) {
        // During a switch the request is compared with the generation being waited for, so later
        // calls do not restart the fade. A finished generation is known too and does not begin
        // again.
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
        // A stop during a switch also drops the generation that was waiting; the old sound just
        // goes on fading.
        m_renderStopping = m_renderPlaying;
        fadeOut();
    }
    // While switching, a new gain is kept for the next generation, so it cannot turn the fade back
    // up. A stopping voice ignores it.
    if (m_switching) {
        m_switchGain = gain;
    } else if (!m_renderStopping && gain != m_targetGain) {
        m_targetGain = gain;
        // Going from 0.2 to 0.8 over 240 frames takes steps of 0.0025.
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

void Voice::render(float *out, int frames)
{
    takeRequests();
    if (!m_renderPlaying)
        return;
    const int channels = m_output.channels;
    int done = 0;
    while (done < frames) {
        const bool fading = m_renderStopping || m_switching;
        // The ramp clamps to its target, so the gain reaches exactly 0. A waiting generation then
        // starts within this same call.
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
            // Dropping old blocks also frees the slots the decoder needs for the new position. The
            // offset counts within the front block, so it restarts with each pop.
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
        // Limits the run to what the fade still needs, about 241 frames from gain 1 with a
        // 240-frame ramp, so that the check above comes soon after silence.
        if (fading)
            count = std::min(count, int(std::ceil(m_gain / std::max(m_gainStep, 1e-9f))) + 1);
        const float *source = block->samples.data() + std::size_t(m_blockOffset) * channels;
        float *target = out + std::size_t(done) * channels;
        for (int frame = 0; frame < count; ++frame) {
            if (m_gain != m_targetGain) {
                m_gain = m_gain < m_targetGain ? std::min(m_targetGain, m_gain + m_gainStep)
                                               : std::max(m_targetGain, m_gain - m_gainStep);
            }
            for (int channel = 0; channel < channels; ++channel)
                target[frame * channels + channel] += source[frame * channels + channel] * m_gain;
        }
        done += count;
        m_blockOffset += count;
        m_renderFrames += std::uint64_t(count);
        if (m_blockOffset == block->frames) {
            // Copied before the pop, after which the decoder may refill the slot.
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
    // Silence played while waiting for the decoder does not count as a first frame. The time is
    // stored before publish(), so it is there once the progress shows frames.
    if (m_firstFramePending && m_renderFrames > 0) {
        m_firstFramePending = false;
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        m_firstFrameTime.store(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(),
                               std::memory_order_release);
    }
    publish();
}

} // namespace media
