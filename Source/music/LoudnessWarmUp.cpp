/*
 * Hands a thinned-out list of track files to the shared loudness service, and calls that work off
 * again; it keeps no state itself.
 */
#include "Source/music/LoudnessWarmUp.h"

#include "Source/music/TrackFileCheck.h"

#include "media/Loudness.h"

void LoudnessWarmUp::start(const Playlist *playlist, const TrackFileCheck &trackFiles)
{
    media::LoudnessService::instance().prefetch(playlist ? pathsOf(*playlist, trackFiles)
                                                         : QStringList());
}

void LoudnessWarmUp::stop()
{
    media::LoudnessService::instance().stopPrefetch();
}

QStringList LoudnessWarmUp::pathsOf(const Playlist &playlist, const TrackFileCheck &trackFiles)
{
    const std::vector<Track> &tracks = playlist.tracks();
    // Rounded up, so the picks never exceed kMostTracks: 500 tracks give a stride of 1, 501 give 2
    // and so 251 picks. An empty playlist gives 0.
    const std::size_t stride = (tracks.size() + kMostTracks - 1) / kMostTracks;
    QStringList paths;
    for (std::size_t at = 0; stride > 0 && at < tracks.size(); at += stride) {
        // A file gone since the check is met by the measurement itself.
        const QString path = trackFiles.path(tracks[at]);
        if (!path.isEmpty())
            paths.push_back(path);
    }
    return paths;
}
