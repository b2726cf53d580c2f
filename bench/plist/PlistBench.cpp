// Times one way of reading a property-list file, in a process of its own so
// that peak memory belongs to that way alone:
//   tonrix-plist-bench FILE floor|ours|libplist
// floor: the file read into memory and every '<' visited with memchr, the
// least any XML reader must do; ours: plist::readFile, the whole tree;
// libplist: plist_from_xml on the file in memory.

#include "plist/Plist.h"

#ifdef TONRIX_HAVE_LIBPLIST
#include <plist/plist.h>
#endif

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// ru_maxrss counts KiB on Linux, so 2048 becomes 2097152 bytes. It is a high-water mark that
// freeing memory doesn't lower.
std::size_t peakRss()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

// User plus system time of all threads since the process began, so startup before main's `start`
// counts here but not in the wall-clock seconds. 1 s 250000 us of user and 0 s 500000 us of system
// time give 1.75.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The second field of statm is the resident set in pages, taken here as 4 KiB each. If the file
// can't be opened, the result is 0.
std::size_t currentRss()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

// A file that can't be opened gives an empty vector, the same as an empty file.
std::vector<char> slurp(const char *path)
{
    std::vector<char> bytes;
    std::FILE *file = std::fopen(path, "rb");
    if (!file)
        return bytes;
    std::fseek(file, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(std::ftell(file)));
    std::fseek(file, 0, SEEK_SET);
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    // A short read must not leave zero bytes at the end that would pass for file content.
    bytes.resize(got);
    std::fclose(file);
    return bytes;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tonrix-plist-bench FILE floor|ours|libplist\n");
        return 2;
    }
    const char *path = argv[1];
    const std::string mode = argv[2];
    // Started before the file is opened, so reading it counts in every mode.
    const auto start = std::chrono::steady_clock::now();
    std::size_t tree = 0;
    std::size_t items = 0;
    if (mode == "floor") {
        const std::vector<char> bytes = slurp(path);
        const char *p = bytes.data();
        const char *end = p + bytes.size();
        // Stepping past each match shortens the remaining range: "<a></a>" matches at offsets 0
        // and 3, so items is 2. A '<' in the last byte leaves a length of 0, and memchr then
        // returns null.
        while ((p = static_cast<const char *>(
                    std::memchr(p, '<', static_cast<std::size_t>(end - p))))) {
            ++items;
            ++p;
        }
    } else if (mode == "ours") {
        const plist::ReadResult result = plist::readFile(path);
        if (!result) {
            std::fprintf(stderr, "%s\n", result.error.toString().c_str());
            return 1;
        }
        tree = result.document->memoryUsage();
        items = result.document->root().size();
        // Taken while `result` still owns the tree: freeing it isn't timed, and rss below includes
        // it.
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("mode=%s seconds=%.4f cpu=%.4f tree=%zu peak=%zu rss=%zu items=%zu\n",
                    mode.c_str(), seconds, cpuSeconds(), tree, peakRss(), currentRss(), items);
        return 0;
#ifdef TONRIX_HAVE_LIBPLIST
    } else if (mode == "libplist") {
        const std::vector<char> bytes = slurp(path);
        plist_t root = nullptr;
        plist_from_xml(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
        // Starting as null lets `root` itself tell whether parsing gave a tree.
        if (!root) {
            std::fprintf(stderr, "libplist could not read %s\n", path);
            return 1;
        }
        items = plist_dict_get_size(root);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("mode=%s seconds=%.4f cpu=%.4f tree=0 peak=%zu rss=%zu items=%zu\n",
                    mode.c_str(), seconds, cpuSeconds(), peakRss(), currentRss(), items);
        plist_free(root);
        return 0;
#endif
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
        return 2;
    }
    // Only floor gets here; its buffer is already freed, which the time includes and rss reflects.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("mode=%s seconds=%.4f cpu=%.4f tree=%zu peak=%zu rss=%zu items=%zu\n", mode.c_str(),
                seconds, cpuSeconds(), tree, peakRss(), currentRss(), items);
    return 0;
}
