#include "media/AudioDecoder.h"

#include "media/ProtectedContent.h"
#include "platform/FileNames.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <optional>

namespace media {
namespace {

constexpr int kProbePackets = 64;
// The check of a stated length reads the packets of its last second; a
// seek that lands far before it (a file without an index) reads no more
// than this before the length counts as unchecked.
constexpr std::int64_t kMostEndCheckBytes = 8 << 20;

QString ffmpegError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

struct XingTag
{
    std::int64_t frames = -1; // frame count the encoder wrote, -1 when absent
    int endPadding = -1;      // samples the encoder added at the end, -1 when unknown
    bool wholeFile = false;   // the file holds every byte the tag counts
};

// The Xing/Info frame that sits just before the first audio frame, with the
// padding of its LAME-style extension.
XingTag readXingTag(const QString &path, std::int64_t firstAudioPosition)
{
    XingTag result;
    QFile file(path);
    const qint64 windowStart = std::max<qint64>(0, firstAudioPosition - 4096);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(windowStart))
        return result;
    const QByteArray window = file.read(firstAudioPosition - windowStart);
    qsizetype tag = std::max(window.lastIndexOf("Xing"), window.lastIndexOf("Info"));
    if (tag < 0 || tag + 8 > window.size())
        return result;
    const auto *bytes = reinterpret_cast<const unsigned char *>(window.constData());
    const std::uint32_t flags = (std::uint32_t(bytes[tag + 4]) << 24) |
                                (std::uint32_t(bytes[tag + 5]) << 16) |
                                (std::uint32_t(bytes[tag + 6]) << 8) | bytes[tag + 7];
    qsizetype at = tag + 8;
    if ((flags & 1) && at + 4 <= window.size()) {
        result.frames = (std::int64_t(bytes[at]) << 24) | (std::int64_t(bytes[at + 1]) << 16) |
                        (std::int64_t(bytes[at + 2]) << 8) | bytes[at + 3];
        at += 4;
    }
    if ((flags & 2) && at + 4 <= window.size()) {
        const std::int64_t streamBytes = (std::int64_t(bytes[at]) << 24) |
                                         (std::int64_t(bytes[at + 1]) << 16) |
                                         (std::int64_t(bytes[at + 2]) << 8) | bytes[at + 3];
        // The count starts at the tag's frame header, at most 36 bytes before it.
        const std::int64_t frameStart = std::max<std::int64_t>(0, windowStart + tag - 36);
        result.wholeFile = streamBytes > 0 && file.size() - frameStart >= streamBytes;
    }
    if (flags & 2)
        at += 4;
    if (flags & 4)
        at += 100;
    if (flags & 8)
        at += 4;
    if (at + 24 > window.size())
        return result;
    const QByteArray encoder = window.mid(at, 4);
    if (encoder != "LAME" && encoder != "Lavf" && encoder != "Lavc" && encoder != "GOGO")
        return result;
    const unsigned char *delayPadding = bytes + at + 21;
    result.endPadding = ((delayPadding[1] & 0x0F) << 8) | delayPadding[2];
    return result;
}

// The gapless information iTunes writes into M4A files that have no edit
// list: encoder delay, padding and the length of the original sound.
struct ItunesGapless
{
    std::int64_t delay = 0;
    std::int64_t padding = 0;
    std::int64_t length = 0; // 0 when not given
};

std::optional<ItunesGapless> readItunesGapless(const AVFormatContext &format,
                                               const AVStream &stream)
{
    const AVDictionaryEntry *entry = av_dict_get(format.metadata, "iTunSMPB", nullptr, 0);
    if (!entry)
        entry = av_dict_get(stream.metadata, "iTunSMPB", nullptr, 0);
    if (!entry)
        return std::nullopt;
    const QStringList fields =
        QString::fromLatin1(entry->value).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.size() < 4)
        return std::nullopt;
    bool delayOk = false;
    bool paddingOk = false;
    bool lengthOk = false;
    ItunesGapless gapless;
    gapless.delay = fields[1].toLongLong(&delayOk, 16);
    gapless.padding = fields[2].toLongLong(&paddingOk, 16);
    gapless.length = fields[3].toLongLong(&lengthOk, 16);
    if (!delayOk || !paddingOk || !lengthOk || gapless.delay < 0 || gapless.padding < 0 ||
        gapless.length < 0)
        return std::nullopt;
    return gapless;
}

} // namespace

