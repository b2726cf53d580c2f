#pragma once

#include <QLocale>
#include <QString>
#include <QVariantMap>

#include <memory>

class QTranslator;

namespace platform {

// The application's resources: plain files under one folder, so that what
// opens them from outside (a browser for the help page) can. The folder is
//   $TONRIX_DATA_DIR when set (tests, relocated installs), else
//   <folder of the executable>/../share/tonrix,
// the same layout in the build tree (<build>/bin, <build>/share/tonrix) as
// in an installed copy (<prefix>/bin, <prefix>/share/tonrix).
class Bundle
{
public:
    static Bundle &mainBundle();
    // The folder as found from the environment and the executable.
    static QString defaultResourcePath();

    explicit Bundle(const QString &resourcePath);
    ~Bundle();
    Bundle(const Bundle &) = delete;
    Bundle &operator=(const Bundle &) = delete;

    QString resourcePath() const { return m_resourcePath; }

    // The absolute path of the file "<name>.<type>" (or "<name>" when type
    // is empty) among the resources, or a null QString when there is none.
    QString pathForResource(const QString &name, const QString &type) const;

    // Info.plist as read (empty when missing or unreadable): holds
    // "CFBundleShortVersionString", "CFBundleVersion",
    // "NSHumanReadableCopyright" among others.
    QVariantMap infoDictionary() const;
    // The same with its string values translated (translation context
    // "InfoPlist"), for texts shown to the player such as the copyright.
    QVariantMap localizedInfoDictionary() const;

    // The translation of an English key in the application's table
    // (context "Tonrix"), or `value` when given and there is none, else
    // the key itself. Code in QObject classes uses tr() instead, which
    // reads the same tables; see Localization.h.
    QString localizedStringForKey(const QString &key, const QString &value = {}) const;

    // Loads translations/tonrix_<language>.qm for `locale` and installs it
    // in the application, beside Qt's own qtbase translation for the same
    // language where the system has it, replacing those installed earlier
    // by this bundle. False (and English keys shown) when there is no
    // translation of the game.
    bool installTranslator(const QLocale &locale = QLocale());

private:
    QString m_resourcePath;
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<QTranslator> m_qtTranslator;
};

} // namespace platform
