/*
 * Tells a file's audio or playlist format from its name alone, by looking up the lower-cased
 * extension in two fixed tables. Both lookups share lowerExtension, so they treat case and names
 * without an extension alike. The file itself is never opened.
 */
#include "library/AudioFormats.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

namespace library {

namespace {

constexpr AudioFormat audioFormats[] = {
    {"mp3", "MPEG audio file", true},
    {"m4a", "AAC audio file", true},
    {"m4b", "AAC audio file", true},
    {"mp4", "AAC audio file", true},
    // A bare ADTS stream: TagLib 1.13 has no reader for it, FFmpeg plays it.
    {"aac", "AAC audio file", false},
    {"flac", "FLAC audio file", true},
    {"ogg", "Ogg Vorbis audio file", true},
    {"oga", "Ogg Vorbis audio file", true},
    {"opus", "Opus audio file", true},
    {"wav", "WAV audio file", true},
    {"aif", "AIFF audio file", true},
    {"aiff", "AIFF audio file", true},
    {"aifc", "AIFF audio file", true},
};

constexpr std::pair<std::string_view, PlaylistFormat> playlistFormats[] = {
    {"m3u", PlaylistFormat::M3u},
    {"m3u8", PlaylistFormat::M3u},
    {"pls", PlaylistFormat::Pls},
    {"xspf", PlaylistFormat::Xspf},
};

// In ASCII lower case, for the tables; empty when there is no extension.
std::string lowerExtension(QByteArrayView name)
{
    // "Song.MP3" has its dot at 4 and gives "mp3". No dot (-1) and a leading dot (0) both give
    // nothing; a dot at the end gives an empty text, which matches no table entry.
    const qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0)
        return {};
    std::string extension(name.sliced(dot + 1).data(), std::size_t(name.size() - dot - 1));
    // Only A to Z change, whatever the locale; other bytes stay as they are.
    for (char &c : extension)
        c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return extension;
}

} // namespace

const AudioFormat *audioFormatOf(QByteArrayView name)
{
    const std::string extension = lowerExtension(name);
    const auto found =
        std::find_if(std::begin(audioFormats), std::end(audioFormats),
                     [&](const AudioFormat &format) { return extension == format.extension; });
    // Points into the constant table, so it stays valid and is not the caller's to free.
    return found == std::end(audioFormats) ? nullptr : found;
}

std::optional<PlaylistFormat> playlistFormatOf(QByteArrayView name)
{
    const std::string extension = lowerExtension(name);
    for (const auto &[known, format] : playlistFormats) {
        if (extension == known)
            return format;
    }
    return std::nullopt;
}

} // namespace library
