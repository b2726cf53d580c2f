#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace platform {
class UserDefaults;
}

// The best scores of the game, one list for every playlist and number of
// questions, kept under the preference "HallOfFame". Decides whether a score
// may enter a list and files a new entry at its place. No interface here.
//
// Lists hold the highest score first; among equal scores the earlier entry
// stays first. A list counts ten entries: it is cut to its first ten before
// every admission test and every new entry, so a list may hold eleven for a
// while, of which only the first ten count.
//
// The table is read from the preferences once, on first use, and from then
// on the table in memory is the truth: every change rewrites it whole.
// Main thread only.
class HallOfFameController
{
public:
    // One line of a list: the name as the player typed it and the score.
    // An entry read from the preferences keeps its whole dictionary, so a
    // write gives back whatever else it holds.
    class Entry
    {
    public:
        Entry(const QString &name, qint64 score);

        // The entry of a stored dictionary: nothing unless it is a
        // dictionary whose "Score" is a finite number. A missing or odd
        // "Name" reads as the empty text.
        static std::optional<Entry> entryWithDictionary(const QVariant &dictionary);

        QString name() const;
        qint64 score() const { return m_score; }
        const QVariantMap &dictionary() const { return m_dictionary; }

    private:
        Entry(QVariantMap dictionary, qint64 score);

        QVariantMap m_dictionary;
        qint64 m_score; // "Score" as a whole number, rounded down when stored as a real
    };
    using List = QList<Entry>;

    // Places are counted from 0; -1 stands for "added at the end".
    static constexpr int noPlace = -1;
    // Entries of a list that are compared and shown.
    static constexpr qsizetype shownEntries = 10;

    // The one store of the game, on the standard preferences; made on the
    // first call.
    static HallOfFameController &sharedInstance();
    // Drops the shared store, so that the next sharedInstance() reads the
    // table anew from the standard preferences (tests that move them).
    static void resetSharedInstance();

    // A store on the standard preferences (whichever store that is at each
    // use), or on `defaults`, which must outlive it. No table is read yet.
    HallOfFameController();
    explicit HallOfFameController(platform::UserDefaults &defaults);
    // A store of another table on the standard preferences: kept under
    // `tableKey`, its new lists made from `defaultTableKey` (empty ones
    // when that is empty).
    HallOfFameController(QString tableKey, QString defaultTableKey);
    HallOfFameController(const HallOfFameController &) = delete;
    HallOfFameController &operator=(const HallOfFameController &) = delete;

    // True when `score` may enter the list of that playlist and number of
    // questions: above 0, and the list has fewer than ten entries or a
    // tenth entry of a lower score. Creates the list from the default table
    // when there is none yet (not for a score of 0 or less).
    bool canEnterWithScore(qint64 score, const QVariant &numberOfQuestions,
                           const QVariant &playlistID);

    // Files the entry after every entry of an equal or higher score and
    // writes the table. The place where it went, or noPlace when it was
    // added at the end of the list.
    int registerName(const QString &name, qint64 score, const QVariant &numberOfQuestions,
                     const QVariant &playlistID);

    // Where registerName would file `score`, counted from 0: after every
    // one of the shown entries with an equal or higher score.
    int placeForScore(qint64 score, const QVariant &numberOfQuestions, const QVariant &playlistID);

    // The list of that playlist and number of questions, made from the
    // preference "DefaultHallOfFame" (and written at once) when there is
    // none yet. Only the first ten entries are meant to be shown.
    List hallOfFameWithNumberOfQuestions(const QVariant &numberOfQuestions,
                                         const QVariant &playlistID);

private:
    using Table = QMap<QString, List>;

    // "325-20" for the playlist identifier 325 and 20 questions, each as the
    // text of the value the preferences hold.
    static QString keyForNumberOfQuestions(const QVariant &numberOfQuestions,
                                           const QVariant &playlistID);
    Table &hallOfFame();
    List &_listForKey(const QString &key);
    void _writeHallOfFame();
    platform::UserDefaults &_defaults() const;

    platform::UserDefaults *m_defaults = nullptr; // null: the standard preferences
    QString m_tableKey;
    QString m_defaultTableKey;
    std::optional<Table> m_hallOfFame; // loaded on first use
};
