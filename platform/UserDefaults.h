#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace platform {

// The player's preferences: a persistent key-value store with registered
// defaults, in the manner of NSUserDefaults.
//
// - Stored values live in an XML property list (by default
//   $XDG_CONFIG_HOME/tonrix/Preferences.plist), read on first use and
//   rewritten atomically on every change, at once: a crash right after a
//   write loses nothing.
// - registerDefaults() values answer for keys with no stored value; they
//   are held in memory and never written.
// - Dictionaries, arrays, strings, integers (64-bit), reals, booleans,
//   dates and data keep their types through the file (see PropertyList.h).
// - A damaged file reads as empty. Before the first write replaces it, it
//   is moved aside to Preferences.plist.damaged (or .damaged.2, ... when
//   that name is taken), so nothing the player had is lost.
// - The typed accessors take a value only when it has a fitting type
//   (numbers for integerForKey / floatForKey / boolForKey, strings for
//   stringForKey). A stored value of another type counts as missing for
//   that key alone: the registered default answers, else 0, 0.0, false or
//   a null QString.
//
// Main thread only.
class UserDefaults
{
public:
    // The store at the standard place. Tests get a store in the test's own
    // configuration folder (tonrix_add_test sets XDG_CONFIG_HOME) or point
    // it elsewhere with setStandardUserDefaultsPath().
    static UserDefaults &standardUserDefaults();
    // Replaces the standard store by one on `path` (tests); an empty path
    // goes back to the standard place. Stored values are re-read; the
    // registered defaults are kept.
    static void setStandardUserDefaultsPath(const QString &path);
    // The standard place: QStandardPaths::GenericConfigLocation + "/tonrix/Preferences.plist".
    static QString standardPath();

    explicit UserDefaults(const QString &path);
    ~UserDefaults();
    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    QString path() const;

    // Merges `defaults` into the registered defaults (later calls win).
    void registerDefaults(const QVariantMap &defaults);

    // The stored value, else the registered one, else an invalid QVariant.
    QVariant objectForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const; // reals are truncated, booleans 0/1
    double floatForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;
    QString stringForKey(const QString &key) const; // null when missing or not a string
    // Whether integerForKey / floatForKey answer a number of the store's
    // (stored, else registered) rather than their 0 for nothing.
    bool hasNumberForKey(const QString &key) const;

    // Each write goes to the file before it returns. A value a property list
    // cannot hold (see toXmlPropertyList) is refused and nothing changes;
    // characters XML cannot carry are stored as U+FFFD (see storedForm), and
    // what is read back afterwards is what was stored. When the file cannot
    // be written the change is still read back in this run, lastError()
    // says why, and the next write that succeeds stores the whole table.
    // Setting an invalid QVariant removes the key.
    void setObject(const QVariant &value, const QString &key);
    void setInteger(qint64 value, const QString &key);
    void setFloat(double value, const QString &key);
    void setBool(bool value, const QString &key);
    void removeObject(const QString &key);

    // The stored values alone (what the file holds once written), without the defaults.
    QVariantMap persistentDomain() const;
    // True when the file existed but could not be read.
    bool fileWasDamaged() const;
    // Why the last write failed; empty after a successful one.
    QString lastError() const;
    // Called after every write that fails, with the file's path and the
    // reason (as lastError()). The standard store keeps it when its path is
    // changed.
    using WriteFailureHandler = std::function<void(const QString &path, const QString &reason)>;
    void setWriteFailureHandler(WriteFailureHandler handler);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform
