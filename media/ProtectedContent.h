#pragma once

#include <QString>

namespace media {

// Whether an MP4/M4A/M4P file carries a protected audio sample entry: the
// store's 'drms'/'drmi' entries, or any entry with a protection scheme
// ('sinf' holding 'schm'). FFmpeg may still call such a stream AAC and
// decode noise from it, so the file itself has to be looked at.
bool isProtectedMp4(const QString &path);

} // namespace media
