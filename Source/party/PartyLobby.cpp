/*
 * Edits a working copy of the party's players in m_players and shows it as grid rows, where a row
 * and its player share one index. rebuildRows makes the widgets anew when the list changes,
 * showRow refreshes one row, and showProblem turns the result of problem() into the message line
 * and the state of Start. Binding a buzzer is a state kept in m_binding: bindBuzzer enters it and
 * puts an event filter on the application, keys from that filter and buttons from the gamepads
 * meet in offerBuzzer, and stopBinding leaves it. The page starts no game itself; it emits a
 * signal, and players() gives the list as edited.
 */
#include "Source/party/PartyLobby.h"

#include "Source/party/GamepadBuzzers.h"

#include "platform/PopUpButtons.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The disabled colours are spelled out because Start is often disabled, and a style sheet that
// fixes the text and background would otherwise leave it looking clickable.
const QString kMainButtonStyle = QStringLiteral(
    "QPushButton { background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #5a86c8,"
    " stop: 1 #406aa8); color: #ffffff; border: 1px solid #6d97d6; font-weight: bold;"
    " padding: 9px 28px; }"
    "QPushButton:disabled { color: #9aa6bd; background: #2f3a50; border-color: #3d4a63; }");

// The items, their data, tags and enabled state of `from`, into `to`.
void copyItems(const QComboBox &from, QComboBox &to)
{
    // The list is built anew with separators in their places, so an index means the same item in
    // both pop-ups; the forwarding in mirror() passes bare indexes and relies on that.
    to.clear();
    // Either cast gives null when a pop-up has another kind of model; the texts and data are then
    // still copied, but not the enabled state.
    auto *fromModel = qobject_cast<const QStandardItemModel *>(from.model());
    auto *toModel = qobject_cast<QStandardItemModel *>(to.model());
    for (int i = 0; i < from.count(); ++i) {
        // QComboBox marks its own separators with this accessible description; there is no public
        // call that asks for it.
        if (fromModel && fromModel->item(i) &&
            fromModel->item(i)->accessibleDescription() == QLatin1String("separator")) {
            to.insertSeparator(to.count());
            continue;
        }
        to.addItem(from.itemText(i), from.itemData(i, Qt::UserRole));
        if (fromModel && toModel && fromModel->item(i))
            toModel->item(to.count() - 1)->setEnabled(fromModel->item(i)->isEnabled());
    }
    // Last, because clear() drops the choice and the first item added to an empty pop-up becomes
    // the current one.
    to.setCurrentIndex(from.currentIndex());
}

} // namespace

