/*
 * Fills the about panel and runs it as a modal sheet. connectOutlets must come first: it stores
 * the panel and finds the labels that run then writes to. run reads the bundle's two dictionaries
 * through presentValue, which turns a null or empty entry into an invalid QVariant, so the later
 * steps need to test isValid alone.
 */
#include "Source/interface/AboutBox.h"

#include "platform/Bundle.h"
#include "platform/Localization.h"
#include "platform/Outlets.h"
#include "platform/Sheets.h"

#include <QDialog>
#include <QIcon>
#include <QLabel>

namespace {

// The value of an information key, when present and not empty.
QVariant presentValue(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    if (!value.isValid() || value.isNull())
        return {};
    // Only a string can count as empty; a number such as 0 is kept.
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return {};
    return value;
}

// The game's icon among the bundle's resources, as sharp as the screen
// allows; none when the pictures are missing.
QPixmap iconOfBundle(const platform::Bundle &bundle, const QLabel &label)
{
    QIcon icon;
    // At a pixel ratio of 1 the 72 units need 72 pixels, which the 128 picture covers; a ratio of
    // 2 needs 144, so the 256 picture serves. A size that is missing is skipped and the other one
    // used.
    for (const char *size : {"128", "256"}) {
        const QString path = bundle.pathForResource(
            QStringLiteral("icons/tonrix-%1").arg(QLatin1String(size)), QStringLiteral("png"));
        if (!path.isEmpty())
            icon.addFile(path);
    }
    return icon.isNull() ? QPixmap() : icon.pixmap(QSize(72, 72), label.devicePixelRatioF());
}

} // namespace

void AboutBox::connectOutlets(QDialog &panel)
{
    aboutBoxPanel = &panel;
    platform::connectOutlet(panel, aboutBoxIcon, "aboutBoxIcon");
    platform::connectOutlet(panel, aboutBoxVersionNumber, "aboutBoxVersionNumber");
    platform::connectOutlet(panel, aboutBoxCopyrightNotice, "aboutBoxCopyrightNotice");
}

QString AboutBox::aboutBoxVersionText(const QVariant &shortVersion, const QVariant &build)
{
    // Tested before the build, so a build without a short version gives an empty line, not a lone
    // "(34)".
    if (!shortVersion.isValid())
        return QStringLiteral("");
    if (!build.isValid())
        return shortVersion.toString();
    return platform::format(tr("%@ (%@)"), {shortVersion, build});
}

void AboutBox::run(const platform::Bundle &bundle)
{
    const QVariantMap localizedInfo = bundle.localizedInfoDictionary();
    const QVariantMap info = bundle.infoDictionary();
    const QVariant shortVersion =
        presentValue(localizedInfo, QStringLiteral("CFBundleShortVersionString"));
    const QVariant build = presentValue(info, QStringLiteral("CFBundleVersion"));
    const QVariant copyright =
        presentValue(localizedInfo, QStringLiteral("NSHumanReadableCopyright"));

    if (aboutBoxIcon) {
        aboutBoxIcon->setPixmap(iconOfBundle(bundle, *aboutBoxIcon));
        // Set both ways on each run, so a label hidden for want of a picture shows again once
        // there is one.
        aboutBoxIcon->setVisible(!aboutBoxIcon->pixmap().isNull());
    }
    aboutBoxVersionNumber->setText(aboutBoxVersionText(shortVersion, build));
    aboutBoxCopyrightNotice->setText(copyright.isValid() ? copyright.toString()
                                                         : QStringLiteral(""));
    // Its button ends the sheet, and the run with it: no end handler needed.
    platform::beginSheet(aboutBoxPanel, platform::mainWindow());
    platform::runModalForWindow(aboutBoxPanel);
    platform::orderOut(aboutBoxPanel);
}
