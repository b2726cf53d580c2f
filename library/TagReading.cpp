#include "library/TagReading.h"

#include "library/AudioFormats.h"
#include "library/RegularFile.h"

#include "media/FileProbe.h"

#include <fileref.h>
#include <mpegfile.h>
#include <mpegproperties.h>
#include <tag.h>
#include <tiostream.h>
#include <tpropertymap.h>
#include <xingheader.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace library {

namespace {

// TagLib reads the file through the descriptor the reader opened and
// checked, never by its path again. It reads in many small pieces (an MP4
// atom's header, an Ogg page's, a frame header), so small reads are served
// from a window of the file read at once: one system call where there
// would be dozens.
class DescriptorStream final : public TagLib::IOStream
{
public:
    DescriptorStream(const RegularFile &file, const QByteArray &path)
        : m_file(file), m_length(file.size()), m_path(path)
    {
    }

    // TagLib picks the file type by the name's extension first.
    TagLib::FileName name() const override { return m_path.constData(); }

    TagLib::ByteVector readBlock(unsigned long length) override
    {
        // A broken size field may ask for gigabytes: never more than is left.
        const std::int64_t wanted =
            std::min<std::int64_t>(std::int64_t(length), m_length - m_position);
        if (wanted <= 0)
            return {};
        if (wanted > windowSize) {
            TagLib::ByteVector block(static_cast<unsigned int>(wanted));
            const std::int64_t got = readAt(block.data(), wanted, m_position);
            block.resize(static_cast<unsigned int>(got));
            m_position += got;
            return block;
        }
        if (m_position < m_windowStart || m_position + wanted > m_windowStart + m_windowFilled)
            fillWindow();
        const std::int64_t got =
            std::min<std::int64_t>(wanted, m_windowStart + m_windowFilled - m_position);
        if (got <= 0)
            return {};
        TagLib::ByteVector block(m_window.get() + (m_position - m_windowStart),
                                 static_cast<unsigned int>(got));
        m_position += got;
        return block;
    }

    void writeBlock(const TagLib::ByteVector &) override {}
    void insert(const TagLib::ByteVector &, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return true; }

    void seek(long offset, Position from) override
    {
        const std::int64_t base = from == Beginning ? 0 : from == Current ? m_position : m_length;
        m_position = std::max<std::int64_t>(0, base + offset);
    }
    long tell() const override { return long(m_position); }
    long length() override { return long(m_length); }
    void truncate(long) override {}

private:
    // Large enough for the tags and headers of most small files at once,
    // small enough to cost nothing where TagLib wants a few bytes.
    static constexpr std::int64_t windowSize = 16384;

    std::int64_t readAt(char *into, std::int64_t wanted, std::int64_t offset) const
    {
        return m_file.readAt(into, wanted, offset);
    }

    void fillWindow()
    {
        if (!m_window)
            m_window = std::make_unique_for_overwrite<char[]>(std::size_t(windowSize));
        m_windowStart = m_position;
        m_windowFilled = readAt(
            m_window.get(), std::min<std::int64_t>(windowSize, m_length - m_position), m_position);
    }