// Builds the fixed parts only: the rows come with showPlayers() and the pop-ups' items with
// copyMirrors(). The gamepads are kept by reference, so they must outlive the page.
PartyLobby::PartyLobby(GamepadBuzzers &gamepads, QWidget *parent)
    : QWidget(parent), m_gamepads(gamepads)
{
    setObjectName(QStringLiteral("PartyLobby"));
    // The page never makes the window larger: the smallest window holds
    // the quiz page, and this page makes do with its room.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(40, 24, 40, 24);
    page->addStretch(1);

    auto *title = new QLabel(tr("Party Game"), this);
    title->setObjectName(QStringLiteral("partyLobbyTitle"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 2.0);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    page->addWidget(title);
    auto *intro = new QLabel(tr("Two to four players or teams at one screen. Each one binds a "
                                "buzzer: a key far from the others, or a button of a gamepad."),
                             this);
    intro->setWordWrap(true);
    intro->setAlignment(Qt::AlignCenter);
    intro->setStyleSheet(QStringLiteral("color: #9fb1cc;"));
    page->addWidget(intro);
    page->addSpacing(12);

    auto *form = new QFormLayout;
    form->setFormAlignment(Qt::AlignHCenter);
    m_playlists = new QComboBox(this);
    m_playlists->setObjectName(QStringLiteral("partyPlaylistPopup"));
    // The width follows a minimum length and not the longest item, so a long playlist name cannot
    // stretch the form.
    m_playlists->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_playlists->setMinimumWidth(260);
    m_questions = new QComboBox(this);
    m_questions->setObjectName(QStringLiteral("partyNumberOfQuestions"));
    auto *playlistLabel = new QLabel(tr("Playlist:"), this);
    playlistLabel->setBuddy(m_playlists);
    auto *questionsLabel = new QLabel(tr("Number of questions:"), this);
    questionsLabel->setBuddy(m_questions);
    // As high as the pop-ups, so that the texts line up with theirs.
    for (QLabel *label : {playlistLabel, questionsLabel}) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setMinimumHeight(m_playlists->sizeHint().height());
    }
    form->addRow(playlistLabel, m_playlists);
    form->addRow(questionsLabel, m_questions);
    page->addLayout(form);
    page->addSpacing(12);

    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(10);
    // The name field, column 1, takes the spare width; the colour, buzzer and Remove columns keep
    // their own.
    m_grid->setColumnStretch(1, 1);
    page->addLayout(m_grid);

    m_addButton = new QPushButton(tr("Add Player"), this);
    m_addButton->setObjectName(QStringLiteral("partyAddPlayerButton"));
    connect(m_addButton, &QPushButton::clicked, this, &PartyLobby::addPlayer);
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(m_addButton);
    addRow->addStretch(1);
    page->addLayout(addRow);

    m_problemField = new QLabel(this);
    m_problemField->setObjectName(QStringLiteral("partyLobbyProblem"));
    m_problemField->setWordWrap(true);
    m_problemField->setAlignment(Qt::AlignCenter);
    m_problemField->setStyleSheet(QStringLiteral("color: #ffb48a;"));
    page->addWidget(m_problemField);
    page->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("partyCancelButton"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        stopBinding();
        emit cancelRequested();
    });
    m_startButton = new QPushButton(tr("Start Party"), this);
    m_startButton->setObjectName(QStringLiteral("partyStartButton"));
    m_startButton->setStyleSheet(kMainButtonStyle);
    connect(m_startButton, &QPushButton::clicked, this, [this] {
        stopBinding();
        // Asked again at the click, since what made Start available may have changed since
        // showProblem() last ran, for instance a pad pulled out.
        if (problem().isEmpty())
            emit startRequested();
    });
    buttons->addWidget(cancel);
    buttons->addWidget(m_startButton);
    buttons->addStretch(1);
    page->addLayout(buttons);

    // Connected for the life of the page: offerBuzzer ignores presses while nobody is waiting, so
    // nothing has to be connected for each binding.
    connect(&m_gamepads, &GamepadBuzzers::buttonPressed, this, &PartyLobby::offerBuzzer);
}

// To be called once: each call adds its connections to those already there, and a second one would
// send every choice twice.
void PartyLobby::mirror(QComboBox *playlistPopup, QComboBox *numberOfQuestions)
{
    m_settingsPlaylists = playlistPopup;
    m_settingsQuestions = numberOfQuestions;
    // A choice here is the settings page's: its pop-up is set and sends its
    // own action, which stores the choice.
    const auto forward = [](QComboBox *mine, QPointer<QComboBox> theirs) {
        // activated comes from the user's choices alone, so the setCurrentIndex calls here and in
        // copyItems cannot start a loop between the two pop-ups. For the same reason the settings
        // page's signal has to be emitted by hand.
        connect(mine, &QComboBox::activated, mine, [mine, theirs](int index) {
            // The QPointer turns null when the settings pop-up is destroyed, and its list may have
            // become shorter since it was copied.
            if (!theirs || index < 0 || index >= theirs->count())
                return;
            theirs->setCurrentIndex(index);
            emit theirs->activated(index);
            // The settings page has the last word: if its action moves the choice from item 3 back
            // to item 1, the lobby shows item 1 as well.
            mine->setCurrentIndex(theirs->currentIndex());
        });
    };
    forward(m_playlists, m_settingsPlaylists);
    forward(m_questions, m_settingsQuestions);
}

void PartyLobby::copyMirrors()
{
    if (m_settingsPlaylists)
        copyItems(*m_settingsPlaylists, *m_playlists);
    if (m_settingsQuestions)
        copyItems(*m_settingsQuestions, *m_questions);
}

void PartyLobby::showPlayers(const std::vector<PartyPlayerSetup> &players)
{
    // Before the list is replaced, because stopBinding() redraws the row of the waiting player,
    // and that index belongs to the old list.
    stopBinding();
    m_players = players;
    m_bindingNote.clear();
    copyMirrors();
    rebuildRows();
}

