#include "library/TagReading.h"

#include "library/AudioFormats.h"

#include <fileref.h>
#include <tag.h>
#include <tpropertymap.h>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace library {

namespace {

QString text(const TagLib::String &value)
{
    return QString::fromUtf8(value.toCString(true)).trimmed();
}

QString firstProperty(const TagLib::PropertyMap &properties, const char *key)
{
    const auto found = properties.find(key);
    if (found == properties.end() || found->second.isEmpty())
        return {};
    return text(found->second.front());
}

// "3/12" and "3" both give 3.
std::int32_t leadingNumber(const QString &value)
{
    qsizetype end = 0;
    while (end < value.size() && value[end].isDigit())
        ++end;
    bool ok = false;
    const int number = QStringView(value).left(end).toInt(&ok);
    return ok && number > 0 ? number : 0;
}

// Why TagLib could open no file at `path`. Asked of the system only then,
// so that a file that reads costs no system call more.
SkipReason whyNotOpened(const QByteArray &path)
{
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT || errno == ENOTDIR ? SkipReason::Vanished : SkipReason::Unreadable;
    ::close(descriptor);
    return SkipReason::NoAudio; // it opens, and TagLib makes nothing of it
}

TrackTags tagsOf(const TagLib::FileRef &file)
{
    TrackTags tags;
    tags.totalTime = file.audioProperties()->lengthInMilliseconds();
    // The property map first: for WAV and AIFF the file's tag() is only its
    // ID3 chunk, while the map also holds the RIFF INFO fields.
    const TagLib::PropertyMap properties = file.file()->properties();
    const TagLib::Tag *tag = file.tag();
    const auto either = [&](const char *key, TagLib::String (TagLib::Tag::*method)() const) {
        QString value = firstProperty(properties, key);
        if (value.isEmpty() && tag)
            value = text((tag->*method)());
        return value;
    };
    tags.title = either("TITLE", &TagLib::Tag::title);
    tags.artist = either("ARTIST", &TagLib::Tag::artist);
    tags.album = either("ALBUM", &TagLib::Tag::album);
    tags.genre = either("GENRE", &TagLib::Tag::genre);
    tags.albumArtist = firstProperty(properties, "ALBUMARTIST");
    tags.composer = firstProperty(properties, "COMPOSER");
    tags.year = leadingNumber(firstProperty(properties, "DATE"));
    tags.trackNumber = leadingNumber(firstProperty(properties, "TRACKNUMBER"));
    tags.discNumber = leadingNumber(firstProperty(properties, "DISCNUMBER"));
    if (tags.year == 0 && tag)
        tags.year = std::int32_t(tag->year());
    if (tags.trackNumber == 0 && tag)
        tags.trackNumber = std::int32_t(tag->track());
    return tags;
}

} // namespace

TagReadOutcome readTrackTags(const QByteArray &path)
{
    if (const AudioFormat *format = audioFormatOf(path); format && !format->tagLibReads)
        return {std::nullopt, SkipReason::Unsupported};
    const TagLib::FileRef file(path.constData(), true, TagLib::AudioProperties::Fast);
    if (file.isNull())
        return {std::nullopt, whyNotOpened(path)};
    if (!file.audioProperties() || file.audioProperties()->sampleRate() <= 0)
        return {std::nullopt, SkipReason::NoAudio};
    return {tagsOf(file), SkipReason::NoAudio};
}

} // namespace library
