#pragma once

// Private to the backend module: FFmpeg's types stay behind this header.

#include "media/AudioFormat.h"
#include "media/FfmpegHandles.h"
#include "media/StreamInfo.h"

#include <QString>

#include <atomic>

#include <cstdint>
#include <memory>
#include <vector>

namespace media {

// Demuxes, decodes and resamples one audio file. Positions count source
// sample frames from the first playable sample (after the encoder delay).
// Not thread-safe: the movie opens it, then hands it to its decoder thread.
class AudioDecoder
{
public:
    struct OpenResult
    {
        std::unique_ptr<AudioDecoder> decoder;
        QString error; // why it could not be opened, when decoder is null
    };

    static OpenResult open(const QString &path);

    AudioDecoder(const AudioDecoder &) = delete;
    AudioDecoder &operator=(const AudioDecoder &) = delete;
    ~AudioDecoder();

    const StreamInfo &info() const { return m_info; }

    // Sets the format read() produces. Returns false when FFmpeg cannot
    // convert to it.
    bool setOutputFormat(const AudioFormat &format);

    // Reads what seeking needs (for MP3, where every frame starts) and the
    // exact length where open() could only estimate it. A long file takes
    // a while, so the decoder thread does it before the first seek, which
    // would otherwise do it. False when `cancel` was set before the end:
    // the next call starts over.
    //
    // A length the file states (in its header or its index) is checked
    // too: the packets near its end are read, and a file cut short gets
    // the length of what it holds.
    bool prepare(const std::atomic<bool> *cancel = nullptr);
    // Whether info().lengthFrames is an estimate that prepare() corrects.
    bool lengthEstimated() const { return m_lengthEstimated; }
    // Whether info().lengthFrames is known exactly: counted (every MP3
    // frame, or every packet), or stated and found where stated. Final
    // once prepare() has succeeded.
    bool lengthExact() const { return m_lengthExact; }

    // The next read() begins exactly at source frame `frame` (clamped to 0).
    void seek(std::int64_t frame);

    // Fills up to `maxFrames` interleaved frames of the output format;
    // fewer only at the end of the stream, 0 once it is over.
    int read(float *out, int maxFrames);

    // The source frame the first sample read() handed out since the last
    // seek came from, by the decoded timestamps; -1 before one.
    std::int64_t firstFrameRead() const { return m_firstFrameRead; }
    // Whether read() has stopped at the end of the sound since the last
    // seek: the packets ran out, or the length was reached (not a packet
    // that failed to decode).
    bool endReached() const { return m_endReached; }

private:
    AudioDecoder() = default;
    QString openFile(const QString &path);
    QString readMp3Length(const QString &path);
    void setMp3Length(std::int64_t frames);
    bool buildMp3Table(const std::atomic<bool> *cancel);
    bool checkStatedEnd(const std::atomic<bool> *cancel);
    std::int64_t scanPacketFrames();
    bool decodesAudio();
    void decodeMore();
    bool configureResampler(const AVChannelLayout &layout, int sampleFormat, int rate);
    bool resamplerTakes(const AVFrame &frame) const;
    void takeFrame(const AVFrame &frame);
    std::int64_t firstFrameIndex(const AVFrame &frame) const;
    void convert(const std::uint8_t **input, int frames);
    void finish();
    void seekBefore(std::int64_t frame, std::int64_t extraPreroll);

    ff::FormatContext m_format;
    ff::CodecContext m_codec;
    ff::Resampler m_resampler;
    // What the resampler was set up to take; frames may differ mid-stream.
    ff::ChannelLayout m_resamplerLayout;
    int m_resamplerFormat = AV_SAMPLE_FMT_NONE;
    int m_resamplerRate = 0;
    ff::Packet m_packet;
    ff::Frame m_frame;
    int m_streamIndex = -1;
    AVRational m_timeBase{1, 1};
    std::int64_t m_startTime = 0;    // stream time base: where the playable sound begins
    std::int64_t m_originFrames = 0; // the same in source frames
    std::int64_t m_preroll = 0;
    StreamInfo m_info;
    AudioFormat m_output;

    // MP3 timestamps after a seek are estimates, so frames are located by
    // the byte position of their packet, in a table built at open when the
    // file has no frame count, else at the first seek.
    bool m_isMp3 = false;
    std::int64_t m_mp3FirstPosition = -1;
    bool m_mp3TableBuilt = false;
    std::vector<std::int64_t> m_mp3FramePositions;
    int m_mp3FrameSamples = 0;
    std::int64_t m_mp3TagFrames = -1; // the encoder tag's frame count, -1 without one
    int m_mp3EndPadding = -1;         // the encoder tag's end padding, -1 when unknown
    bool m_lengthEstimated = false;
    bool m_lengthExact = false;
    bool m_endChecked = false;

    // Decoding state after the last seek.
    std::int64_t m_target = 0;    // first source frame to keep
    std::int64_t m_nextFrame = 0; // source frame after the last one decoded
    bool m_seekChecked = false;   // the first frame after the seek was looked at
    int m_seekRetries = 0;
    bool m_flushedDecoder = false;
    bool m_finished = false;
    std::int64_t m_firstFrameRead = -1;
    bool m_endReached = false;
    std::vector<float> m_pending;    // converted frames not read yet
    std::size_t m_pendingOffset = 0; // in floats
};

} // namespace media
