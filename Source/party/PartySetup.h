#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QString>
#include <QVariant>

#include <vector>

// What a player presses to buzz: a key of the keyboard, or a button of a
// gamepad. A pad is known by its model's identifier, which stays the same
// when it is plugged in again, and by its place among the plugged-in pads of
// that model, so that two pads of one model serve two players.
struct Buzzer
{
    enum class Kind
    {
        None,
        Key,
        PadButton
    };
    Kind kind = Kind::None;
    int key = 0;   // Qt's key code
    QString padId; // the pad model's identifier
    QString padName;
    int padIndex = 0; // among the plugged-in pads of its model
    int button = -1;  // the game-controller button's number

    bool isBound() const { return kind != Kind::None; }
    // The same physical control (a pad's model and button, or a key).
    friend bool operator==(const Buzzer &a, const Buzzer &b);

    // "Key Q", "Pad: Button A" (the pad's name when known).
    QString text() const;
    static QString buttonName(int button);
};

// One player, or one team sharing a buzzer, as the lobby sets them up.
struct PartyPlayerSetup
{
    QString name;
    QColor color;
    Buzzer buzzer;
};

// The party lobby's settings, kept under "PartyPlayers": players with their
// names, colours and buzzers, in their order. Two to four players.
class PartySetup
{
    Q_DECLARE_TR_FUNCTIONS(PartySetup)

public:
    static const QString partyPlayersKey;
    static constexpr int kMinPlayers = 2;
    static constexpr int kMaxPlayers = 4;

    // The players colours are chosen from, distinct at a glance and dark
    // enough for white text on the bars.
    static const std::vector<QColor> &palette();
    // "Red", "Blue", ...; the colour's own name for one not in the palette.
    static QString colorName(const QColor &color);
    // What a new player `index` starts as: "Player 1", the palette's
    // colour, and a key far from the others' (keyboards that cannot tell
    // some keys pressed together mostly can tell these).
    static PartyPlayerSetup defaultPlayer(int index);
    // The keys that answer while a player chooses; no buzzer can be one.
    static bool isAnswerKey(int key);

    // The stored players, or two default ones; a stored list is cut to four
    // and filled up to two.
    static std::vector<PartyPlayerSetup> load();
    static void store(const std::vector<PartyPlayerSetup> &players);

    static QVariantMap buzzerDictionary(const Buzzer &buzzer);
    static Buzzer buzzerOfDictionary(const QVariantMap &dictionary);
};