AudioDecoder::~AudioDecoder() = default;

AudioDecoder::OpenResult AudioDecoder::open(const QString &path)
{
    // Broken files are answered by the open result; FFmpeg's own notes about
    // them would only clutter the game's output.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    (void)quiet;
    std::unique_ptr<AudioDecoder> decoder(new AudioDecoder);
    const QString error = decoder->openFile(path);
    if (!error.isEmpty())
        return {nullptr, error};
    return {std::move(decoder), {}};
}

QString AudioDecoder::openFile(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("no local file");
    // The "file:" prefix keeps names with ':' from being read as protocols.
    const QByteArray url = QByteArrayLiteral("file:") + platform::bytesOfFileName(path);
    AVFormatContext *format = nullptr;
    int status = avformat_open_input(&format, url.constData(), nullptr, nullptr);
    if (status < 0)
        return QStringLiteral("cannot open: ") + ffmpegError(status);
    m_format.reset(format);
    status = avformat_find_stream_info(format, nullptr);
    if (status < 0)
        return QStringLiteral("cannot read stream information: ") + ffmpegError(status);
    const AVCodec *codec = nullptr;
    m_streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (m_streamIndex < 0 || !codec)
        return QStringLiteral("no audio stream");
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (int(i) != m_streamIndex)
            format->streams[i]->discard = AVDISCARD_ALL;
    }
    const AVStream *stream = format->streams[m_streamIndex];
    const QLatin1String formatName(format->iformat->name);
    if (formatName.contains(QLatin1String("mp4")) && isProtectedMp4(path))
        return QStringLiteral("protected file");

    m_codec.reset(avcodec_alloc_context3(codec));
    if (!m_codec || avcodec_parameters_to_context(m_codec.get(), stream->codecpar) < 0)
        return QStringLiteral("cannot set up the decoder");
    m_codec->thread_count = 1;
    m_codec->pkt_timebase = stream->time_base;
    status = avcodec_open2(m_codec.get(), codec, nullptr);
    if (status < 0)
        return QStringLiteral("cannot open the decoder: ") + ffmpegError(status);
    if (m_codec->sample_rate <= 0 || m_codec->ch_layout.nb_channels <= 0)
        return QStringLiteral("no audio format");

    m_packet.reset(av_packet_alloc());
    m_frame.reset(av_frame_alloc());
    if (!m_packet || !m_frame)
        return QStringLiteral("out of memory");

    m_timeBase = stream->time_base;
    m_info.codec = QString::fromLatin1(avcodec_get_name(stream->codecpar->codec_id));
    m_info.sampleRate = m_codec->sample_rate;
    m_info.channels = m_codec->ch_layout.nb_channels;
    m_isMp3 = stream->codecpar->codec_id == AV_CODEC_ID_MP3;
    m_startTime = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const std::int64_t rate = m_info.sampleRate;
    // Without an edit list an M4A begins with the encoder delay; iTunes
    // says in a tag how long it is.
    std::optional<ItunesGapless> gapless;
    if (formatName.contains(QLatin1String("mp4")) && m_startTime == 0 &&
        stream->codecpar->initial_padding == 0)
        gapless = readItunesGapless(*format, *stream);
    if (gapless)
        m_startTime = av_rescale_q(gapless->delay, AVRational{1, m_info.sampleRate}, m_timeBase);
    m_originFrames = av_rescale_q(m_startTime, m_timeBase, AVRational{1, m_info.sampleRate});
    // Decoders need some sound before the target to settle after a seek:
    // MP3 decodes garbage for about 90 ms, AAC and Opus need a frame or more.
    m_preroll = std::max<std::int64_t>(stream->codecpar->seek_preroll, rate / 10);
    if (m_isMp3)
        m_preroll = rate / 5;

    if (m_isMp3) {
        const QString error = readMp3Length(path);
        if (!error.isEmpty())
            return error;
    } else {
        std::int64_t frames = 0;
        if (format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) {
            frames = scanPacketFrames(); // a guess from the bit rate is no length
            m_lengthExact = true;
            m_endChecked = true;
        } else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            frames = av_rescale_q(stream->duration, m_timeBase, AVRational{1, m_info.sampleRate});
        else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
            frames = av_rescale(format->duration, rate, AV_TIME_BASE);
        const std::int64_t delay =
            std::max<std::int64_t>(m_originFrames, stream->codecpar->initial_padding);
        m_info.lengthFrames = std::max<std::int64_t>(0, frames - delay);
        if (gapless && gapless->length > 0)
            m_info.lengthFrames = std::min(m_info.lengthFrames, gapless->length);
        else if (gapless)
            m_info.lengthFrames = std::max<std::int64_t>(0, m_info.lengthFrames - gapless->padding);
    }
    if (!decodesAudio())
        return QStringLiteral("decodes no audio");
    return {};
}

