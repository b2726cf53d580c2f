#include "platform/TrackLocation.h"

#include <QFileInfo>
#include <QUrl>

namespace platform {

// Minimal placeholder; the full decoding and re-rooting comes with the model.
QString decodedPathForLocation(const QString &location)
{
    const QUrl url(location);
    if (url.scheme() != QLatin1String("file"))
        return {};
    return url.path();
}

QString localPathForLocation(const QString &location, const LibraryPlace &)
{
    const QString path = decodedPathForLocation(location);
    return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

} // namespace platform
