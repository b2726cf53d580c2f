#pragma once

#include "library/LibraryWriter.h"

#include "plist/Plist.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace library {

// What the earlier scan of a folder left in its library file, looked up by
// location: a rescan reads only the files that changed since.
struct EarlierScan
{
    std::shared_ptr<const plist::Document> document; // null when there was none
    std::unordered_map<std::string, plist::Value> tracks;
    std::unordered_map<std::string, FileStamp> skipped;
    std::unordered_map<std::string, FileStamp> playlistFiles;
    std::map<QString, std::int64_t> playlistIDs; // by persistent id
    std::int64_t largestTrackID = 0;
    std::string musicFolder;
};

// Nothing in it when the file is missing, is no regular file or holds no
// library.
EarlierScan readEarlierScan(const QString &libraryFile);

// "Size" and "Date Modified" of a track or a stamp of our own.
FileStamp stampOf(plist::Value dictionary);

// An earlier scan's track as the record that writes it again as it was.
TrackRecord trackRecordOf(plist::Value track);

} // namespace library
