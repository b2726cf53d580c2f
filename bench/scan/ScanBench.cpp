// The music-folder scan and what bounds it, one measurement per process so
// that memory figures belong to it alone:
//   tonrix-scan-bench tree SEEDS DIR N    copies the files of SEEDS under N names into DIR
//   tonrix-scan-bench floor DIR           walk + the first 64 KiB of every file
//   tonrix-scan-bench minimal DIR         a minimal scanner: walk + TagLib's tags and length
//   tonrix-scan-bench scan DIR LIBRARY    a scan into LIBRARY (first or re-scan)
//   tonrix-scan-bench tags DIR taglib|ffmpeg|ffmpeg-info
//                                         the tags of every audio file by one reader
// Each prints one line of key=value figures. Reading runs on as many threads
// as the scan uses, so the floor and the readers compare with the scan.
#include "library/FolderScan.h"
#include "library/FolderWalk.h"
#include "library/ParallelWork.h"
#include "library/TagReading.h"

#include "platform/FileNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <audioproperties.h>
#include <fileref.h>
#include <tag.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::size_t threadCount()
{
    return std::clamp<std::size_t>(std::size_t(QThread::idealThreadCount()), 2, 8);
}

// Runs `work(i)` for every i below `count` on the scan's number of threads.
void parallel(std::size_t count, const std::function<void(std::size_t)> &work)
{
    library::forEachInParallel(count, threadCount(), work);
}

int makeTree(const QString &seeds, const QString &target, int count)
{
    const QFileInfoList files = QDir(seeds).entryInfoList(QDir::Files, QDir::Name);
    if (files.isEmpty())
        return 1;
    // 100 songs to an album folder, 10 albums to an artist folder.
    for (int i = 0; i < count; ++i) {
        const QFileInfo &seed = files[i % files.size()];
        const QString folder =
            target + QStringLiteral("/Artist %1/Album %2").arg(i / 1000).arg(i / 100);
        if (i % 100 == 0)
            QDir().mkpath(folder);
        const QString path =
            folder + QStringLiteral("/%1 %2").arg(i, 5, 10, QChar(u'0')).arg(seed.fileName());
        if (!QFileInfo::exists(path) && !QFile::copy(seed.filePath(), path))
            return 1;
    }
    return 0;
}

int floor(const QString &folder)
{
    const auto start = std::chrono::steady_clock::now();
    const library::FolderContents contents = library::walkFolder(platform::bytesOfFileName(folder));
    std::atomic<long long> bytes{0};
    parallel(contents.audio.size(), [&](std::size_t i) {
        char buffer[65536];
        if (FILE *file = std::fopen(contents.audio[i].path.constData(), "rb")) {
            bytes += std::fread(buffer, 1, sizeof buffer, file);
            std::fclose(file);
        }
    });
    std::printf("files=%zu bytes=%lld seconds=%.3f peak_rss_kib=%ld\n", contents.audio.size(),
                bytes.load(), seconds(start), peakRssKiB());
    return 0;
}