std::int64_t AudioDecoder::scanPacketFrames()
{
    std::int64_t end = 0;
    while (av_read_frame(m_format.get(), m_packet.get()) >= 0) {
        if (m_packet->stream_index == m_streamIndex && m_packet->pts != AV_NOPTS_VALUE)
            end = std::max(end, m_packet->pts + m_packet->duration);
        av_packet_unref(m_packet.get());
    }
    return av_rescale_q(end, m_timeBase, AVRational{1, m_info.sampleRate});
}

// The length comes from the encoder's tag when it counts the frames of the
// whole file. Without one, reading the file through takes a while (0.2 s an
// hour), so the open only estimates it from the size and the bit rate;
// prepare() finds it exactly, on the decoder thread.
QString AudioDecoder::readMp3Length(const QString &path)
{
    while (av_read_frame(m_format.get(), m_packet.get()) >= 0) {
        const bool audio = m_packet->stream_index == m_streamIndex && m_packet->pos >= 0;
        if (audio) {
            m_mp3FirstPosition = m_packet->pos;
            m_mp3FrameSamples =
                int(av_rescale_q(m_packet->duration, m_timeBase, AVRational{1, m_info.sampleRate}));
        }
        av_packet_unref(m_packet.get());
        if (audio)
            break;
    }
    if (m_mp3FirstPosition < 0 || m_mp3FrameSamples <= 0)
        return QStringLiteral("no audio frames");
    const XingTag tag = readXingTag(path, m_mp3FirstPosition);
    m_mp3TagFrames = tag.frames;
    m_mp3EndPadding = tag.endPadding;
    if (tag.frames > 0 && tag.wholeFile) {
        setMp3Length(tag.frames);
        return {};
    }
    m_lengthEstimated = true;
    const std::int64_t bitRate = m_codec->bit_rate > 0 ? m_codec->bit_rate : 128000;
    const std::int64_t bytes =
        std::max<std::int64_t>(0, avio_size(m_format->pb) - m_mp3FirstPosition);
    const std::int64_t seconds1000 = bytes * 8 * 1000 / bitRate;
    const std::int64_t frames =
        std::max<std::int64_t>(1, seconds1000 * m_info.sampleRate / 1000 / m_mp3FrameSamples);
    setMp3Length(frames);
    return {};
}

void AudioDecoder::setMp3Length(std::int64_t frames)
{
    const std::int64_t totalSamples = frames * m_mp3FrameSamples;
    std::int64_t end = totalSamples;
    // The decoder lags 529 samples behind; the tag's padding counts from
    // the encoder's output. A file cut short has lost its padding.
    if (m_mp3EndPadding >= 0 && m_originFrames > 0 && m_mp3TagFrames == frames)
        end = totalSamples - m_mp3EndPadding + 529;
    m_info.lengthFrames = std::max<std::int64_t>(0, end - m_originFrames);
}

// MP3 timestamps after a seek are estimates: frames are found by the byte
// position of their packet, so every packet is read once. A long file takes
// a while, so the scan gives up as soon as `cancel` is set.
bool AudioDecoder::buildMp3Table(const std::atomic<bool> *cancel)
{
    m_mp3FramePositions.clear();
    av_seek_frame(m_format.get(), m_streamIndex, m_mp3FirstPosition, AVSEEK_FLAG_BYTE);
    while (av_read_frame(m_format.get(), m_packet.get()) >= 0) {
        if (m_packet->stream_index == m_streamIndex && m_packet->pos >= 0)
            m_mp3FramePositions.push_back(m_packet->pos);
        av_packet_unref(m_packet.get());
        if (cancel && cancel->load(std::memory_order_relaxed))
            return false;
    }
    m_mp3TableBuilt = true;
    // The frames counted are the length, whatever the encoder's tag said:
    // a tag can claim minutes of a file that holds seconds.
    if (!m_mp3FramePositions.empty()) {
        m_lengthEstimated = false;
        m_lengthExact = true;
        setMp3Length(std::int64_t(m_mp3FramePositions.size()));
    }
    return true;
}