void PartyLobby::rebuildRows()
{
    // deleteLater and not delete: removePlayer() gets here from the click of a Remove button in
    // one of these rows, which must live until its signal has returned.
    for (Row &row : m_rows)
        for (QWidget *widget :
             {static_cast<QWidget *>(row.color), static_cast<QWidget *>(row.name),
              static_cast<QWidget *>(row.buzzer), static_cast<QWidget *>(row.remove)})
            widget->deleteLater();
    m_rows.clear();
    for (int player = 0; player < int(m_players.size()); ++player) {
        Row row;
        row.color = new QPushButton(this);
        row.color->setObjectName(QStringLiteral("partyColorButton%1").arg(player + 1));
        row.color->setFixedSize(40, 34);
        // The row's index is captured by value, which is why a removal rebuilds all rows. With
        // three players and the second removed, the third one's old buttons would still say 2,
        // past the end of a list of two.
        connect(row.color, &QPushButton::clicked, this, [this, player] { nextColor(player); });
        row.name = new QLineEdit(m_players[std::size_t(player)].name, this);
        row.name->setObjectName(QStringLiteral("partyNameField%1").arg(player + 1));
        row.name->setMaxLength(40);
        // textEdited reports typing only. The name is stored as typed, spaces included; showRow
        // and problem trim it for their own checks.
        connect(row.name, &QLineEdit::textEdited, this, [this, player](const QString &text) {
            m_players[std::size_t(player)].name = text;
            showRow(player);
            showProblem();
        });
        row.buzzer = new QPushButton(this);
        row.buzzer->setObjectName(QStringLiteral("partyBuzzerButton%1").arg(player + 1));
        row.buzzer->setMinimumWidth(220);
        connect(row.buzzer, &QPushButton::clicked, this, [this, player] { bindBuzzer(player); });
        row.remove = new QPushButton(tr("Remove"), this);
        row.remove->setObjectName(QStringLiteral("partyRemoveButton%1").arg(player + 1));
        connect(row.remove, &QPushButton::clicked, this, [this, player] { removePlayer(player); });
        m_grid->addWidget(row.color, player, 0);
        m_grid->addWidget(row.name, player, 1);
        m_grid->addWidget(row.buzzer, player, 2);
        m_grid->addWidget(row.remove, player, 3);
        // Stored before showRow() is called, which finds the row through m_rows.
        m_rows.push_back(row);
        showRow(player);
    }
    // The tab order follows the rows.
    QWidget *previous = m_questions;
    // Widgets made later come last in Qt's tab order, which would put the rows behind Cancel and
    // Start; the chain runs from the number of questions through each row, left to right, to Add
    // Player.
    for (const Row &row : m_rows) {
        for (QWidget *widget :
             {static_cast<QWidget *>(row.color), static_cast<QWidget *>(row.name),
              static_cast<QWidget *>(row.buzzer), static_cast<QWidget *>(row.remove)}) {
            setTabOrder(previous, widget);
            previous = widget;
        }
    }
    setTabOrder(previous, m_addButton);
    m_addButton->setEnabled(int(m_players.size()) < PartySetup::kMaxPlayers);
    showProblem();
}

void PartyLobby::showRow(int player)
{
    // Works from m_players, m_binding and the gamepads alone, so it can be called after any change
    // to them.
    const PartyPlayerSetup &setup = m_players[std::size_t(player)];
    Row &row = m_rows[std::size_t(player)];
    const QString who =
        setup.name.trimmed().isEmpty() ? tr("Player %1").arg(player + 1) : setup.name.trimmed();
    row.color->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: 2px solid #e5e9f0;"
                       " border-radius: 8px; min-width: 0; padding: 0; }")
            .arg(setup.color.name()));
    // The button has no text, so its colour is told in words to a screen reader.
    row.color->setAccessibleName(
        tr("Colour of %1: %2").arg(who, PartySetup::colorName(setup.color)));
    row.color->setToolTip(tr("Another colour"));
    row.name->setAccessibleName(tr("Name of player %1").arg(player + 1));
    QString buzzer;
    // The waiting text comes first, so a player who already has a buzzer also sees that a new one
    // is expected. An unplugged pad keeps its binding and is only marked, and the row recovers
    // when the pad is back.
    if (m_binding == player)
        buzzer = tr("Press your buzzer…");
    else if (!setup.buzzer.isBound())
        buzzer = tr("Choose a buzzer");
    else if (!m_gamepads.isPluggedIn(setup.buzzer))
        buzzer = tr("%1 (not plugged in)").arg(setup.buzzer.text());
    else
        buzzer = setup.buzzer.text();
    row.buzzer->setText(buzzer);
    row.buzzer->setAccessibleName(tr("Buzzer of %1: %2").arg(who, buzzer));
    // Depends on the number of players, not on this row; adding and removing go through
    // rebuildRows(), which brings all rows up to date.
    row.remove->setEnabled(int(m_players.size()) > PartySetup::kMinPlayers);
    row.remove->setAccessibleName(tr("Remove %1").arg(who));
}

