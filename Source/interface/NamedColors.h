#pragma once

#include <QColor>

// The desktop framework's named colours that the game was drawn with.

// Dark grey, a grey level of one third: the answer bars' plain colour and
// the hall of fame's rows. Qt's own darkGray (#808080) is lighter.
inline QColor darkGrayColor()
{
    return QColor::fromRgbF(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
}