    const RegularFile &m_file;
    const std::int64_t m_length;
    std::int64_t m_position = 0;
    const QByteArray m_path;
    std::unique_ptr<char[]> m_window;
    std::int64_t m_windowStart = 0;
    std::int64_t m_windowFilled = 0; // bytes of the window read from the file
};

// Whether TagLib's UTF-16 unit is one that goes to UTF-8 and back as it is.
bool plainUnit(wchar_t unit)
{
    return unit != 0 && (unit < 0xD800 || unit > 0xDFFF) && unit != 0xFEFF && unit < 0xFFFE;
}

QString text(const TagLib::String &value)
{
    // A text made only of plain units is taken unit for unit; any other goes
    // through TagLib's UTF-8, which ends it at a NUL and gives nothing for a
    // lone surrogate, as the library has always had it.
    const wchar_t *units = value.toCWString();
    const std::size_t size = value.size();
    if (!std::all_of(units, units + size, plainUnit))
        return QString::fromUtf8(value.toCString(true)).trimmed();
    QString converted(qsizetype(size), Qt::Uninitialized);
    std::transform(units, units + size, reinterpret_cast<char16_t *>(converted.data()),
                   [](wchar_t unit) { return char16_t(unit); });
    return std::move(converted).trimmed();
}

// The first value of each key the scan takes from a file's property map.
struct MappedTexts
{
    QString title;
    QString artist;
    QString album;
    QString genre;
    QString albumArtist;
    QString composer;
    QString date;
    QString trackNumber;
    QString discNumber;
};

// In one pass over the map: a look-up by key would make and upper-case the
// key each time. The map's keys are upper case.
MappedTexts mappedTexts(const TagLib::PropertyMap &properties)
{
    static constexpr std::pair<const char *, QString MappedTexts::*> wanted[] = {
        {"TITLE", &MappedTexts::title},
        {"ARTIST", &MappedTexts::artist},
        {"ALBUM", &MappedTexts::album},
        {"GENRE", &MappedTexts::genre},
        {"ALBUMARTIST", &MappedTexts::albumArtist},
        {"COMPOSER", &MappedTexts::composer},
        {"DATE", &MappedTexts::date},
        {"TRACKNUMBER", &MappedTexts::trackNumber},
        {"DISCNUMBER", &MappedTexts::discNumber},
    };
    MappedTexts texts;
    for (const auto &[key, values] : properties) {
        if (values.isEmpty())
            continue;
        for (const auto &[name, member] : wanted) {
            if (key == name) {
                texts.*member = text(values.front());
                break;
            }
        }
    }
    return texts;
}

// The digits `value` starts with; empty when it starts with none.
QStringView leadingDigits(const QString &value)
{
    const QStringView trimmed = QStringView(value).trimmed();
    qsizetype end = 0;
    while (end < trimmed.size() && trimmed[end] >= u'0' && trimmed[end] <= u'9')
        ++end;
    return trimmed.left(end);
}

// "3/12" and "3" both give 3.
std::int32_t leadingNumber(const QString &value)
{
    bool ok = false;
    const int number = leadingDigits(value).toInt(&ok);
    return ok && number > 0 ? number : 0;
}

// "1977", "1977-05-25" and "1977/1978" give 1977; a year of more than four
// digits is no year, nor one cut to four (10^14 is not 1000 or 9999).
std::int32_t yearOf(const QString &date)
{
    const QStringView digits = leadingDigits(date);
    return digits.size() <= 4 ? leadingNumber(date) : 0;
}

std::int32_t plausibleYear(unsigned int year)
{
    return year >= 1 && year <= 9999 ? std::int32_t(year) : 0;
}

// Whether TagLib's length is an MP3 encoder tag's word that the file does
// not bear out: a tag that counts more bytes than the file holds (a file cut
// short, or a tag that lies), or none. The game's decoder then measures
// the length, and so does the scan.
bool mp3LengthIsDoubtful(TagLib::File *file, std::int64_t fileSize)
{
    auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file);
    const TagLib::MPEG::Properties *properties = mpeg ? mpeg->audioProperties() : nullptr;
    const TagLib::MPEG::XingHeader *xing = properties ? properties->xingHeader() : nullptr;
    if (!xing || !xing->isValid() || xing->totalFrames() == 0)
        return false;
    const std::int64_t afterTag = fileSize - std::max<long>(0, mpeg->firstFrameOffset());
    return xing->totalSize() == 0 || std::int64_t(xing->totalSize()) > afterTag;
}

struct TagLibReading
{
    TrackTags tags;
    bool lengthDoubtful = false;
};