void PartyLobby::nextColor(int player)
{
    // The next colour of the palette that nobody else wears.
    const std::vector<QColor> &palette = PartySetup::palette();
    const auto current =
        std::find(palette.begin(), palette.end(), m_players[std::size_t(player)].color);
    // A colour from outside the palette counts as entry 0, so the search then begins at entry 1.
    std::size_t index = current == palette.end() ? 0 : std::size_t(current - palette.begin());
    // Goes once round, wrapping at the end: from entry 3 of a palette of five it tries 4, 0, 1, 2
    // and finally 3 itself.
    for (std::size_t step = 1; step <= palette.size(); ++step) {
        const QColor &candidate = palette[(index + step) % palette.size()];
        const bool taken =
            std::any_of(m_players.begin(), m_players.end(),
                        [&](const PartyPlayerSetup &other) { return other.color == candidate; });
        // The player's own colour counts as taken too, so a click moves on to another one. When
        // all are taken the loop ends without a change.
        if (!taken) {
            m_players[std::size_t(player)].color = candidate;
            break;
        }
    }
    showRow(player);
}

void PartyLobby::addPlayer()
{
    if (int(m_players.size()) >= PartySetup::kMaxPlayers)
        return;
    stopBinding();
    PartyPlayerSetup player = PartySetup::defaultPlayer(int(m_players.size()));
    // A new player's default key or colour may be someone's already.
    const auto keyTaken = [this](const Buzzer &buzzer) {
        return std::any_of(m_players.begin(), m_players.end(),
                           [&](const PartyPlayerSetup &other) { return other.buzzer == buzzer; });
    };
    // The default is given up and not the other player's key, so a binding someone has made is
    // never taken from them by a newcomer.
    if (keyTaken(player.buzzer))
        player.buzzer = {};
    m_players.push_back(player);
    if (std::count_if(m_players.begin(), m_players.end(), [&](const PartyPlayerSetup &other) {
            return other.color == player.color;
        }) > 1)
        nextColor(int(m_players.size()) - 1);
    rebuildRows();
    // The name is selected whole, so typing replaces the default at once.
    m_rows.back().name->setFocus(Qt::OtherFocusReason);
    m_rows.back().name->selectAll();
}

void PartyLobby::removePlayer(int player)
{
    if (int(m_players.size()) <= PartySetup::kMinPlayers)
        return;
    // Ends the binding while its index still fits the list; after the erase it could mean another
    // player or none.
    stopBinding();
    m_players.erase(m_players.begin() + player);
    rebuildRows();
}

void PartyLobby::bindBuzzer(int player)
{
    if (player < 0 || player >= int(m_players.size()))
        return;
    // A click on another player's button moves the binding without stopBinding(). The old row is
    // drawn after m_binding has changed, so that it drops its waiting text.
    const int before = m_binding;
    m_binding = player;
    m_bindingNote.clear();
    if (before >= 0 && before < int(m_rows.size()))
        showRow(before);
    // Qt keeps one entry for a filter installed twice on the same object, so a moved binding still
    // needs only the one removal in stopBinding().
    showRow(player);
    showProblem();
    // Keys go to the binding from any widget of the window.
    qApp->installEventFilter(this);
}

void PartyLobby::stopBinding()
{
    if (m_binding < 0)
        return;
    const int was = m_binding;
    // Cleared before the row is drawn, or showRow() would still write the waiting text. The
    // message line and Start are left to the caller, which may have more to change first.
    m_binding = -1;
    qApp->removeEventFilter(this);
    if (was < int(m_rows.size()))
        showRow(was);
}

void PartyLobby::offerBuzzer(const Buzzer &buzzer)
{
    if (m_binding < 0)
        return;
    // A buzzer that another player has is refused and the binding goes on, so the player can press
    // a different one straight away. Pressing one's own present buzzer again is accepted.
    for (std::size_t other = 0; other < m_players.size(); ++other) {
        if (int(other) != m_binding && m_players[other].buzzer == buzzer) {
            m_bindingNote =
                tr("%1 is the buzzer of %2 already.").arg(buzzer.text(), m_players[other].name);
            showProblem();
            return;
        }
    }
    // Kept aside because stopBinding() sets m_binding to -1, and the index is needed once more for
    // the focus.
    const int player = m_binding;
    m_players[std::size_t(player)].buzzer = buzzer;
    m_bindingNote.clear();
    stopBinding();
    showProblem();
    m_rows[std::size_t(player)].buzzer->setFocus(Qt::OtherFocusReason);
}

