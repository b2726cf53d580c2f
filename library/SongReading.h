#pragma once

#include "library/FolderScan.h"
#include "library/ScanSongs.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace library {

// Called with every song of the scan in turn, on the scan's thread.
using SongReady = std::function<void(ScannedSong &)>;

// Reads the tags of `songs[i]` for every index of `which`, on a few
// threads. With `ready`, the calling thread hands every song of `songs` to
// it, in their order, as soon as the song and those before it are read (or
// need no reading), while the others go on reading; a stop ends the
// hand-over. `progress`, when given, counts the songs read and may stop the
// reading.
void readSongs(std::vector<ScannedSong> &songs, const std::vector<std::size_t> &which,
               ScanProgress *progress, const SongReady &ready = {});

} // namespace library