std::optional<TagLibReading> readWithTagLib(const RegularFile &file, const QByteArray &path)
{
    DescriptorStream stream(file, path);
    // Declared after the stream, so it goes first.
    const TagLib::FileRef reference(&stream, true, TagLib::AudioProperties::Fast);
    if (reference.isNull() || !reference.audioProperties() ||
        reference.audioProperties()->sampleRate() <= 0)
        return std::nullopt;
    TagLibReading reading;
    TrackTags &tags = reading.tags;
    tags.totalTime = reference.audioProperties()->lengthInMilliseconds();
    // The property map first: for WAV and AIFF the file's tag() is only its
    // ID3 chunk, while the map also holds the RIFF INFO fields.
    MappedTexts mapped = mappedTexts(reference.file()->properties());
    const TagLib::Tag *tag = reference.tag();
    const auto either = [&](QString &value, TagLib::String (TagLib::Tag::*method)() const) {
        if (value.isEmpty() && tag)
            value = text((tag->*method)());
        return std::move(value);
    };
    tags.title = either(mapped.title, &TagLib::Tag::title);
    tags.artist = either(mapped.artist, &TagLib::Tag::artist);
    tags.album = either(mapped.album, &TagLib::Tag::album);
    tags.genre = either(mapped.genre, &TagLib::Tag::genre);
    tags.albumArtist = std::move(mapped.albumArtist);
    tags.composer = std::move(mapped.composer);
    // tag->year() reads the same field, cut to its first digits: only
    // where the map has none.
    tags.year = mapped.date.isEmpty() && tag ? plausibleYear(tag->year()) : yearOf(mapped.date);
    tags.trackNumber = leadingNumber(mapped.trackNumber);
    tags.discNumber = leadingNumber(mapped.discNumber);
    if (tags.trackNumber == 0 && tag)
        tags.trackNumber = std::int32_t(std::min(tag->track(), 0x7FFFFFFFu));
    reading.lengthDoubtful = mp3LengthIsDoubtful(reference.file(), file.size());
    return reading;
}

TrackTags tagsOf(const media::ProbedFile &probed)
{
    const media::ProbedTags &from = probed.tags;
    return {from.title,
            from.artist,
            from.albumArtist,
            from.album,
            from.composer,
            from.genre,
            yearOf(from.date),
            leadingNumber(from.track),
            leadingNumber(from.disc),
            probed.milliseconds};
}

// What TagLib left empty, from the media backend's reading.
void fillIn(TrackTags &tags, const TrackTags &other)
{
    for (auto member : {&TrackTags::title, &TrackTags::artist, &TrackTags::albumArtist,
                        &TrackTags::album, &TrackTags::composer, &TrackTags::genre}) {
        if ((tags.*member).isEmpty())
            tags.*member = other.*member;
    }
    for (auto member : {&TrackTags::year, &TrackTags::trackNumber, &TrackTags::discNumber}) {
        if (tags.*member == 0)
            tags.*member = other.*member;
    }
}

} // namespace

TagReadOutcome readTrackTags(const QByteArray &path, const std::atomic<bool> *stop)
{
    RegularFile::Opened opened = RegularFile::open(path);
    if (!opened.file)
        return {std::nullopt, opened.reason};
    const RegularFile &file = *opened.file;
    const AudioFormat *format = audioFormatOf(path);
    const bool tagLibReads = !format || format->tagLibReads;

    std::optional<TagLibReading> reading;
    if (tagLibReads)
        reading = readWithTagLib(file, path);
    if (!reading) {
        // Many files play that TagLib cannot read: the media backend
        // decides, loaded only now.
        const media::ProbeResult probed =
            media::probeFile(file.descriptor(), media::ProbeDepth::TagsAndLength, stop);
        if (!probed.file)
            return {std::nullopt, probed.noBackend && !tagLibReads ? SkipReason::Unsupported
                                                                   : SkipReason::NoAudio};
        return {tagsOf(*probed.file), SkipReason::NoAudio};
    }

    TrackTags &tags = reading->tags;
    // No length (a FLAC that does not count its samples, an Ogg FLAC) or
    // one not to be trusted: the decoder's. No title: perhaps one TagLib
    // lost (an AIFF's NAME chunk, a frame after a broken one). Only such
    // files pay for a second reading.
    const bool lengthNeeded = tags.totalTime <= 0 || reading->lengthDoubtful;
    if (lengthNeeded || tags.title.isEmpty()) {
        const media::ProbeResult probed = media::probeFile(
            file.descriptor(),
            lengthNeeded ? media::ProbeDepth::TagsAndLength : media::ProbeDepth::Tags, stop);
        if (probed.file) {
            const TrackTags other = tagsOf(*probed.file);
            fillIn(tags, other);
            if (lengthNeeded && other.totalTime > 0)
                tags.totalTime = other.totalTime;
        }
    }
    return {std::move(tags), SkipReason::NoAudio};
}

} // namespace library
