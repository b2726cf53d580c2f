#pragma once

#include <QString>

// The folder for the player's own sockets: $XDG_RUNTIME_DIR, which the
// system makes for this user alone, or, where there is none, a folder of the
// game's own in the temporary folder ("tonrix-runtime-<uid>", made with mode
// 0700). Empty when neither is safe to use.
QString privateRuntimeFolder();

// Whether `path` itself (a link is not followed) is a folder owned by this
// user that no one else can write. In a shared temporary folder another
// user could have made the game's folder first, or put a link there.
bool isPrivateFolder(const QString &path);
