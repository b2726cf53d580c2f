/*
 * Samples a playlist at an even stride, turns the sampled tracks' locations into local paths and
 * hands them to the shared loudness service, whose prefetch it also stops.
 */
#include "Source/LoudnessWarmUp.h"

#include "media/Loudness.h"
#include "platform/TrackLocation.h"

void LoudnessWarmUp::start(const Playlist *playlist, const platform::LibraryPlace &place)
{
    media::LoudnessService::instance().prefetch(playlist ? pathsOf(*playlist, place)
                                                         : QStringList());
}

void LoudnessWarmUp::stop()
{
    media::LoudnessService::instance().stopPrefetch();
}

QStringList LoudnessWarmUp::pathsOf(const Playlist &playlist, const platform::LibraryPlace &place)
{
    const std::vector<Track> &tracks = playlist.tracks();
    // Rounded up so that the sample keeps within the limit: 1200 tracks give 1699 / 500 = 3, hence
    // 400 tracks. An empty playlist gives 0.
    const std::size_t stride = (tracks.size() + kMostTracks - 1) / kMostTracks;
    QStringList paths;
    for (std::size_t at = 0; stride > 0 && at < tracks.size(); at += stride) {
        const plist::Value location = tracks[at].valueForUndefinedKey("Location");
        if (!location.isString())
            continue;
        const QString path = platform::localPathForLocation(textOfValue(location), place);
        if (!path.isEmpty())
            paths.push_back(path);
    }
    return paths;
}
