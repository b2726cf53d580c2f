#pragma once

#include "library/LibraryWriter.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace library {

// A playlist of genre, decade or folder is made only with this many songs.
inline constexpr std::size_t smallestGroupPlaylist = 10;

// Playlists of the tracks that share a genre (whatever its case), a decade
// or a first-level folder of the music folder.
class GroupPlaylists
{
public:
    // `folder`: the first-level folder that holds the track, in the
    // system's bytes; empty when there is none.
    void add(const TrackRecord &track, const QByteArray &folder);

    // The genres by their folded names, the decades, then the folders by
    // name; each only with smallestGroupPlaylist tracks or more.
    std::vector<PlaylistRecord> playlists() const;

private:
    struct Group
    {
        QString name;
        std::vector<std::int64_t> trackIDs;
    };

    std::map<QString, Group> m_genres;
    std::map<std::int64_t, Group> m_decades;
    std::map<QByteArray, Group> m_folders;
};

} // namespace library
