#pragma once

#include <QAccessible>

class QObject;
class QString;

// What a screen reader sees of the answer selector: a list whose items are
// the answers. Installed with QAccessible::installFactory; it answers for
// GameSelector widgets only.
QAccessibleInterface *gameSelectorAccessibleFactory(const QString &className, QObject *object);
