/*
 * Turns the lobby's players into a stored list and back, and supplies the defaults that stand in
 * for missing entries. store() writes one dictionary per player, with the buzzer as a nested
 * dictionary; load() starts each entry from defaultPlayer() and overwrites the name and colour
 * where it can read them. buzzerDictionary() and buzzerOfDictionary() have to agree on the keys
 * and kind strings. The rest puts colours, buttons and buzzers into translated words for the
 * screen.
 */
#include "Source/party/PartySetup.h"

#include "Source/startup/GamePreferences.h"

#include "platform/UserDefaults.h"

#include <QKeySequence>
#include <QVariantList>

#include <algorithm>

const QString PartySetup::partyPlayersKey = QStringLiteral("PartyPlayers");

namespace {

// These strings are the stored format: changing one makes settings saved earlier fall back to
// defaults or to an unbound buzzer.
const QString kName = QStringLiteral("Name");
const QString kColor = QStringLiteral("Color");
const QString kBuzzer = QStringLiteral("Buzzer");
const QString kKind = QStringLiteral("Kind");
const QString kKey = QStringLiteral("Key");
const QString kPad = QStringLiteral("Pad");
const QString kPadName = QStringLiteral("PadName");
const QString kButton = QStringLiteral("Button");
const QString kPadIndex = QStringLiteral("PadIndex");

} // namespace

bool operator==(const Buzzer &a, const Buzzer &b)
{
    // The pad's name is left out of the comparison because it is only a label. Two unbound buzzers
    // compare equal, so a caller looking for clashes has to check isBound() first.
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case Buzzer::Kind::Key:
        return a.key == b.key;
    case Buzzer::Kind::PadButton:
        return a.padId == b.padId && a.padIndex == b.padIndex && a.button == b.button;
    default:
        return true;
    }
}

QString Buzzer::buttonName(int button)
{
    // The game-controller layout's names, as printed on most pads.
    static const char *const names[] = {QT_TRANSLATE_NOOP("PartySetup", "A"),
                                        QT_TRANSLATE_NOOP("PartySetup", "B"),
                                        QT_TRANSLATE_NOOP("PartySetup", "X"),
                                        QT_TRANSLATE_NOOP("PartySetup", "Y"),
                                        QT_TRANSLATE_NOOP("PartySetup", "Back"),
                                        QT_TRANSLATE_NOOP("PartySetup", "Guide"),
                                        QT_TRANSLATE_NOOP("PartySetup", "Start"),
                                        QT_TRANSLATE_NOOP("PartySetup", "Left Stick"),
                                        QT_TRANSLATE_NOOP("PartySetup", "Right Stick"),
                                        QT_TRANSLATE_NOOP("PartySetup", "Left Shoulder"),
                                        QT_TRANSLATE_NOOP("PartySetup", "Right Shoulder"),
                                        QT_TRANSLATE_NOOP("PartySetup", "D-pad Up"),
                                        QT_TRANSLATE_NOOP("PartySetup", "D-pad Down"),
                                        QT_TRANSLATE_NOOP("PartySetup", "D-pad Left"),
                                        QT_TRANSLATE_NOOP("PartySetup", "D-pad Right")};
    // Numbers outside the table, including the unbound -1, go to the numbered form below. The
    // table holds source text and tr() runs on each call, so the current language is used.
    if (button >= 0 && button < int(std::size(names)))
        return PartySetup::tr(names[button]);
    return PartySetup::tr("Button %1").arg(button);
}

QString Buzzer::text() const
{
    switch (kind) {
    case Kind::Key:
        return PartySetup::tr("Key %1").arg(QKeySequence(key).toString(QKeySequence::NativeText));
    case Kind::PadButton: {
        QString pad = padName.isEmpty() ? PartySetup::tr("Gamepad") : padName;
        // The first pad of a model goes without a number; padIndex 1 shows as (2).
        if (padIndex > 0)
            pad = PartySetup::tr("%1 (%2)").arg(pad).arg(padIndex + 1);
        return PartySetup::tr("%1: %2").arg(pad, buttonName(button));
    }
    default:
        return PartySetup::tr("No buzzer");
    }
}

const std::vector<QColor> &PartySetup::palette()
{
    // The order matters twice: defaultPlayer() picks by index and colorName() pairs names by
    // position, so a colour added or moved here needs the same change in that table.
    static const std::vector<QColor> colors{
        QColor(0xC6, 0x28, 0x28), // red
        QColor(0x15, 0x65, 0xC0), // blue
        QColor(0x6A, 0x1B, 0x9A), // purple
        QColor(0xA8, 0x4A, 0x00), // orange
        QColor(0x00, 0x69, 0x6F), // teal
        QColor(0xAD, 0x14, 0x57), // pink
    };
    return colors;
}

