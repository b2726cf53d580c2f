#include "platform/UserDefaults.h"

#include "platform/Numbers.h"
#include "platform/PropertyList.h"
#include "platform/WholeFileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

struct UserDefaults::State
{
    QString path;
    QVariantMap registered;
    QVariantMap stored;
    bool loaded = false;
    bool damaged = false;     // the file could not be read
    bool damagedKept = false; // ... and has been moved aside
    QString lastError;
    WriteFailureHandler writeFailed;

    void load();
    void keepDamagedFile();
    void write();
    const QVariant *lookUp(const QString &key);
};

void UserDefaults::State::load()
{
    if (loaded)
        return;
    loaded = true;
    // A write killed before its rename leaves its temporary copy behind.
    removeStaleTemporaryFiles(path);
    if (!QFileInfo::exists(path))
        return;
    const std::optional<QVariant> root = readPropertyList(path);
    if (root && root->typeId() == QMetaType::QVariantMap)
        stored = root->toMap();
    else
        damaged = true;
}

void UserDefaults::State::keepDamagedFile()
{
    if (!damaged || damagedKept)
        return;
    // Never the only copy of what the player had: the damaged file is moved
    // aside under a name of its own before the new table replaces it.
    QString aside = path + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".damaged.") + QString::number(n);
    damagedKept = !QFileInfo::exists(path) || QFile::rename(path, aside);
}

void UserDefaults::State::write()
{
    keepDamagedFile();
    lastError.clear();
    if (damaged && !damagedKept) {
        lastError = QStringLiteral("the damaged preferences file could not be moved aside");
    } else {
        QDir().mkpath(QFileInfo(path).absolutePath());
        writePropertyList(path, stored, &lastError);
    }
    if (!lastError.isEmpty() && writeFailed)
        writeFailed(path, lastError);
}

const QVariant *UserDefaults::State::lookUp(const QString &key)
{
    load();
    if (auto it = stored.constFind(key); it != stored.constEnd())
        return &*it;
    if (auto it = registered.constFind(key); it != registered.constEnd())
        return &*it;
    return nullptr;
}

namespace {

std::unique_ptr<UserDefaults> &standardStore()
{
    static std::unique_ptr<UserDefaults> store;
    return store;
}

// The first value of a fitting kind: the stored one, else the registered
// one; a stored value of another type does not hide the default.
template <typename Fits>
const QVariant *firstFitting(const QVariantMap &stored, const QVariantMap &registered,
                             const QString &key, Fits fits)
{
    if (auto it = stored.constFind(key); it != stored.constEnd() && fits(*it))
        return &*it;
    if (auto it = registered.constFind(key); it != registered.constEnd() && fits(*it))
        return &*it;
    return nullptr;
}

} // namespace

UserDefaults &UserDefaults::standardUserDefaults()
{
    std::unique_ptr<UserDefaults> &store = standardStore();
    if (!store)
        store = std::make_unique<UserDefaults>(standardPath());
    return *store;
}

void UserDefaults::setStandardUserDefaultsPath(const QString &path)
{
    std::unique_ptr<UserDefaults> &store = standardStore();
    QVariantMap registered;
    WriteFailureHandler writeFailed;
    if (store) {
        registered = store->m_state->registered;
        writeFailed = store->m_state->writeFailed;
    }
    store = std::make_unique<UserDefaults>(path.isEmpty() ? standardPath() : path);
    store->m_state->registered = registered;
    store->m_state->writeFailed = writeFailed;
}

QString UserDefaults::standardPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tonrix/Preferences.plist");
}

UserDefaults::UserDefaults(const QString &path) : m_state(std::make_unique<State>())
{
    m_state->path = path;
}

UserDefaults::~UserDefaults() = default;

QString UserDefaults::path() const
{
    return m_state->path;
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    m_state->registered.insert(defaults);
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    const QVariant *value = m_state->lookUp(key);
    return value ? *value : QVariant();
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    m_state->load();
    const QVariant *value = firstFitting(m_state->stored, m_state->registered, key, isNumber);
    if (!value)
        return 0;
    if (value->typeId() == QMetaType::Double || value->typeId() == QMetaType::Float) {
        return truncatedToInt64(value->toDouble());
    }
    return value->toLongLong();
}

double UserDefaults::floatForKey(const QString &key) const
{
    m_state->load();
    const QVariant *value = firstFitting(m_state->stored, m_state->registered, key, isNumber);
    return value ? value->toDouble() : 0.0;
}

bool UserDefaults::boolForKey(const QString &key) const
{
    m_state->load();
    const QVariant *value = firstFitting(m_state->stored, m_state->registered, key, isNumber);
    return value && value->toDouble() != 0.0;
}

bool UserDefaults::hasNumberForKey(const QString &key) const
{
    m_state->load();
    return firstFitting(m_state->stored, m_state->registered, key, isNumber) != nullptr;
}

QString UserDefaults::stringForKey(const QString &key) const
{
    m_state->load();
    const QVariant *value =
        firstFitting(m_state->stored, m_state->registered, key,
                     [](const QVariant &v) { return v.typeId() == QMetaType::QString; });
    return value ? value->toString() : QString();
}

void UserDefaults::setObject(const QVariant &value, const QString &key)
{
    if (!value.isValid()) {
        removeObject(key);
        return;
    }
    const QVariant stored = storedForm(value);
    if (!toXmlPropertyList(stored)) {
        m_state->lastError = QStringLiteral("a property list cannot store this value");
        return;
    }
    m_state->load();
    // The table changes in memory even when the file cannot take it (a
    // read-only or full disk): the player's choice holds for this run
    // instead of springing back, and the next write that succeeds stores it.
    m_state->stored.insert(storedForm(key).toString(), stored);
    m_state->write();
}

void UserDefaults::setInteger(qint64 value, const QString &key)
{
    setObject(QVariant::fromValue<qlonglong>(value), key);
}

void UserDefaults::setFloat(double value, const QString &key)
{
    setObject(value, key);
}

void UserDefaults::setBool(bool value, const QString &key)
{
    setObject(value, key);
}

void UserDefaults::removeObject(const QString &key)
{
    m_state->load();
    // Cleaned as setObject cleans it, or a key stored with a character XML
    // cannot carry could never be removed.
    if (m_state->stored.remove(storedForm(key).toString()) == 0)
        return;
    m_state->write();
}

QVariantMap UserDefaults::persistentDomain() const
{
    m_state->load();
    return m_state->stored;
}

bool UserDefaults::fileWasDamaged() const
{
    m_state->load();
    return m_state->damaged;
}

QString UserDefaults::lastError() const
{
    return m_state->lastError;
}

void UserDefaults::setWriteFailureHandler(WriteFailureHandler handler)
{
    m_state->writeFailed = std::move(handler);
}

} // namespace platform
