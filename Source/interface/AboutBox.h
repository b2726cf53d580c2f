#pragma once

#include <QCoreApplication>
#include <QString>
#include <QVariant>

class QDialog;
class QLabel;

namespace platform {
class Bundle;
} // namespace platform

// The about panel: the game's icon, its version and copyright from the
// bundle's information, and its licence (the GNU GPL, version 3 or later),
// shown as a sheet on the main window until its button ends it.
class AboutBox
{
    Q_DECLARE_TR_FUNCTIONS(AboutBox)

public:
    void connectOutlets(QDialog &panel);
    // Fills the panel from `bundle` and runs it as a sheet.
    void run(const platform::Bundle &bundle);

    // The version line: "short (build)", the short version alone without a
    // build, empty without a short version.
    static QString aboutBoxVersionText(const QVariant &shortVersion, const QVariant &build);

private:
    QDialog *aboutBoxPanel = nullptr;
    QLabel *aboutBoxIcon = nullptr;
    QLabel *aboutBoxVersionNumber = nullptr;
    QLabel *aboutBoxCopyrightNotice = nullptr;
};