// Reads the packets from a second before the stated end to the last one:
// where they stop is where the file's sound does. A file cut short (a
// broken copy, a download that stopped) states more than that; it is given
// the length it holds. Where nothing can be read there, or the seek landed
// too far back to tell, the stated length stays, unchecked.
bool AudioDecoder::checkStatedEnd(const std::atomic<bool> *cancel)
{
    const std::int64_t rate = m_info.sampleRate;
    const std::int64_t stated = m_info.lengthFrames;
    seekBefore(std::max<std::int64_t>(0, stated - rate), 0);
    const std::int64_t from = avio_tell(m_format->pb);
    std::int64_t end = -1; // in source frames
    while (av_read_frame(m_format.get(), m_packet.get()) >= 0) {
        if (m_packet->stream_index == m_streamIndex && m_packet->pts != AV_NOPTS_VALUE)
            end = std::max(end, av_rescale_q(m_packet->pts + m_packet->duration - m_startTime,
                                             m_timeBase, AVRational{1, m_info.sampleRate}));
        av_packet_unref(m_packet.get());
        if (cancel && cancel->load(std::memory_order_relaxed))
            return false;
        if (avio_tell(m_format->pb) - from > kMostEndCheckBytes) {
            end = -1;
            break;
        }
    }
    m_endChecked = true;
    if (end < 0)
        return true;
    // Within a few packets of the stated end is the end: codecs differ in
    // how they count the last one.
    if (end + rate / 20 < stated)
        m_info.lengthFrames = std::max<std::int64_t>(0, end);
    m_lengthExact = true;
    return true;
}

bool AudioDecoder::decodesAudio()
{
    seekBefore(0, 0);
    for (int packets = 0; packets < kProbePackets; ++packets) {
        const int status = av_read_frame(m_format.get(), m_packet.get());
        if (status < 0)
            break;
        if (m_packet->stream_index == m_streamIndex) {
            avcodec_send_packet(m_codec.get(), m_packet.get());
            if (avcodec_receive_frame(m_codec.get(), m_frame.get()) == 0 &&
                m_frame->nb_samples > 0) {
                av_packet_unref(m_packet.get());
                av_frame_unref(m_frame.get());
                return true;
            }
        }
        av_packet_unref(m_packet.get());
    }
    // Short files may hold everything the decoder needs in its delay.
    avcodec_send_packet(m_codec.get(), nullptr);
    const bool decoded =
        avcodec_receive_frame(m_codec.get(), m_frame.get()) == 0 && m_frame->nb_samples > 0;
    av_frame_unref(m_frame.get());
    return decoded;
}

bool AudioDecoder::setOutputFormat(const AudioFormat &format)
{
    m_output = format;
    m_resampler.reset();
    return configureResampler(m_codec->ch_layout, m_codec->sample_fmt, m_codec->sample_rate);
}

bool AudioDecoder::resamplerTakes(const AVFrame &frame) const
{
    return frame.format == m_resamplerFormat && frame.sample_rate == m_resamplerRate &&
           av_channel_layout_compare(&frame.ch_layout, m_resamplerLayout.get()) == 0;
}

bool AudioDecoder::configureResampler(const AVChannelLayout &layout, int sampleFormat, int rate)
{
    m_resamplerFormat = sampleFormat;
    m_resamplerRate = rate;
    av_channel_layout_uninit(m_resamplerLayout.get());
    if (av_channel_layout_copy(m_resamplerLayout.get(), &layout) < 0)
        return false;
    ff::ChannelLayout outLayout;
    av_channel_layout_default(outLayout.get(), m_output.channels);
    ff::ChannelLayout inLayout;
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(inLayout.get(), layout.nb_channels);
    else if (av_channel_layout_copy(inLayout.get(), &layout) < 0)
        return false;
    SwrContext *resampler = nullptr;
    if (swr_alloc_set_opts2(&resampler, outLayout.get(), AV_SAMPLE_FMT_FLT, m_output.rate,
                            inLayout.get(), AVSampleFormat(sampleFormat), rate, 0, nullptr) < 0)
        return false;
    m_resampler.reset(resampler);
    // A mono track sounds at its own level on every speaker, not 3 dB down.
    if (layout.nb_channels == 1) {
        const std::vector<double> everySpeaker(std::size_t(m_output.channels), 1.0);
        swr_set_matrix(resampler, everySpeaker.data(), 1);
    }
    if (swr_init(resampler) < 0) {
        m_resampler.reset();
        return false;
    }
    return true;
}

