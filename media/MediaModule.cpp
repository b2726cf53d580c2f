#include "media/MediaModule.h"

#include "platform/Clock.h"
#include "platform/FileNames.h"
#include "platform/Timer.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include <cstdlib>

namespace media {
namespace {

QString modulePath()
{
    if (const char *named = std::getenv("TONRIX_MEDIA_MODULE"); named && *named)
        return QString::fromLocal8Bit(named);
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(program).dir().filePath(
        QStringLiteral("../lib/tonrix/tonrix-media-ffmpeg.so"));
}

// The module takes the platform's clock, timers and file names and the
// movie time helper from the program that loads it (programs export their
// symbols), so that both share one clock, a test's virtual one included.
// These references keep them linked into every program that can load the
// module, whether it uses them itself or not; `nm -Du` on the module lists
// what it takes.
[[maybe_unused]] const volatile auto kKeepClock = &platform::clock;
[[maybe_unused]] const volatile auto kKeepTimers =
    static_cast<platform::TimerRef (*)(double, platform::Timer::Handler, QVariant, bool)>(
        &platform::Timer::scheduledTimer);
[[maybe_unused]] const volatile auto kKeepFileNames = &platform::bytesOfFileName;
[[maybe_unused]] const volatile auto kKeepTime = &timeForFrames;

struct Module
{
    BackendFactory factory = nullptr;
    FileProbeEntry probe = nullptr;
    QString error;
};

const Module &module()
{
    static const Module loaded = [] {
        Module result;
        const QString path = modulePath();
        // Never unloaded: backends and their threads live to the end.
        void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            result.error = QString::fromLocal8Bit(dlerror());
            return result;
        }
        result.factory = reinterpret_cast<BackendFactory>(dlsym(handle, kBackendFactoryName));
        result.probe = reinterpret_cast<FileProbeEntry>(dlsym(handle, kFileProbeName));
        if (!result.factory || !result.probe)
            result.error = path + QStringLiteral(": no backend factory or file probe");
        return result;
    }();
    return loaded;
}

} // namespace

LoadedBackend loadBackend(BackendKind kind)
{
    const Module &loaded = module();
    if (!loaded.factory)
        return {nullptr, QStringLiteral("the media module could not be loaded: ") + loaded.error};
    return {std::unique_ptr<MediaBackend>(loaded.factory(int(kind))), {}};
}

ProbeResult probeFile(int descriptor, ProbeDepth depth, const std::atomic<bool> *cancel)
{
    const Module &loaded = module();
    if (!loaded.probe)
        return {std::nullopt,
                QStringLiteral("the media module could not be loaded: ") + loaded.error, true};
    return loaded.probe(descriptor, int(depth), cancel);
}

} // namespace media
