/*
 * Picks the help page that fits the user's languages and hands it to the desktop, falling back to
 * a text browser in a dialog. The dialog is kept as a named child of the owner, so a later call
 * finds it by that name and only loads the page again.
 */
#include "Source/interface/HelpWindow.h"

#include "platform/Bundle.h"
#include "platform/Documents.h"
#include "platform/WindowPlacement.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLocale>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

void showHelpPage(const platform::Bundle &bundle, QWidget *owner)
{
    QString path;
    for (const QString &language : QLocale().uiLanguages()) {
        // Two letters are enough for the file name: "de-DE" looks for "TonrixHelp_de".
        path = bundle.pathForResource(QStringLiteral("TonrixHelp_") + language.left(2),
                                      QStringLiteral("html"));
        if (!path.isNull())
            break;
    }
    if (path.isNull())
        path = bundle.pathForResource(QStringLiteral("TonrixHelp"), QStringLiteral("html"));
    if (!path.isNull() && !platform::openFile(path))
        showHelpWindow(path, owner);
}

void showHelpWindow(const QString &path, QWidget *owner)
{
    // Closing a QDialog only hides it by default, so a closed help window is found here too.
    // Without an owner there is nothing to search, and each call builds a new one.
    auto *window = owner ? owner->findChild<QDialog *>(QStringLiteral("helpWindow")) : nullptr;
    if (!window) {
        window = new QDialog(owner); // owned by the main window
        window->setObjectName(QStringLiteral("helpWindow"));
        window->setWindowFlag(Qt::Window);
        window->setWindowTitle(QCoreApplication::translate("MainWindow", "Tonrix Help"));
        auto *text = new QTextBrowser(window);
        text->setObjectName(QStringLiteral("helpText"));
        text->setOpenExternalLinks(true);
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(text);
        window->resize(680, 620);
        platform::constrainFrameToScreen(*window);
    }
    auto *text = window->findChild<QTextBrowser *>(QStringLiteral("helpText"));
    text->setSource(QUrl::fromLocalFile(path));
    window->show();
    window->raise();
    window->activateWindow();
}
