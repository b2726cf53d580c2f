#include "Source/halloffame/HallOfFameController.h"

#include <algorithm>

#include "Source/startup/GamePreferences.h"

#include "platform/Numbers.h"
#include "platform/UserDefaults.h"

#include <cmath>
#include <limits>
#include <memory>

namespace {

const QString nameKey = QStringLiteral("Name");
const QString scoreKey = QStringLiteral("Score");

std::unique_ptr<HallOfFameController> &sharedStore()
{
    static std::unique_ptr<HallOfFameController> store;
    return store;
}

// A stored score as a whole number. Reals are rounded down, which keeps
// every comparison with a whole new score exact. Text, booleans and reals
// that are no number are no score.
std::optional<qint64> scoreOfValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::ULongLong: {
        const qulonglong big = value.toULongLong();
        constexpr auto most = std::numeric_limits<qint64>::max();
        return big > qulonglong(most) ? most : qint64(big);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double real = value.toDouble();
        if (!std::isfinite(real))
            return std::nullopt;
        return platform::truncatedToInt64(std::floor(real));
    }
    default:
        return std::nullopt;
    }
}

// The usable entries of a stored list, in their order; nothing of a value
// that is no array. One bad entry costs only itself.
HallOfFameController::List listOfValue(const QVariant &value)
{
    HallOfFameController::List list;
    if (value.typeId() != QMetaType::QVariantList)
        return list;
    for (const QVariant &element : value.toList()) {
        if (std::optional<HallOfFameController::Entry> entry =
                HallOfFameController::Entry::entryWithDictionary(element))
            list.append(*entry);
    }
    return list;
}

void cutToShownEntries(HallOfFameController::List &list)
{
    if (list.size() > HallOfFameController::shownEntries)
        list.erase(list.begin() + HallOfFameController::shownEntries, list.end());
}

} // namespace

HallOfFameController::Entry::Entry(const QString &name, qint64 score)
    : m_dictionary{{nameKey, name}, {scoreKey, QVariant::fromValue<qlonglong>(score)}},
      m_score(score)
{
}

HallOfFameController::Entry::Entry(QVariantMap dictionary, qint64 score)
    : m_dictionary(std::move(dictionary)), m_score(score)
{
}

std::optional<HallOfFameController::Entry>
HallOfFameController::Entry::entryWithDictionary(const QVariant &dictionary)
{
    if (dictionary.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    QVariantMap map = dictionary.toMap();
    const std::optional<qint64> score = scoreOfValue(map.value(scoreKey));
    if (!score)
        return std::nullopt;
    return Entry(std::move(map), *score);
}

QString HallOfFameController::Entry::name() const
{
    const QVariant name = m_dictionary.value(nameKey);
    return name.typeId() == QMetaType::QString ? name.toString() : QString();
}

HallOfFameController &HallOfFameController::sharedInstance()
{
    std::unique_ptr<HallOfFameController> &store = sharedStore();
    if (!store)
        store = std::make_unique<HallOfFameController>();
    return *store;
}

void HallOfFameController::resetSharedInstance()
{
    sharedStore().reset();
}

HallOfFameController::HallOfFameController()
    : m_tableKey(GamePreferences::hallOfFameKey),
      m_defaultTableKey(GamePreferences::defaultHallOfFameKey)
{
}

HallOfFameController::HallOfFameController(platform::UserDefaults &defaults)
    : HallOfFameController()
{
    m_defaults = &defaults;
}

HallOfFameController::HallOfFameController(QString tableKey, QString defaultTableKey)
    : m_tableKey(std::move(tableKey)), m_defaultTableKey(std::move(defaultTableKey))
{
}

platform::UserDefaults &HallOfFameController::_defaults() const
{
    // Asked at every use, never kept: tests may replace the standard store.
    return m_defaults ? *m_defaults : platform::UserDefaults::standardUserDefaults();
}

QString HallOfFameController::keyForNumberOfQuestions(const QVariant &numberOfQuestions,
                                                      const QVariant &playlistID)
{
    return playlistID.toString() + u'-' + numberOfQuestions.toString();
}

HallOfFameController::Table &HallOfFameController::hallOfFame()
{
    if (!m_hallOfFame) {
        Table table;
        const QVariant stored = _defaults().objectForKey(m_tableKey);
        if (stored.typeId() == QMetaType::QVariantMap) {
            const QVariantMap lists = stored.toMap();
            for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
                List list = listOfValue(it.value());
                if (!list.isEmpty())
                    table.insert(it.key(), std::move(list));
            }
        }
        m_hallOfFame = std::move(table);
    }
    return *m_hallOfFame;
}

HallOfFameController::List &HallOfFameController::_listForKey(const QString &key)
{
    Table &table = hallOfFame();
    if (auto it = table.find(key); it != table.end())
        return *it;
    // Without a default table (or with one that holds nothing usable) a
    // new list starts empty.
    auto it = table.insert(key, m_defaultTableKey.isEmpty()
                                    ? List()
                                    : listOfValue(_defaults().objectForKey(m_defaultTableKey)));
    _writeHallOfFame();
    return *it;
}

void HallOfFameController::_writeHallOfFame()
{
    QVariantMap lists;
    for (auto it = m_hallOfFame->cbegin(); it != m_hallOfFame->cend(); ++it) {
        QVariantList entries;
        entries.reserve(it->size());
        for (const Entry &entry : *it)
            entries.append(entry.dictionary());
        lists.insert(it.key(), entries);
    }
    // The preferences replace their file atomically, so an interrupted
    // write leaves the previous table whole. A failed write keeps the
    // table in memory, which stays the truth for the rest of the run.
    _defaults().setObject(lists, m_tableKey);
}

bool HallOfFameController::canEnterWithScore(qint64 score, const QVariant &numberOfQuestions,
                                             const QVariant &playlistID)
{
    if (score <= 0)
        return false;
    List &list = _listForKey(keyForNumberOfQuestions(numberOfQuestions, playlistID));
    if (list.size() < shownEntries)
        return true;
    cutToShownEntries(list);
    // A score equal to the tenth would be filed after it, eleventh, and
    // never shown: it does not enter.
    return score > list.last().score();
}

int HallOfFameController::registerName(const QString &name, qint64 score,
                                       const QVariant &numberOfQuestions,
                                       const QVariant &playlistID)
{
    // The list is taken as it is, without the default table: a list the
    // admission test never saw starts empty.
    List &list = hallOfFame()[keyForNumberOfQuestions(numberOfQuestions, playlistID)];
    cutToShownEntries(list);
    int place = noPlace;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).score() < score) {
            place = int(i);
            break;
        }
    }
    const Entry entry(name, score);
    if (place == noPlace)
        list.append(entry);
    else
        list.insert(place, entry);
    _writeHallOfFame();
    return place;
}

int HallOfFameController::placeForScore(qint64 score, const QVariant &numberOfQuestions,
                                        const QVariant &playlistID)
{
    const List &list = hallOfFame()[keyForNumberOfQuestions(numberOfQuestions, playlistID)];
    const qsizetype shown = std::min<qsizetype>(list.size(), qsizetype(shownEntries));
    int place = 0;
    while (place < shown && list.at(place).score() >= score)
        ++place;
    return place;
}

HallOfFameController::List
HallOfFameController::hallOfFameWithNumberOfQuestions(const QVariant &numberOfQuestions,
                                                      const QVariant &playlistID)
{
    return _listForKey(keyForNumberOfQuestions(numberOfQuestions, playlistID));
}
