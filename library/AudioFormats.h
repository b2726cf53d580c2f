#pragma once
// The files of a music folder the library takes, by their names'
// extensions: audio files, and the playlist files that name them. The walk,
// the playlist reader, the tag reader and the library writer all ask here.

#include <QByteArrayView>

#include <optional>
#include <string_view>

namespace library {

struct AudioFormat
{
    std::string_view extension; // lower case, without the dot
    std::string_view kind;      // the library's "Kind" of such a track
    // Whether TagLib reads such a file. One it does not read is read by the
    // media backend, as are those TagLib fails on.
    bool tagLibReads;
};

enum class PlaylistFormat
{
    M3u, // .m3u and .m3u8: a path or URL a line
    Pls,
    Xspf
};

// By the extension after the last dot of `name` (a file name or a path), in
// any case; nothing when there is none, or when the dot starts the name.
const AudioFormat *audioFormatOf(QByteArrayView name);
std::optional<PlaylistFormat> playlistFormatOf(QByteArrayView name);

inline bool isAudioFileName(QByteArrayView name)
{
    return audioFormatOf(name) != nullptr;
}
inline bool isPlaylistFileName(QByteArrayView name)
{
    return playlistFormatOf(name).has_value();
}

} // namespace library
