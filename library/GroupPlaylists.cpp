/*
 * Gathers track ids into genre, decade and folder groups as tracks come in, then turns the groups
 * that are large enough into playlist records. One add() puts a track in up to three groups;
 * playlists() only reads them, so it covers the tracks added before the call.
 */
#include "library/GroupPlaylists.h"

#include "library/FileLocations.h"

namespace library {

void GroupPlaylists::add(const TrackRecord &track, const QByteArray &folder)
{
    const auto join = [&](Group &group, const auto &name) {
        // The first spelling met names the group: after "Rock", a track tagged "ROCK" joins
        // without renaming it.
        if (group.name.isEmpty())
            group.name = name();
        group.trackIDs.push_back(track.trackID);
    };
    const TrackTags &tags = track.tags;
    if (!tags.genre.isEmpty())
        join(m_genres[tags.genre.toCaseFolded()], [&] { return tags.genre; });
    if (tags.year > 0) {
        // Integer division drops the last digit: 1987 gives 1980, named "1980s".
        const std::int64_t decade = tags.year / 10 * 10;
        join(m_decades[decade], [&] { return QStringLiteral("%1s").arg(decade); });
    }
    if (!folder.isEmpty())
        join(m_folders[folder], [&] { return displayName(folder); });
}

std::vector<PlaylistRecord> GroupPlaylists::playlists() const
{
    std::vector<PlaylistRecord> playlists;
    const auto append = [&](const QByteArray &kind, const QByteArray &what, const Group &group) {
        if (group.trackIDs.size() >= smallestGroupPlaylist)
            playlists.push_back({group.name, kind + ':' + what, group.trackIDs, {}, kind});
    };
    for (const auto &[genre, group] : m_genres)
        append("genre", genre.toUtf8(), group);
    for (const auto &[decade, group] : m_decades)
        append("decade", QByteArray::number(decade), group);
    for (const auto &[folder, group] : m_folders)
        append("folder", folder, group);
    return playlists;
}

} // namespace library
