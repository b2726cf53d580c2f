#pragma once

#include <QLatin1String>
#include <QObject>

namespace platform {

// Sets an outlet to the object of that name and type below `root`, as an
// interface load connects its outlets. A name the interface files lack is
// a fault of those files: say so at once rather than crash later far from
// the cause.
template <typename Object>
void connectOutlet(const QObject &root, Object *&outlet, const char *name)
{
    outlet = root.findChild<Object *>(QLatin1String(name));
    if (!outlet)
        qWarning("The interface has no outlet \"%s\" of the expected class", name);
}

} // namespace platform