bool PartyLobby::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the events of the whole application. Keys for other windows, such as a
    // dialog, pass untouched, and so do those sent to objects that are not widgets: Qt hands a key
    // to the native window first and then to the widget, and only the second counts.
    if (event->type() != QEvent::KeyPress || m_binding < 0 || !watched->isWidgetType() ||
        static_cast<QWidget *>(watched)->window() != window())
        return false;
    const auto &key = static_cast<const QKeyEvent &>(*event);
    // A key held down is swallowed, or its repeats would type into the name field or be offered as
    // further presses.
    if (key.isAutoRepeat())
        return true;
    // Leaves the player's earlier buzzer as it was, since m_players changes only when
    // offerBuzzer() accepts one.
    if (key.key() == Qt::Key_Escape) {
        stopBinding();
        showProblem();
        return true;
    }
    // Modifiers alone, and keys with Ctrl or Alt (the shortcuts), bind nothing.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier) ||
        key.key() == Qt::Key_Shift || key.key() == Qt::Key_Control || key.key() == Qt::Key_Alt ||
        key.key() == Qt::Key_Meta || key.key() == Qt::Key_AltGr || key.key() == Qt::Key_unknown ||
        key.key() == 0)
        return false;
    // Answer keys would clash with choosing during a question, and Tab moves the focus. The press
    // is consumed with a note, and the player goes on waiting.
    if (PartySetup::isAnswerKey(key.key()) || key.key() == Qt::Key_Tab ||
        key.key() == Qt::Key_Backtab) {
        m_bindingNote = tr("The keys 1 to 5, the arrows and Return pick the answers: choose "
                           "another key for a buzzer.");
        showProblem();
        return true;
    }
    // A key is wrapped as a Buzzer so that it passes the same duplicate check as a gamepad button.
    Buzzer buzzer;
    buzzer.kind = Buzzer::Kind::Key;
    buzzer.key = key.key();
    offerBuzzer(buzzer);
    return true;
}

void PartyLobby::refreshBuzzers()
{
    for (int player = 0; player < int(m_rows.size()); ++player)
        showRow(player);
    showProblem();
}

QString PartyLobby::problem() const
{
    // Reports one problem at a time, the first player's first, and for each player in the order
    // name, buzzer, pad, duplicate.
    for (std::size_t player = 0; player < m_players.size(); ++player) {
        const PartyPlayerSetup &setup = m_players[player];
        const QString who =
            setup.name.trimmed().isEmpty() ? tr("Player %1").arg(player + 1) : setup.name;
        if (setup.name.trimmed().isEmpty())
            return tr("Player %1 needs a name.").arg(player + 1);
        if (!setup.buzzer.isBound())
            return tr("%1 needs a buzzer: click “Choose a buzzer” and press it.").arg(who);
        if (!m_gamepads.isPluggedIn(setup.buzzer))
            return tr("The gamepad of %1 is not plugged in.").arg(who);
        // Comparing with earlier players only finds each pair once: if players 1 and 3 share a
        // key, it is reported when the loop reaches player 3. The earlier one has passed the name
        // check by then, so the message has a name to show.
        for (std::size_t other = 0; other < player; ++other)
            if (m_players[other].buzzer == setup.buzzer)
                return tr("%1 and %2 have the same buzzer.").arg(m_players[other].name, who);
    }
    return {};
}

void PartyLobby::showProblem()
{
    const QString why = problem();
    // Start also stays off while a player is waiting, even if their old buzzer would do.
    m_startButton->setEnabled(why.isEmpty() && m_binding < 0);
    // The messages go by urgency: why the last press was refused, then the gamepad error if
    // nothing else is wrong, then the prompt to press, then what is still missing. The gamepad
    // error does not hold Start back.
    if (!m_bindingNote.isEmpty())
        m_problemField->setText(m_bindingNote);
    else if (why.isEmpty() && m_binding < 0 && !m_gamepads.error().isEmpty())
        // Keys still work; the player learns why the pads do not.
        m_problemField->setText(tr("Gamepads cannot be used: %1").arg(m_gamepads.error()));
    else if (m_binding >= 0)
        m_problemField->setText(
            tr("Press the key or the gamepad button that %1 buzzes with; Escape to stop.")
                .arg(m_players[std::size_t(m_binding)].name));
    else
        m_problemField->setText(why);
}

void PartyLobby::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The settings page may have changed its items or choice while this page was hidden.
    copyMirrors();
}

void PartyLobby::hideEvent(QHideEvent *event)
{
    // The filter covers the whole window, other pages included, so if it stayed installed it would
    // swallow the keys pressed there.
    stopBinding();
    QWidget::hideEvent(event);
}
