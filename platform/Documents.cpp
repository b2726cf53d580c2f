/*
 * Passes files and URLs to the desktop, and finds or selects pages by identifier. The tab and
 * stacked widget overloads share one template, which needs only count, widget and setCurrentIndex.
 */
#include "platform/Documents.h"

#include <QDesktopServices>
#include <QStackedWidget>
#include <QTabWidget>

namespace platform {

namespace {

QString identifierOf(const QWidget *page)
{
    if (!page)
        return {};
    // A property that is set wins even when its text is empty; objectName serves only when the
    // property is absent.
    const QVariant identifier = page->property("identifier");
    return identifier.isValid() ? identifier.toString() : page->objectName();
}

template <typename Pages> bool selectPage(Pages *pages, const QString &identifier)
{
    if (!pages)
        return false;
    for (int i = 0; i < pages->count(); ++i) {
        // With duplicate identifiers the lowest index wins.
        if (identifierOf(pages->widget(i)) == identifier) {
            pages->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

} // namespace

bool openFile(const QString &path)
{
    return openURL(QUrl::fromLocalFile(path));
}

bool openURL(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool selectTabViewItemWithIdentifier(QTabWidget *tabs, const QString &identifier)
{
    return selectPage(tabs, identifier);
}

bool selectTabViewItemWithIdentifier(QStackedWidget *pages, const QString &identifier)
{
    return selectPage(pages, identifier);
}

QString selectedTabViewItemIdentifier(const QTabWidget *tabs)
{
    // An empty widget has a null current page, which identifierOf turns into an empty string.
    return tabs ? identifierOf(tabs->currentWidget()) : QString();
}

QString selectedTabViewItemIdentifier(const QStackedWidget *pages)
{
    return pages ? identifierOf(pages->currentWidget()) : QString();
}

} // namespace platform