void AudioDecoder::seekBefore(std::int64_t frame, std::int64_t extraPreroll)
{
    const std::int64_t from = std::max<std::int64_t>(0, frame - m_preroll - extraPreroll);
    if (m_isMp3 && !m_mp3FramePositions.empty()) {
        const std::size_t index =
            std::min<std::size_t>(std::size_t((from + m_originFrames) / m_mp3FrameSamples),
                                  m_mp3FramePositions.size() - 1);
        av_seek_frame(m_format.get(), m_streamIndex, m_mp3FramePositions[index], AVSEEK_FLAG_BYTE);
    } else if (m_isMp3 && from == 0 && m_mp3FirstPosition >= 0) {
        av_seek_frame(m_format.get(), m_streamIndex, m_mp3FirstPosition, AVSEEK_FLAG_BYTE);
    } else {
        const std::int64_t timestamp =
            m_startTime + av_rescale_q(from, AVRational{1, m_info.sampleRate}, m_timeBase);
        if (avformat_seek_file(m_format.get(), m_streamIndex, INT64_MIN, timestamp, timestamp, 0) <
            0)
            av_seek_frame(m_format.get(), m_streamIndex, timestamp, AVSEEK_FLAG_BACKWARD);
    }
    avcodec_flush_buffers(m_codec.get());
    m_flushedDecoder = false;
}

bool AudioDecoder::prepare(const std::atomic<bool> *cancel)
{
    if (m_isMp3 && !m_mp3TableBuilt)
        return buildMp3Table(cancel);
    if (!m_isMp3 && !m_endChecked)
        return checkStatedEnd(cancel);
    return true;
}

void AudioDecoder::seek(std::int64_t frame)
{
    prepare();
    m_target = std::clamp<std::int64_t>(frame, 0, m_info.lengthFrames);
    m_nextFrame = m_target;
    m_seekChecked = false;
    m_seekRetries = 0;
    m_firstFrameRead = -1;
    m_finished = m_target >= m_info.lengthFrames;
    m_endReached = m_finished;
    m_pending.clear();
    m_pendingOffset = 0;
    if (m_resampler) {
        // Drop what the resampler holds from before the seek.
        swr_init(m_resampler.get());
    }
    if (!m_finished)
        seekBefore(m_target, 0);
}

int AudioDecoder::read(float *out, int maxFrames)
{
    if (!m_resampler)
        return 0;
    const std::size_t channels = std::size_t(m_output.channels);
    int produced = 0;
    while (produced < maxFrames) {
        const std::size_t available = (m_pending.size() - m_pendingOffset) / channels;
        if (available > 0) {
            const std::size_t take =
                std::min<std::size_t>(available, std::size_t(maxFrames - produced));
            std::memcpy(out + std::size_t(produced) * channels, m_pending.data() + m_pendingOffset,
                        take * channels * sizeof(float));
            m_pendingOffset += take * channels;
            produced += int(take);
            continue;
        }
        m_pending.clear();
        m_pendingOffset = 0;
        if (m_finished)
            break;
        decodeMore();
    }
    return produced;
}

void AudioDecoder::decodeMore()
{
    const int status = avcodec_receive_frame(m_codec.get(), m_frame.get());
    if (status == 0) {
        takeFrame(*m_frame);
        av_frame_unref(m_frame.get());
        return;
    }
    if (status == AVERROR(EAGAIN)) {
        if (av_read_frame(m_format.get(), m_packet.get()) < 0) {
            avcodec_send_packet(m_codec.get(), nullptr);
            m_flushedDecoder = true;
            return;
        }
        if (m_packet->stream_index == m_streamIndex)
            avcodec_send_packet(m_codec.get(), m_packet.get()); // a damaged packet is skipped
        av_packet_unref(m_packet.get());
        return;
    }
    if (status == AVERROR_EOF)
        m_endReached = true;
    finish();
}