QString PartySetup::colorName(const QColor &color)
{
    static const char *const names[] = {
        QT_TRANSLATE_NOOP("PartySetup", "Red"),    QT_TRANSLATE_NOOP("PartySetup", "Blue"),
        QT_TRANSLATE_NOOP("PartySetup", "Purple"), QT_TRANSLATE_NOOP("PartySetup", "Orange"),
        QT_TRANSLATE_NOOP("PartySetup", "Teal"),   QT_TRANSLATE_NOOP("PartySetup", "Pink")};
    const std::vector<QColor> &colors = palette();
    // Stops at the shorter of the two lists, so a colour without a name falls through to its
    // #rrggbb text.
    for (std::size_t i = 0; i < colors.size() && i < std::size(names); ++i)
        if (colors[i] == color)
            return tr(names[i]);
    return color.name();
}

PartyPlayerSetup PartySetup::defaultPlayer(int index)
{
    // Corners of the letter block on the common layouts, apart in rows and
    // columns.
    static const int keys[] = {Qt::Key_Q, Qt::Key_P, Qt::Key_X, Qt::Key_M};
    PartyPlayerSetup player;
    player.name = tr("Player %1").arg(index + 1);
    // Both lookups wrap: index 6 is red again and index 4 gets Q again. Below kMaxPlayers the
    // default colours and keys all differ.
    player.color = palette()[std::size_t(index) % palette().size()];
    player.buzzer.kind = Buzzer::Kind::Key;
    player.buzzer.key = keys[std::size_t(index) % std::size(keys)];
    return player;
}

// Return and Enter are separate codes in Qt, the main key and the one on the keypad, so both are
// listed. buzzerOfDictionary() uses this to refuse a stored key.
bool PartySetup::isAnswerKey(int key)
{
    switch (key) {
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4:
    case Qt::Key_5:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

QVariantMap PartySetup::buzzerDictionary(const Buzzer &buzzer)
{
    switch (buzzer.kind) {
    case Buzzer::Kind::Key:
        return {{kKind, QStringLiteral("Key")}, {kKey, buzzer.key}};
    case Buzzer::Kind::PadButton:
        return {{kKind, QStringLiteral("Gamepad")},
                {kPad, buzzer.padId},
                {kPadName, buzzer.padName},
                {kPadIndex, buzzer.padIndex},
                {kButton, buzzer.button}};
    default:
        // An unbound buzzer is an empty map, which reads back as unbound because its kind matches
        // neither string.
        return {};
    }
}

Buzzer PartySetup::buzzerOfDictionary(const QVariantMap &dictionary)
{
    Buzzer buzzer;
    const QString kind = dictionary.value(kKind).toString();
    // toInt() gives 0 for a missing or non-numeric value, so such an entry, like an answer key,
    // leaves the buzzer unbound.
    if (kind == u"Key" && dictionary.value(kKey).toInt() != 0 &&
        !isAnswerKey(dictionary.value(kKey).toInt())) {
        buzzer.kind = Buzzer::Kind::Key;
        buzzer.key = dictionary.value(kKey).toInt();
    } else if (kind == u"Gamepad" && !dictionary.value(kPad).toString().isEmpty()) {
        buzzer.kind = Buzzer::Kind::PadButton;
        buzzer.padId = dictionary.value(kPad).toString();
        buzzer.padName = dictionary.value(kPadName).toString();
        buzzer.padIndex = std::max(0, dictionary.value(kPadIndex).toInt());
        buzzer.button = dictionary.value(kButton).toInt();
    }
    return buzzer;
}

std::vector<PartyPlayerSetup> PartySetup::load()
{
    std::vector<PartyPlayerSetup> players;
    const QVariant stored = GamePreferences::store().objectForKey(partyPlayersKey);
    for (const QVariant &entry : stored.toList()) {
        if (int(players.size()) == kMaxPlayers)
            break;
        const QVariantMap dictionary = entry.toMap();
        PartyPlayerSetup player = defaultPlayer(int(players.size()));
        // Trimming is only for the test: a name of blanks keeps the default, any other is taken
        // with its spaces.
        if (const QString name = dictionary.value(kName).toString(); !name.trimmed().isEmpty())
            player.name = name;
        if (const QColor color = QColor::fromString(dictionary.value(kColor).toString());
            color.isValid())
            player.color = color;
        // Unlike name and colour, the buzzer has no fallback: an unreadable one replaces the
        // default key with no buzzer.
        player.buzzer = buzzerOfDictionary(dictionary.value(kBuzzer).toMap());
        players.push_back(player);
    }
    // The current size is the next index, so a single stored player is joined by Player 2 on key
    // P.
    while (int(players.size()) < kMinPlayers)
        players.push_back(defaultPlayer(int(players.size())));
    return players;
}

void PartySetup::store(const std::vector<PartyPlayerSetup> &players)
{
    QVariantList list;
    for (const PartyPlayerSetup &player : players)
        list.append(QVariantMap{{kName, player.name},
                                {kColor, player.color.name()},
                                {kBuzzer, buzzerDictionary(player.buzzer)}});
    GamePreferences::store().setObject(list, partyPlayersKey);
}
