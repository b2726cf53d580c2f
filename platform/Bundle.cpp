/*
 * Resolves resource names against one folder and reads application texts from what it finds there.
 * infoDictionary goes through pathForResource, and the localized lookups pass their strings to
 * QCoreApplication::translate, so their results depend on the translators installed at the time of
 * the call. installTranslator changes those for the whole application, while this object keeps
 * ownership of them.
 */
#include "platform/Bundle.h"

#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

Bundle &Bundle::mainBundle()
{
    // The folder is settled on the first call; later changes to the environment variable do not
    // move this bundle.
    static Bundle bundle(defaultResourcePath());
    return bundle;
}

QString Bundle::defaultResourcePath()
{
    const QString overridden = qEnvironmentVariable("TONRIX_DATA_DIR");
    if (!overridden.isEmpty())
        return QDir(overridden).absolutePath();
    // Folds the ".." textually, so /opt/bin/../share/tonrix becomes /opt/share/tonrix whether or
    // not the folder exists.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/tonrix"));
}

Bundle::Bundle(const QString &resourcePath) : m_resourcePath(resourcePath) {}

Bundle::~Bundle() = default;

QString Bundle::pathForResource(const QString &name, const QString &type) const
{
    if (name.isEmpty())
        return {};
    const QString fileName = type.isEmpty() ? name : name + u'.' + type;
    const QFileInfo file(QDir(m_resourcePath), fileName);
    if (!file.isFile())
        return {};
    return file.absoluteFilePath();
}

QVariantMap Bundle::infoDictionary() const
{
    const QString path = pathForResource(QStringLiteral("Info"), QStringLiteral("plist"));
    if (path.isEmpty())
        return {};
    const std::optional<QVariant> root = readPropertyList(path);
    // A root that is not a map also ends as an empty map, through toMap.
    return root ? root->toMap() : QVariantMap();
}

QVariantMap Bundle::localizedInfoDictionary() const
{
    QVariantMap info = infoDictionary();
    for (auto it = info.begin(); it != info.end(); ++it) {
        // Numbers, dates and nested containers keep their values; only top-level strings are
        // looked up.
        if (it->typeId() != QMetaType::QString)
            continue;
        const QByteArray key = it->toString().toUtf8();
        *it = QCoreApplication::translate("InfoPlist", key.constData());
    }
    return info;
}

QString Bundle::localizedStringForKey(const QString &key, const QString &value) const
{
    const QByteArray utf8 = key.toUtf8();
    const QString translated = QCoreApplication::translate("Tonrix", utf8.constData());
    // translate hands back the source text when it finds nothing, so a translation spelled exactly
    // like its key also counts as missing here.
    if (translated == key && !value.isEmpty())
        return value;
    return translated;
}

bool Bundle::installTranslator(const QLocale &locale)
{
    auto translator = std::make_unique<QTranslator>();
    // Loading comes before any change, so a failure leaves the earlier translators installed.
    if (!translator->load(locale, QStringLiteral("tonrix"), QStringLiteral("_"),
                          m_resourcePath + QStringLiteral("/translations")))
        return false;
    // Qt's own texts (standard dialogs, key names in menus) in the same
    // language, from Qt's translations where the system keeps them.
    auto qtTranslator = std::make_unique<QTranslator>();
    if (!qtTranslator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        qtTranslator.reset();
    for (const std::unique_ptr<QTranslator> *old : {&m_translator, &m_qtTranslator})
        if (*old)
            QCoreApplication::removeTranslator(old->get());
    if (qtTranslator)
        QCoreApplication::installTranslator(qtTranslator.get());
    // Qt searches the most recently installed translator first, so the game's texts take
    // precedence over Qt's.
    QCoreApplication::installTranslator(translator.get());
    // The application holds only plain pointers. These assignments destroy the old translators,
    // which were removed above.
    m_translator = std::move(translator);
    m_qtTranslator = std::move(qtTranslator);
    return true;
}

} // namespace platform