std::int64_t AudioDecoder::firstFrameIndex(const AVFrame &frame) const
{
    if (m_isMp3 && frame.pkt_pos >= 0) {
        const auto found =
            std::lower_bound(m_mp3FramePositions.begin(), m_mp3FramePositions.end(), frame.pkt_pos);
        if (found != m_mp3FramePositions.end() && *found == frame.pkt_pos)
            return std::int64_t(found - m_mp3FramePositions.begin()) * m_mp3FrameSamples -
                   m_originFrames;
    }
    if (frame.best_effort_timestamp == AV_NOPTS_VALUE)
        return m_nextFrame;
    return av_rescale_q(frame.best_effort_timestamp - m_startTime, m_timeBase,
                        AVRational{1, m_info.sampleRate});
}

void AudioDecoder::takeFrame(const AVFrame &frame)
{
    const std::int64_t first = firstFrameIndex(frame);
    if (!m_seekChecked) {
        m_seekChecked = true;
        // A seek that landed after the target is retried from further back.
        if (first > m_target && m_target > 0 && m_seekRetries < 4) {
            ++m_seekRetries;
            m_seekChecked = false;
            seekBefore(m_target, std::int64_t(m_info.sampleRate) << m_seekRetries);
            return;
        }
    }
    const std::int64_t begin = std::max(first, m_nextFrame);
    // Positions count frames at the rate the stream opened with.
    const std::int64_t span = av_rescale(frame.nb_samples, m_info.sampleRate, frame.sample_rate);
    const std::int64_t end = std::min<std::int64_t>(first + span, m_info.lengthFrames);
    if (end <= begin) {
        if (first >= m_info.lengthFrames) {
            m_endReached = true;
            finish();
        }
        return;
    }
    // The decoder may change the layout, sample format or rate between
    // frames (joined MP3 files do): the resampler follows, after handing
    // out what it holds of the old format.
    if (!resamplerTakes(frame)) {
        convert(nullptr, 0);
        if (!configureResampler(frame.ch_layout, frame.format, frame.sample_rate)) {
            finish();
            return;
        }
    }
    const int skip = int(av_rescale(begin - first, frame.sample_rate, m_info.sampleRate));
    const int count = std::min(frame.nb_samples - skip,
                               int(av_rescale(end - begin, frame.sample_rate, m_info.sampleRate)));
    const int bytesPerSample = av_get_bytes_per_sample(AVSampleFormat(frame.format));
    const bool planar = av_sample_fmt_is_planar(AVSampleFormat(frame.format));
    const int channels = frame.ch_layout.nb_channels;
    const std::uint8_t *input[AV_NUM_DATA_POINTERS] = {};
    const std::uint8_t **planes = input;
    std::vector<const std::uint8_t *> manyPlanes;
    if (planar && channels > AV_NUM_DATA_POINTERS) {
        manyPlanes.resize(std::size_t(channels));
        planes = manyPlanes.data();
    }
    for (int plane = 0; plane < (planar ? channels : 1); ++plane)
        planes[plane] = frame.extended_data[plane] +
                        std::size_t(skip) * bytesPerSample * (planar ? 1 : channels);
    m_nextFrame = end;
    if (count > 0 && m_firstFrameRead < 0)
        m_firstFrameRead = begin;
    if (count > 0)
        convert(planes, count);
    if (end >= m_info.lengthFrames) {
        m_endReached = true;
        finish();
    }
}

void AudioDecoder::convert(const std::uint8_t **input, int frames)
{
    if (!m_resampler)
        return;
    const int capacity = swr_get_out_samples(m_resampler.get(), frames);
    if (capacity <= 0)
        return;
    const std::size_t channels = std::size_t(m_output.channels);
    const std::size_t old = m_pending.size();
    m_pending.resize(old + std::size_t(capacity) * channels);
    auto *out = reinterpret_cast<std::uint8_t *>(m_pending.data() + old);
    const int converted = swr_convert(m_resampler.get(), &out, capacity, input, frames);
    m_pending.resize(old + std::size_t(std::max(converted, 0)) * channels);
}

void AudioDecoder::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    convert(nullptr, 0); // what the resampler still holds
}

} // namespace media
