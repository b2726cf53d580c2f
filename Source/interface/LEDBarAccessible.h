#pragma once

#include <QAccessible>

// The countdown bar to assistive technologies: a progress bar whose value is
// the time gone of the answer's time, with the name the window gives it.
QAccessibleInterface *ledBarAccessibleFactory(const QString &className, QObject *object);
