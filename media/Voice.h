#pragma once

#include "media/AudioFormat.h"
#include "media/Movie.h"
#include "media/SpscQueue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace media {

class AudioDecoder;

// The sound of one movie on its way to the output. Three threads meet here:
// - the game's thread calls play(), stop() and setGain() and reads progress;
// - a decoder thread of its own fills a ring of blocks ahead of the output;
// - the output's real-time thread calls render(), which only reads the
//   newest requests, copies samples with the gain ramp and publishes its progress
//   in one atomic word (no locks, no allocation, no I/O).
// Every play() starts a new generation: blocks and progress of an older
// one are dropped unheard, so a new position never plays old sound.
//
// With a peak ceiling set, no sample of this voice leaves it above the
// ceiling, whatever the gain asked for: the decoder thread notes each
// block's peak, and render(), which sees the blocks the decoder has made
// ahead of it, lowers the gain smoothly before a block that would pass the
// ceiling and lets it rise again slowly afterwards (a look-ahead limiter
// with no delay of its own). Only where the decoder falls behind, or at a
// generation's first frames, are samples clipped at the ceiling instead.
class Voice
{
public:
    Voice(std::unique_ptr<AudioDecoder> decoder, const AudioFormat &output);
    Voice(const Voice &) = delete;
    Voice &operator=(const Voice &) = delete;
    ~Voice();

    // Game thread. Gains are linear, 1 is full volume. play() takes the
    // position and the gain together, so what is heard first is already
    // at both.
    void play(std::int64_t startFrame, float gain);
    void stop();
    void setGain(float gain);
    // Linear; 0 (the default) sets none.
    void setPeakCeiling(float ceiling);

    // Source frame heard last in the current generation (its start while
    // nothing of it has been heard yet).
    std::int64_t position() const;
    // Whether the current generation has played to the end of the stream.
    bool finished() const;

    // Game thread. The playable length: an estimate for some files at first
    // (see AudioDecoder::lengthEstimated()), exact once the decoder thread
    // has found it, before its first block.
    std::int64_t lengthFrames() const;
    // Blocks until lengthFrames() is final: for tools and tests, not the game.
    void waitForLength() const;
    // Game thread. The length once the decoder thread has prepared the
    // decoder, when it is exact (AudioDecoder::lengthExact()); nullopt when
    // it is not, or not prepared within `wait`.
    std::optional<std::int64_t> exactLengthFrames(std::chrono::milliseconds wait) const;

    // What the decoder thread finds at source frame `frame`, by seeking
    // there and decoding kStartCheckSeconds; `landed` is the source frame
    // of the first sample decoded, -1 when none was.
    struct StartProbe
    {
        StartOutcome outcome = StartOutcome::Unchecked;
        std::int64_t landed = -1;
        std::int64_t length = 0; // the length the decoder knew then
    };
    // Game thread, while no generation is being decoded (Unchecked
    // otherwise): the next play() seeks anew. Waits at most `wait` for the
    // decoder thread, which first finishes preparing.
    StartProbe checkStart(std::int64_t frame, std::chrono::milliseconds wait);
    static constexpr double kStartCheckSeconds = 0.25;

    // Output frames render() has taken from the current generation.
    std::uint64_t renderedFrames() const;

    // Real-time thread: adds `frames` interleaved output frames into `out`.
    void render(float *out, int frames);

    // When render() handed the first frame of the current generation to
    // the output, on std::chrono::steady_clock in nanoseconds; 0 before.
    std::int64_t firstFrameTime() const { return m_firstFrameTime.load(std::memory_order_acquire); }

    static constexpr double kGainRampSeconds = 0.005;

private:
    struct Block
    {
        std::uint32_t generation = 0;
        int frames = 0;
        bool endOfStream = false;
        float peak = 0; // largest magnitude among its samples
        std::vector<float> samples;
    };
    void decode();
    StartProbe probeStart(std::int64_t frame, bool &formatSet);
    void publish();
    void takeRequests();
    void startGeneration(std::uint32_t generation, float gain);
    void fadeOut();
    void stepGain();
    void planLimit(const Block &block, float &floor, float &slope);

    static constexpr int kBlockFrames = 512;
    static constexpr std::size_t kBlocks = 48;
    static constexpr int kGenerationShift = 40;
    static constexpr std::uint64_t kFinishedBit = std::uint64_t(1) << 39;
    static constexpr std::uint64_t kFramesMask = kFinishedBit - 1;

    const AudioFormat m_output;
    const int m_sourceRate;
    std::unique_ptr<AudioDecoder> m_decoder; // decoder thread only, once it runs

    // Game thread.
    std::uint32_t m_generation = 0;
    std::int64_t m_startFrame = 0;

    // Game thread to decoder thread.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_cancelPreparing{false};

    // Decoder thread to game thread.
    std::atomic<std::int64_t> m_lengthFrames;
    bool m_lengthFinal = false; // guarded by m_mutex, as the rest up to m_quit
    bool m_lengthExact = false;
    mutable std::condition_variable m_lengthFound;
    // A check asked for (by its number) and the last one answered.
    std::uint64_t m_checkAsked = 0;
    std::int64_t m_checkFrame = 0;
    std::uint64_t m_checkAnswered = 0;
    StartProbe m_checkAnswer;
    std::condition_variable m_checkDone;
    std::uint32_t m_requestGeneration = 0;
    std::int64_t m_requestFrame = 0;
    bool m_requestPlay = false;
    bool m_quit = false;
    std::atomic<std::uint32_t> m_latestGeneration{0};

    SpscQueue<Block> m_blocks{kBlocks};

    // Game thread to real-time thread: the newest state only, so that an
    // output that does not run never holds the game up. The generation
    // shifted left, its lowest bit set while it should play.
    std::atomic<std::uint32_t> m_transport{0};
    std::atomic<float> m_requestedGain{0};
    std::atomic<float> m_requestedCeiling{0};

    // Real-time thread.
    std::uint32_t m_renderGeneration = 0;
    bool m_renderPlaying = false;
    bool m_renderFinished = false;
    bool m_renderStopping = false; // fading out before it stops
    bool m_switching = false;      // fading out before the next generation starts
    std::uint32_t m_switchGeneration = 0;
    float m_switchGain = 0;
    bool m_firstFramePending = false;
    std::uint64_t m_renderFrames = 0;
    int m_blockOffset = 0;
    float m_gain = 0;
    float m_targetGain = 0;
    float m_gainStep = 0;
    const float m_rampFrames;
    float m_ceiling = 0;       // 0: no limit
    float m_limit = 0;         // the largest gain the limiter lets through now
    bool m_limitFresh = true;  // a generation begins: the limit starts where it should be
    const float m_releaseStep; // of the way back up, per frame

    // Real-time thread to game thread.
    std::atomic<std::uint64_t> m_progress{0};
    std::atomic<std::int64_t> m_firstFrameTime{0};

    std::thread m_thread; // last: starts once everything above exists
};

} // namespace media