// The least a scanner must do, as plainly as it can be done: the standard
// library's walk, TagLib's reading of every audio file by its path, nothing
// checked or kept beyond the basic tags and the length. What the game's
// first scan does more (links, skip reasons, safe opening, the library
// file) is measured against this.
int minimal(const QString &folder)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> paths;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(
             folder.toStdString(), std::filesystem::directory_options::skip_permission_denied)) {
        if (!entry.is_regular_file())
            continue;
        std::string extension = entry.path().extension().string();
        for (char &c : extension)
            c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        for (const char *audio : {".mp3", ".m4a", ".m4b", ".mp4", ".flac", ".ogg", ".oga", ".opus",
                                  ".wav", ".aif", ".aiff", ".aifc"}) {
            if (extension == audio) {
                paths.push_back(entry.path().string());
                break;
            }
        }
    }
    std::atomic<std::size_t> read{0};
    std::atomic<long long> milliseconds{0};
    parallel(paths.size(), [&](std::size_t i) {
        const TagLib::FileRef file(paths[i].c_str(), true, TagLib::AudioProperties::Average);
        if (file.isNull() || !file.tag() || !file.audioProperties())
            return;
        const TagLib::Tag *tag = file.tag();
        const std::size_t textBytes =
            tag->title().to8Bit(true).size() + tag->artist().to8Bit(true).size() +
            tag->album().to8Bit(true).size() + tag->genre().to8Bit(true).size() + tag->year();
        milliseconds += file.audioProperties()->lengthInMilliseconds();
        read += textBytes > 0 ? 1 : 0;
    });
    std::printf("files=%zu read=%zu milliseconds=%lld seconds=%.3f peak_rss_kib=%ld\n",
                paths.size(), read.load(), milliseconds.load(), seconds(start), peakRssKiB());
    return 0;
}

int scan(const QString &folder, const QString &libraryFile)
{
    const auto start = std::chrono::steady_clock::now();
    const library::ScanResult result = library::scanMusicFolder(folder, libraryFile);
    if (!result.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error));
        return 1;
    }
    std::printf("files=%zu audio=%zu read=%zu written=%d seconds=%.3f peak_rss_kib=%ld "
                "library_kib=%lld\n",
                result.counts.files, result.counts.audio, result.counts.read, int(result.written()),
                seconds(start), peakRssKiB(), QFileInfo(libraryFile).size() / 1024);
    return 0;
}

// The tags FFmpeg gives: the container's header, and with `streamInfo` the
// probe of the streams that the duration of some formats needs.
bool ffmpegTags(const QByteArray &path, bool streamInfo)
{
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, (QByteArrayLiteral("file:") + path).constData(), nullptr,
                            nullptr) < 0)
        return false;
    if (streamInfo)
        avformat_find_stream_info(format, nullptr);
    int found = 0;
    for (const char *key : {"title", "artist", "album", "composer", "date", "genre"})
        found += av_dict_get(format->metadata, key, nullptr, 0) ? 1 : 0;
    const bool ok = format->duration > 0 || found > 0;
    avformat_close_input(&format);
    return ok;
}

int tags(const QString &folder, const QString &reader)
{
    av_log_set_level(AV_LOG_QUIET);
    const auto start = std::chrono::steady_clock::now();
    const library::FolderContents contents = library::walkFolder(platform::bytesOfFileName(folder));
    std::atomic<std::size_t> read{0};
    parallel(contents.audio.size(), [&](std::size_t i) {
        const QByteArray &path = contents.audio[i].path;
        bool ok = false;
        if (reader == u"taglib")
            ok = library::readTrackTags(path).tags.has_value();
        else
            ok = ffmpegTags(path, reader == u"ffmpeg-info");
        read += ok ? 1 : 0;
    });
    std::printf("reader=%s files=%zu read=%zu seconds=%.3f peak_rss_kib=%ld\n", qPrintable(reader),
                contents.audio.size(), read.load(), seconds(start), peakRssKiB());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 5 && arguments[1] == u"tree")
        return makeTree(arguments[2], arguments[3], arguments[4].toInt());
    if (arguments.size() == 3 && arguments[1] == u"floor")
        return floor(arguments[2]);
    if (arguments.size() == 3 && arguments[1] == u"minimal")
        return minimal(arguments[2]);
    if (arguments.size() == 4 && arguments[1] == u"scan")
        return scan(arguments[2], arguments[3]);
    if (arguments.size() == 4 && arguments[1] == u"tags")
        return tags(arguments[2], arguments[3]);
    std::fputs("usage: tonrix-scan-bench tree SEEDS DIR N | floor DIR | minimal DIR | "
               "scan DIR LIBRARY | "
               "tags DIR taglib|ffmpeg|ffmpeg-info\n",
               stderr);
    return 2;
}
