#pragma once

#include <QString>
#include <QUrl>

class QStackedWidget;
class QTabWidget;

namespace platform {

// Opens a file in the player's default viewer for its kind (the help page
// in the browser). False when the system found nothing to open it with.
// Tests catch the request with QDesktopServices::setUrlHandler("file", ...).
bool openFile(const QString &path);
bool openURL(const QUrl &url);

// `selectTabViewItemWithIdentifier:`: shows the page whose identifier is
// `identifier`. A page's identifier is its dynamic property "identifier"
// when set, else its objectName. False (and the page unchanged) when no
// page has it.
bool selectTabViewItemWithIdentifier(QTabWidget *tabs, const QString &identifier);
bool selectTabViewItemWithIdentifier(QStackedWidget *pages, const QString &identifier);

// The identifier of the page shown now, or an empty string.
QString selectedTabViewItemIdentifier(const QTabWidget *tabs);
QString selectedTabViewItemIdentifier(const QStackedWidget *pages);

} // namespace platform
