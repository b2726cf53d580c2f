// The FFmpeg side of media::probeFile: for files TagLib cannot read (an
// ADTS stream, an RF64 or streamed WAV, MP4 holding AC-3 or FLAC, an Ogg
// of several streams) or reads only in part (AIFF NAME and AUTH chunks, an
// ID3v2 tag with a broken frame).
#include "media/AudioDecoder.h"
#include "media/FfmpegHandles.h"
#include "media/FileProbe.h"

#include <initializer_list>

namespace media {
namespace {

// The same file as the open descriptor, for readers that take a path: it
// cannot be swapped for another file or a FIFO while the descriptor is open.
QByteArray pathOf(int descriptor)
{
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(descriptor);
}

// The first of `names` in the container's tags, else in the stream's (Ogg
// keeps its comments there). Keys are matched in any case.
QString tagOf(const AVDictionary *container, const AVDictionary *stream,
              std::initializer_list<const char *> names)
{
    for (const AVDictionary *tags : {container, stream}) {
        for (const char *name : names) {
            if (const AVDictionaryEntry *entry = av_dict_get(tags, name, nullptr, 0);
                entry && entry->value && *entry->value)
                return QString::fromUtf8(entry->value).trimmed();
        }
    }
    return {};
}

std::optional<ProbedTags> readTags(const QByteArray &path, QString *error)
{
    AVFormatContext *opened = nullptr;
    const QByteArray url = QByteArrayLiteral("file:") + path;
    if (avformat_open_input(&opened, url.constData(), nullptr, nullptr) < 0) {
        *error = QStringLiteral("no container FFmpeg knows");
        return std::nullopt;
    }
    const ff::FormatContext format(opened);
    // The header is read; the streams' comments are there too. No more of
    // the file is needed.
    const AVDictionary *stream = nullptr;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            stream = format->streams[i]->metadata;
            break;
        }
    }
    const AVDictionary *container = format->metadata;
    ProbedTags tags;
    tags.title = tagOf(container, stream, {"title"});
    tags.artist = tagOf(container, stream, {"artist", "author"});
    tags.albumArtist = tagOf(container, stream, {"album_artist", "albumartist", "album artist"});
    tags.album = tagOf(container, stream, {"album"});
    tags.composer = tagOf(container, stream, {"composer"});
    tags.genre = tagOf(container, stream, {"genre"});
    tags.date = tagOf(container, stream, {"date", "year"});
    tags.track = tagOf(container, stream, {"track", "tracknumber"});
    tags.disc = tagOf(container, stream, {"disc", "discnumber"});
    return tags;
}

} // namespace

ProbeResult probeFileWithFfmpeg(int descriptor, ProbeDepth depth, const std::atomic<bool> *cancel)
{
    // Broken files are answered by the result; FFmpeg's own notes about
    // them would only clutter the output of a scan.
    av_log_set_level(AV_LOG_FATAL);
    const QByteArray path = pathOf(descriptor);
    ProbedFile file;
    if (depth == ProbeDepth::TagsAndLength) {
        // The decoder the game plays with: what it cannot play is no track.
        AudioDecoder::OpenResult opened = AudioDecoder::open(QString::fromLatin1(path));
        if (!opened.decoder)
            return {std::nullopt, opened.error};
        if (opened.decoder->lengthEstimated() && !opened.decoder->prepare(cancel))
            return {std::nullopt, QStringLiteral("stopped")};
        const StreamInfo &info = opened.decoder->info();
        file.milliseconds = info.lengthFrames * 1000 / info.sampleRate;
    }
    QString error;
    std::optional<ProbedTags> tags = readTags(path, &error);
    if (!tags)
        return {std::nullopt, error};
    file.tags = std::move(*tags);
    return {std::move(file), {}};
}

} // namespace media
