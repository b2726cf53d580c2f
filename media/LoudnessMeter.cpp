/*
 * Decodes a file with AudioDecoder and feeds the samples to libebur128, either as one span to the
 * end or as separate blocks. Each span has its own state; the states live until the end, when they
 * are gated together into one loudness. The peak is the largest over all spans and channels.
 */
#include "media/LoudnessMeter.h"

#include "media/AudioDecoder.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace media {
namespace {

struct StateDeleter
{
    // ebur128_destroy takes the address of the pointer and nulls it; here that is only the
    // parameter's copy.
    void operator()(ebur128_state *state) const { ebur128_destroy(&state); }
};
using State = std::unique_ptr<ebur128_state, StateDeleter>;

struct Span
{
    std::int64_t start = 0;
    std::int64_t frames = 0; // < 0: to the end of the stream
};

// Blocks centred in equal parts of the track, so that intro, middle and
// end all count as much as they last.
std::vector<Span> blocksOf(std::int64_t length, std::int64_t blockFrames)
{
    std::vector<Span> spans;
    for (int block = 0; block < kLoudnessBlocks; ++block) {
        // With 16 blocks and 16,000,000 frames, the first centre is 16,000,000 / 32 = 500,000 and
        // the last 31 times that, 15,500,000. A block of 144,000 frames around the first starts at
        // 428,000.
        const std::int64_t centre = (2 * block + 1) * length / (2 * kLoudnessBlocks);
        // clamp needs length >= blockFrames. The caller only comes here with more than
        // kLoudnessBlocks * blockFrames, which also keeps the blocks from overlapping.
        spans.push_back(
            {std::clamp<std::int64_t>(centre - blockFrames / 2, 0, length - blockFrames),
             blockFrames});
    }
    return spans;
}

} // namespace

std::optional<LoudnessMeasurement> measureLoudnessWithFfmpeg(const QString &path, MeasureSpan span,
                                                             QString *error)
{
    const auto fail = [&](const QString &why) -> std::optional<LoudnessMeasurement> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    AudioDecoder::OpenResult opened = AudioDecoder::open(path);
    if (!opened.decoder)
        return fail(opened.error);
    AudioDecoder &decoder = *opened.decoder;
    // The sample rate stays the source's, so lengthFrames and blockFrames count the same frames.
    const StreamInfo &info = decoder.info();
    // More than two channels are folded to stereo: the game hears them so.
    const AudioFormat format{info.sampleRate, std::min(info.channels, 2)};
    if (!decoder.setOutputFormat(format))
        return fail(QStringLiteral("cannot convert the sound"));

    const auto blockFrames = std::int64_t(std::llround(kLoudnessBlockSeconds * format.rate));
    // At 44,100 Hz a block is 132,300 frames, so a track of up to 2,116,800 frames is measured
    // whole even when blocks were asked for.
    const bool whole = span == MeasureSpan::WholeTrack ||
                       info.lengthFrames <= std::int64_t(kLoudnessBlocks) * blockFrames;
    const std::vector<Span> spans =
        whole ? std::vector<Span>{{0, -1}} : blocksOf(info.lengthFrames, blockFrames);

    constexpr int kChunkFrames = 4096;
    std::vector<float> chunk(std::size_t(kChunkFrames) * std::size_t(format.channels));
    std::vector<State> states;
    LoudnessMeasurement result;
    result.wholeTrack = whole;
    std::int64_t measuredFrames = 0;
    for (const Span &part : spans) {
        // A fresh state per span keeps the filters and gating windows from running across the jump
        // between two distant blocks.
        State state(ebur128_init(unsigned(format.channels), static_cast<unsigned long>(format.rate),
                                 EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK));
        if (!state)
            return fail(QStringLiteral("out of memory"));
        decoder.seek(part.start);
        // For an open-ended span `left` does not end the loop; only read() does, so a length given
        // too short cuts nothing off.
        std::int64_t left = part.frames < 0 ? info.lengthFrames + 1 : part.frames;
        while (left > 0 || part.frames < 0) {
            const int want =
                int(part.frames < 0 ? kChunkFrames : std::min<std::int64_t>(left, kChunkFrames));
            // A read may bring fewer frames than wanted, so the counts follow `got`; zero or less
            // ends this span only.
            const int got = decoder.read(chunk.data(), want);
            if (got <= 0)
                break;
            ebur128_add_frames_float(state.get(), chunk.data(), std::size_t(got));
            left -= got;
            measuredFrames += got;
        }
        for (int channel = 0; channel < format.channels; ++channel) {
            double peak = 0;
            if (ebur128_sample_peak(state.get(), unsigned(channel), &peak) == EBUR128_SUCCESS)
                result.peak = std::max(result.peak, peak);
        }
        states.push_back(std::move(state));
    }
    // Borrowed pointers in the form the library takes; `states` still owns them and must outlive
    // the call.
    std::vector<ebur128_state *> raw;
    for (const State &state : states)
        raw.push_back(state.get());
    double lufs = -HUGE_VAL;
    // When nothing passes the gate, as with silence, the library reports success with minus
    // infinity, hence the second test.
    if (ebur128_loudness_global_multiple(raw.data(), raw.size(), &lufs) != EBUR128_SUCCESS ||
        !std::isfinite(lufs))
        return fail(QStringLiteral("no sound to measure"));
    result.lufs = lufs;
    result.measuredSeconds = double(measuredFrames) / format.rate;
    return result;
}

} // namespace media
